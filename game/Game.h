#pragma once

#include <array>
#include <cstdint>

#include "game/BoardPainter.h"
#include "game/RandomSource.h"
#include "game/Settings.h"

namespace quorvex {

// Colour indices; they are also the Tags of the palette pegs.
enum Colour : int { rot = 0, aqua, blau, gelb, gruen, lila, grau, braun };
inline constexpr int kColourCount = 8;
inline constexpr int kColumns = 4;
inline constexpr int kRows = 13;  // row 0 holds the code, rows 1..12 the guesses

// How the game on the board stands.
enum class Outcome {
    None,     // no game: the board is new and not started, or it was left for the settings
    Playing,  // started: the lid drops, then the rows are played
    Won,      // a row equal to the code was completed
    Lost,     // the last row was completed without the code
    GivenUp,  // the player ended it while it was being played
};

// What one placed peg means for the window: whether its palette peg goes (its colour may
// not be placed again in this row), whether it completed a row, and how the game stands.
struct Placed {
    using Outcome = quorvex::Outcome;
    bool usedUp = false;
    bool rowComplete = false;
    Outcome outcome = Outcome::Playing;
};

// The whole state of a game and its rules: the settings it is played with (its Settings,
// which change only while no game runs), the board, and how the game stands.
class Game : public Settings {
public:
    // gitter[row][column]: colour indices; row 0 the code, rows 1..letzte the guesses.
    std::array<std::array<std::int32_t, kColumns>, kRows> gitter{};
    // Per-colour counts: drawn during the code draw, placed in the current row during play.
    std::array<std::int32_t, kColourCount> erlaubt{};
    std::int32_t zeile = 0;   // current guess row, 1..letzte while playing
    std::int32_t spalte = 0;  // next column of row zeile, 0..3
    std::int32_t splt = 0;    // key slot column of the next dot, 0 or 1
    std::int32_t ys = 0;      // key slot line offset of the next dot, 0 or 20 pixels

    // `painter` and `random` stay owned by the caller; a null painter paints nothing.
    explicit Game(BoardPainter* painter = nullptr, RandomSource* random = nullptr);

    void setPainter(BoardPainter* painter) { painter_ = painter; }
    void setRandom(RandomSource* random);

    Settings& settings() { return *this; }
    const Settings& settings() const { return *this; }

    // How often one colour may occur in a row: 1, or 2 with duplicates.
    int limit() const { return doppelt ? 2 : 1; }

    // Clears grid and counts for a new game: zeile 1, spalte 0, no game, no code drawn.
    void newBoard();
    // The game on the new board begins: Playing, until it is won, lost or given up.
    void start();
    // The game being played ends as given up; any other state stays.
    void giveUp();

    Outcome outcome() const { return outcome_; }
    // Won, lost or given up.
    bool over() const { return outcome_ != Outcome::None && outcome_ != Outcome::Playing; }
    // Row 0 holds the code of this board's game (shown or still under the lid).
    bool codeDrawn() const { return codeDrawn_; }

    // Makes a new code in row 0 and has each peg painted; leaves erlaubt cleared.
    void vorgabe();

    // Scores row zeile: one green dot per exact column, then one yellow dot per other
    // column whose colour occurs anywhere in the code. Call schwarz, then weiss, before
    // zeile advances.
    void schwarz();
    void weiss();

    // The dots guess row `row` earns against the code: the counts schwarz and weiss paint.
    struct Dots {
        int green = 0;
        int yellow = 0;
    };
    Dots dots(int row) const;

    // Row zeile - 1 equals the code in every column.
    bool vergl() const;
    // Row zeile - ab, column i equals the code's column i.
    bool gleich(int i, int ab) const;

    // One peg of `colour` placed in row zeile, column spalte: counts it, stores it and moves
    // on to the next column. The fourth completes the row: it is scored (dots painted),
    // zeile advances, the counts clear, and the row that equals the code wins; otherwise
    // the last row played loses. Call only while the game is played and a row is open
    // (zeile <= letzte).
    Placed place(int colour);

    // The placed colour's peg may not be placed again in this row.
    bool usedUp(int colour) const { return !doppelt || erlaubt[colour] > 1; }
    // All guess rows have been played.
    bool lost() const { return zeile == letzte + 1; }

private:
    int welche();
    int farbe();
    bool drin(int i) const;
    // Column i of `row` holds the code's colour of column i; holds a colour of the code.
    bool exact(int row, int i) const { return gitter[row][i] == gitter[0][i]; }
    bool inCode(int row, int i) const;
    void advanceSlot();

    BoardPainter* painter_;
    RandomSource* random_;
    ClockSeededRandom clock_;
    Outcome outcome_ = Outcome::None;
    bool codeDrawn_ = false;
};

}  // namespace quorvex
