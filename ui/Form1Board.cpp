// The board: its tables filled from BoardGeometry, the static board, clearing it, and what
// the rules paint.

#include <QPainter>
#include <QPainterPath>

#include "controls/XButton.h"
#include "platform/Resources.h"
#include "ui/Controls.h"
#include "ui/Design.h"
#include "ui/TForm1.h"

using namespace quorvex;

namespace {

// Outline and fill of the area with corners (x1, y1) and (x2, y2), right and bottom edge
// excluded, as the board's frames and rings are measured.
QRect boxOf(int x1, int y1, int x2, int y2)
{
    // With a one-pixel pen, Qt strokes a rectangle one pixel past its width and height, so corners
    // 10 and 20 give a width of 9 and an outline on pixels 10 to 19.
    return QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void roundRect(QPainter& p, int x1, int y1, int x2, int y2, int w, int h)
{
    // Callers pass the full width and height of the corner ellipse, while Qt takes radii: 50
    // becomes 25.
    p.drawRoundedRect(boxOf(x1, y1, x2, y2), w / 2.0, h / 2.0);
}

void ellipse(QPainter& p, int x1, int y1, int x2, int y2)
{
    p.drawEllipse(boxOf(x1, y1, x2, y2));
}

}  // namespace

void TForm1::drawOnBoard(int x, int y, const QImage& picture, const QImage& detail,
                         bool transparent, QRgb key)
{
    const QRect area(QPoint(x, y), picture.size());
    hig->paint([&](QPainter& p, bool detailed) {
        if (!detailed) {
            p.drawImage(x, y, transparent ? res::keyed(picture, key) : picture);
            return;
        }
        // The detailed picture is scaled into the plain picture's rectangle, so its own pixel
        // count and ratio don't affect its place or size on the board.
        const QImage& shown = detail.isNull() ? picture : detail;
        p.drawImage(area, transparent ? res::keyed(shown, key) : shown);
    });
    // Painting alone shows nothing on screen: changed() rebuilds the keyed copy of a transparent
    // picture and schedules the repaint, here just for the touched area.
    hig->changed(area);
}

void TForm1::drawWork(int x, int y)
{
    // The key comes from the plain image even when the detailed one is drawn, so both leave out
    // the same colour.
    drawOnBoard(x, y, bm.image, bm.detail, bm.transparent, res::autoKey(bm.image));
}

// gitterg and gitterk read the hole size from the work bitmap, which must hold "gr".
void TForm1::gitterg()
{
    board.gitterg(bm.image.width(), h, game.letzte);
}

void TForm1::gitterk()
{
    board.gitterk(bm.image.width(), h);
}

void TForm1::posi()
{
    // The position at index n goes to the peg at index n, so pegs() must keep the order of the
    // colour numbers.
    const auto at = board.posi(game.acht);
    const auto all = pegs();
    for (int colour = 0; colour < kColourCount; ++colour)
        all[colour]->move(at[colour]);
}

void TForm1::kreise()
{
    // The rings have the colour of the lid's top edge.
    const QColor rim(deckel->picture().pixel(50, 0));
    hig->paint([&](QPainter& p, bool detailed) {
        if (detailed)
            p.translate(0.5, 0.5);  // a 1-pixel line on the pixels the 1x line takes
        p.setPen(QPen(rim, 1));
        p.setBrush(QColor(c));
        const int x0 = board.parr[0].x();
        // Two rows of acht / 2 rings, 33 pixels apart: with acht at 8, four per row at offsets 0,
        // 33, 66 and 99. Width and height both come to h - 3, which keeps them round.
        for (int X = 0; X < game.acht / 2; ++X) {
            for (const int y : {board.parr[0].y(), board.parr[4].y()}) {
                const int left = x0 + board.agw + 33 * X;
                ellipse(p, left, y - 49, left + h - 3, y + h - 52);
            }
        }
    });
    hig->changed();
}

void TForm1::teil2()
{
    XButton1->move(390, XButton1->y());
    XButton2->move(390, XButton2->y());
    deckel->show();
    XButton1->show();
    XButton2->show();
    bm.load(QStringLiteral("gr"));
    const int W = bm.image.width();
    XButton1->move(XButton1->x(), Panel1->height() + 59);
    XButton2->move(XButton2->x(), XButton1->y() + XButton1->height() + 20);
    board.palette(XButton1->x(), game.acht);
    posi();

    hig->paint([&](QPainter& p, bool detailed) {
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(QColor(c));
        // W sets the right edge: 27 would give 6 * 42 + 82 = 334. With letzte at 11 the frame ends
        // 55 pixels higher, the row spacing used for "ra" below.
        roundRect(p, 60, 59, 6 * (W + 15) + 82, game.letzte == 11 ? unten - 55 : unten, 50, 50);
        // Shifted only after the frame above: its 2-pixel line already covers whole pixels on
        // either side of its path, a 1-pixel line would straddle two.
        if (detailed)
            p.translate(0.5, 0.5);
        p.setPen(QPen(Qt::black, 1));
        roundRect(p, board.li + board.agw, 259, board.li + board.agw + 18 * game.acht + board.ag,
                  339, 30, 30);
    });
    hig->changed();

    Label5->move(XButton1->x() - 20, 276);
    kreise();
    board.lid(Panel1->height(), deckel->height());
    gitterg();
    gitterk();
    leerg();
    leerk();
    deckel->move(80, board.dcklo);
    smil->move(267, 129);
    no->setGeometry(smil->geometry());
    frage->setGeometry(smil->geometry());

    // Loaded only now because leerg and leerk put their own pictures into bm, and leerg also
    // switches transparency off.
    bm.load(QStringLiteral("ra"));
    bm.transparent = true;
    for (int r = 0; r <= game.letzte; ++r)
        drawWork(80, 86 + 55 * r);
    schluss->move(80, 125);
    schlussf->setGeometry(schluss->geometry());
}

void TForm1::leerg()
{
    leuchtv(false);
    no->hide();
    smil->hide();
    frage->show();

    bm.load(QStringLiteral("gr"));
    // Opaque holes cover whatever was painted inside their rectangles, which is how old pegs
    // disappear from the board.
    bm.transparent = false;
    for (int col = 0; col < kColumns; ++col)
        for (int r = 0; r <= game.letzte; ++r)
            drawWork(board.st[col][r].x(), board.st[col][r].y());

    pfeil->move(pfeil->x(), board.st[0][1].y() + 40);
    pfeil2->move(pfeil2->x(), pfeil->y());

    game.newBoard();
    // Reads game.zeile and game.spalte, so it has to follow newBoard().
    makeziel();

    // Erase the light-red rings a lost game leaves around the last row.
    const QPoint last = board.st[0][game.letzte];
    hig->paint([&](QPainter& p, bool detailed) {
        p.setBrush(Qt::NoBrush);
        // The detailed ring is a little wider, so no antialiased fringe of the red stays.
        p.setPen(QPen(QColor(c), detailed ? 2.6 : 2));
        // These rectangles must stay equal to those in markWrongPegs, or parts of the red rings
        // remain.
        for (int i = 0; i < kColumns; ++i)
            ellipse(p, last.x() - 1 + 42 * i, last.y() - 3, last.x() + 29 + 42 * i, last.y() + 27);
    });
    hig->changed();
}

void TForm1::leerk()
{
    bm.load(QStringLiteral("kl"));
    // One row fewer than leerg draws: row letzte has no group of small holes. With letzte at 11,
    // rows 0 to 10 get four each.
    for (int r = 0; r < game.letzte; ++r)
        for (int X = 0; X < 2; ++X)
            for (int Y = 0; Y < 2; ++Y)
                drawWork(board.karr[r][X][Y].x(), board.karr[r][X][Y].y());
}

void TForm1::makeziel()
{
    board.makeziel(game.zeile, game.spalte, game.letzte);
}

void TForm1::leuchtv(bool b)
{
    for (TImage* ring : {leucht1, leucht2, leucht3, leucht4})
        ring->setVisible(b);
}

void TForm1::wo()
{
    // game.zeile counts from 1 and the board's rows from 0, so it must be at least 1 here.
    const int w = game.zeile - 1;
    TImage* rings[] = {leucht1, leucht2, leucht3, leucht4};
    for (int k = 0; k < kColumns; ++k)
        rings[k]->move(board.st[0][w].x() - 6 + 42 * k, board.st[0][w].y() + 34);
    leuchtv(true);
    herz->show();
    // isHidden() tells whether a widget was explicitly hidden, not whether it is on screen, so
    // after show() this holds even while the window is invisible.
    gewonnen->setVisible(!herz->isHidden());
    lbl5(false);
}

void TForm1::paintCodePeg(int column, int colour)
{
    const TImage* peg = pegs()[colour];
    // Row 0 holds the code. The peg is keyed here whatever its own transparency setting, and leerg
    // later paints the hole over it.
    drawOnBoard(board.st[column][0].x() + 3, board.st[column][0].y() + 1, peg->picture(),
                peg->detail(), true, peg->keyColor());
}

// Call before paintDot, which draws whatever bm holds; another bm.load in between, as in leerg or
// leerk, would change the dots.
void TForm1::prepareDots(Dot dot)
{
    bm.load(dot == Dot::Green ? QStringLiteral("sw") : QStringLiteral("ws"));
    bm.transparent = true;
}

void TForm1::paintDot(int row, int splt, int ys)
{
    // row counts from 1, so row 4 uses karr[3]. The slot is always the upper one; ys moves the dot
    // down from there in pixels.
    const QPoint slot = board.karr[row - 1][splt][0];
    drawWork(slot.x() + 2, slot.y() + 1 + ys);
}

void TForm1::markWrongPegs()
{
    const QPoint last = board.st[0][game.letzte];
    hig->paint([&](QPainter& p, bool) {
        p.setPen(QPen(design::kLightRed, 2));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < kColumns; ++i)
            if (!game.gleich(i, 1))
                ellipse(p, last.x() - 1 + 42 * i, last.y() - 3, last.x() + 29 + 42 * i,
                        last.y() + 27);
    });
    hig->changed();
}
