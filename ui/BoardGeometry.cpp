/*
 * Computes the board's hole, key-hole, palette and lid places from sizes and settings. Both hole
 * tables step by h + 30 per row, so key holes stay beside their guesses. palette has to run before
 * posi, and gitterg before makeziel, because the later call reads the earlier one's results.
 */
#include "ui/BoardGeometry.h"

using namespace quorvex;

void BoardGeometry::gitterg(int w, int h, int letzte)
{
    // For w = 26 and h = 24, column 1 of row 2 is at (131, 206).
    for (int col = 0; col < kColumns; ++col)
        for (int r = 0; r <= letzte; ++r)
            st[col][r] = QPoint((w + 15) * col + 90, h + 74 + (h + 30) * r);
}

void BoardGeometry::gitterk(int w, int h)
{
    for (int r = 0; r < 12; ++r)
        for (int X = 0; X < 2; ++X)
            for (int Y = 0; Y < 2; ++Y)
                karr[r][X][Y] = QPoint(3 * (w + 15) + 140 + 20 * X, 146 + (h + 30) * r + 20 * Y);
}

void BoardGeometry::palette(int left, int acht)
{
    li = left;
    for (int k = 0; k < 4; ++k)
        parr[k] = QPoint(li + 10 + 33 * k, 319);
    for (int k = 4; k < 8; ++k)
        parr[k] = QPoint(li + 10 + 33 * (k - 4), 352);
    switch (acht) {
        case 8:
            agw = -15;
            ag = 0;
            break;
        case 4:
            agw = 17;
            ag = 3;
            break;
        default:
            agw = 0;
            ag = 1;
            break;
    }
}

std::array<QPoint, kColourCount> BoardGeometry::posi(int acht) const
{
    // The palette place of each colour; with 4 colours blue takes the place under aqua.
    const int places[kColourCount] = {0, 1, acht == 4 ? 5 : 2, 4, 5, 6, 3, 7};
    // With 4 colours, blue at place 5 completes a square with places 0, 1 and 4.
    std::array<QPoint, kColourCount> at{};
    for (int colour = 0; colour < kColourCount; ++colour)
        at[colour] = parr[places[colour]] + QPoint(agw, -10);
    return at;
}

void BoardGeometry::makeziel(int zeile, int spalte, int letzte)
{
    if (zeile > letzte)
        return;
    const QPoint hole = st[spalte][zeile];
    ziel = QPoint(hole.x() + 3, hole.y() + 40);
}

void BoardGeometry::lid(int stripHeight, int lidHeight)
{
    dcklo = stripHeight - lidHeight;
    dcklu = 122;
}
