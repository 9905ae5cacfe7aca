/*
 * Plays whole rows through Game::place, one peg at a time, and checks after each peg what the call
 * reports and how the game's column, row and outcome move on. A PlaceCase gives the code, the rows
 * to play and the state expected at the end. The code is stored straight into gitter[0] after
 * start, so no random draw takes part. The game paints into a DotCounter, whose tally by row is
 * compared with a count worked out from the case's own colours.
 */
#include <gtest/gtest.h>

#include "support/TestNames.h"

#include <array>
#include <string>
#include <vector>

#include "game/Game.h"

using namespace quorvex;

namespace {

using Row = std::array<std::int32_t, 4>;
using Outcome = Placed::Outcome;

// Counts the dots the rules paint, by row.
class DotCounter final : public BoardPainter {
public:
    void paintCodePeg(int, int) override {}
    void prepareDots(Dot) override {}
    void paintDot(int row, int, int) override { ++dots[row]; }
    // Indexed by the board's row number, so guesses count from index 1; row 0 holds the code.
    std::array<int, kRows> dots{};
};

struct PlaceCase {
    const char* name;
    bool doppelt;
    int letzte;
    Row code;
    std::vector<Row> rows;  // played in order, peg by peg
    Outcome outcome;        // after the last row
    int zeile;              // after the last row
};

class PlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// Plays every row peg by peg and checks what each placement reports on its way.
TEST_P(PlaceTest, RowsPlayedPegByPeg)
{
    const auto& p = GetParam();
    DotCounter painter;
    Game game(&painter);
    game.acht = 6;
    game.doppelt = p.doppelt;
    game.letzte = p.letzte;
    game.newBoard();
    game.start();
    game.gitter[0] = p.code;
    Placed last;
    for (size_t r = 0; r < p.rows.size(); ++r) {
        // Taken before the first peg, because the fourth one moves zeile on while the checks below
        // still mean this row.
        const int row = game.zeile;
        std::array<int, kColourCount> placedBefore{};
        for (int col = 0; col < 4; ++col) {
            const int colour = p.rows[r][col];
            last = game.place(colour);
            // Counted before the check, so the peg just placed is included: with duplicates,
            // gruen, gruen, lila, lila expects usedUp false, true, false, true.
            ++placedBefore[colour];
            EXPECT_EQ(game.gitter[row][col], colour) << p.name << " row " << row;
            // Without duplicates a placed colour goes at once; with them after its second use.
            EXPECT_EQ(last.usedUp, !p.doppelt || placedBefore[colour] > 1) << p.name;
            EXPECT_EQ(last.rowComplete, col == 3) << p.name;
            if (col < 3) {
                EXPECT_EQ(game.spalte, col + 1);
                EXPECT_EQ(game.zeile, row);
                EXPECT_EQ(last.outcome, Outcome::Playing);
            }
        }
        EXPECT_EQ(game.spalte, 0);
        EXPECT_EQ(game.zeile, row + 1);
        EXPECT_EQ(game.erlaubt, (std::array<std::int32_t, kColourCount>{})) << "cleared";
        // Every peg of a row of code colours earns a dot.
        int inCode = 0;
        // Green or yellow makes no difference here: a column counts if its colour stands anywhere
        // in the code. kMiss against kCode gives 2, for aqua and rot; kDoubled gives 0.
        for (int col = 0; col < 4; ++col) {
            bool found = false;
            for (int k = 0; k < 4; ++k)
                found = found || p.rows[r][col] == p.code[k];
            inCode += found;
        }
        EXPECT_EQ(painter.dots[row], inCode) << p.name << " row " << row;
        // The last row is left out, since it may end the game; its outcome is checked after the
        // loop.
        if (r + 1 < p.rows.size()) {
            EXPECT_EQ(last.outcome, Outcome::Playing) << p.name << " row " << row;
        }
    }
    EXPECT_EQ(last.outcome, p.outcome) << p.name;
    EXPECT_EQ(game.outcome(), p.outcome) << p.name;
    EXPECT_EQ(game.zeile, p.zeile) << p.name;
}

const Row kCode = {rot, aqua, blau, gelb};
const Row kMiss = {gruen, lila, aqua, rot};
const Row kDoubled = {gruen, gruen, lila, lila};

// n includes the last row: misses(11, kCode) is ten times kMiss, then kCode. It must be at least
// 1, as n - 1 becomes the vector's size.
std::vector<Row> misses(int n, Row last)
{
    std::vector<Row> rows(n - 1, kMiss);
    rows.push_back(last);
    return rows;
}

// Play begins in row 1 and zeile ends one past the last row played, so a game lost after eleven
// rows expects 12. The same eleven misses are Lost with letzte 11 and still Playing with letzte
// 12.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlaceTest,
    ::testing::Values(PlaceCase{"won in row one", false, 12, kCode, {kCode}, Outcome::Won, 2},
                      PlaceCase{"one miss goes on", false, 12, kCode, {kMiss}, Outcome::Playing, 2},
                      PlaceCase{"duplicates go after their second use",
                                true,
                                12,
                                kCode,
                                {kDoubled, kCode},
                                Outcome::Won,
                                3},
                      PlaceCase{"lost after eleven rows", false, 11, kCode, misses(11, kMiss),
                                Outcome::Lost, 12},
                      PlaceCase{"eleven rows of twelve go on", false, 12, kCode, misses(11, kMiss),
                                Outcome::Playing, 12},
                      PlaceCase{"lost after twelve rows", true, 12, kCode, misses(12, kDoubled),
                                Outcome::Lost, 13},
                      // A win in the last row is a win: the loss test comes second.
                      PlaceCase{"won in the last of eleven", false, 11, kCode, misses(11, kCode),
                                Outcome::Won, 12},
                      PlaceCase{"won in the last of twelve", true, 12, kCode, misses(12, kCode),
                                Outcome::Won, 13}),
    [](const auto& info) { return testName(info.param.name); });

}  // namespace
