#pragma once

namespace quorvex {

// Where the rules hand their results to a board. Every call comes at the moment the rule
// has decided it; a game without a painter paints nothing and plays by the same rules.
class BoardPainter {
public:
    enum class Dot { Green, Yellow };

    virtual ~BoardPainter() = default;

    // The code peg of `column` (0..3) has colour `colour`; the lid already covers row 0.
    virtual void paintCodePeg(int column, int colour) = 0;
    // Every dot until the next call has this colour.
    virtual void prepareDots(Dot dot) = 0;
    // One dot into the key block of guess row `row`: slot column `splt` (0 left, 1 right),
    // line offset `ys` (0 upper, 20 lower, in pixels).
    virtual void paintDot(int row, int splt, int ys) = 0;
};

}  // namespace quorvex
