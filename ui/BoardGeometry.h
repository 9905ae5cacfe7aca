#pragma once

#include <QPoint>

#include <array>

#include "game/Game.h"

// Where the board's places lie, computed from the size of the hole picture "gr" and the
// settings each time the board is built; no window needed. Board-surface coordinates lie
// under the title strip, window coordinates include it.
struct BoardGeometry {
    // st[col][row]: the top-left corner of a hole; row 0 the code (board surface).
    std::array<std::array<QPoint, quorvex::kRows>, quorvex::kColumns> st{};
    // karr[row - 1][X][Y]: a key hole of guess row `row`, X and Y 0 or 1 (board surface).
    std::array<std::array<std::array<QPoint, 2>, 2>, 12> karr{};
    // The eight palette places, two lines of four (window).
    std::array<QPoint, quorvex::kColourCount> parr{};
    QPoint ziel;    // where the next placed peg comes to rest (window)
    int li = 0;     // left edge of the game buttons; the palette lines up under them
    int agw = 0;    // the palette's shift to the right for the colour count
    int ag = 0;     // the palette frame's extra width for the colour count
    int dcklo = 0;  // the lid's top when open: behind the title strip
    int dcklu = 0;  // the lid's top when closed over the code

    // The hole table for holes `w` wide and `h` high and `letzte` guess rows.
    void gitterg(int w, int h, int letzte);
    // The key-hole table for holes `w` wide and `h` high.
    void gitterk(int w, int h);
    // The palette places under the game buttons at `left`, and the shifts for `acht` colours.
    void palette(int left, int acht);
    // Where the palette peg of each colour stands (window), for `acht` colours.
    std::array<QPoint, quorvex::kColourCount> posi(int acht) const;
    // `ziel` becomes the hole of row `zeile`, column `spalte`; unchanged after the last row.
    void makeziel(int zeile, int spalte, int letzte);
    // The lid's two places for a strip `stripHeight` high and a lid `lidHeight` high.
    void lid(int stripHeight, int lidHeight);
};
