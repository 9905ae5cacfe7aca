#include <gtest/gtest.h>

#include "support/TestNames.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/Game.h"

using quorvex::BoardPainter;
using quorvex::Game;
using namespace quorvex;  // colour names

namespace {

// Records every dot as "G" or "Y" with its slot.
class DotRecorder final : public BoardPainter {
public:
    void paintCodePeg(int, int) override {}
    void prepareDots(Dot dot) override { current_ = dot == Dot::Green ? 'G' : 'Y'; }
    void paintDot(int row, int splt, int ys) override
    {
        dots.push_back(std::string(1, current_) + std::to_string(splt) + "," + std::to_string(ys) +
                       "@" + std::to_string(row));
    }
    std::vector<std::string> dots;

private:
    char current_ = '?';
};

using Row = std::array<std::int32_t, 4>;

struct ScoringCase {
    const char* name;
    Row code;
    Row guess;
    std::vector<std::string> dots;  // in painting order, row 1
};

class ScoringTest : public ::testing::TestWithParam<ScoringCase> {};

}  // namespace

// Greens first in column order, then one yellow per other column whose colour is
// anywhere in the code; slots upper left, upper right, lower left, lower right.
TEST_P(ScoringTest, DotsAndSlots)
{
    const auto& p = GetParam();
    DotRecorder painter;
    Game game(&painter);
    game.acht = 8;
    game.doppelt = true;
    game.newBoard();
    game.gitter[0] = p.code;
    game.gitter[1] = p.guess;
    game.schwarz();
    game.weiss();
    EXPECT_EQ(painter.dots, p.dots) << p.name;
    // The counts a screen reader is told are those painted.
    const Game::Dots counted = game.dots(1);
    const auto painted = [&](char colour) {
        return static_cast<int>(
            std::count_if(painter.dots.begin(), painter.dots.end(),
                          [&](const std::string& d) { return d[0] == colour; }));
    };
    EXPECT_EQ(counted.green, painted('G')) << p.name;
    EXPECT_EQ(counted.yellow, painted('Y')) << p.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ScoringTest,
                         ::testing::Values(
                             // Each guess column is judged alone: the exactly matched rot still
                             // makes the second rot yellow.
                             ScoringCase{"worked example 1",
                                         {rot, blau, gelb, gruen},
                                         {rot, rot, aqua, aqua},
                                         {"G0,0@1", "Y1,0@1"}},
                             ScoringCase{"worked example 2",
                                         {rot, blau, gelb, gruen},
                                         {aqua, rot, rot, aqua},
                                         {"Y0,0@1", "Y1,0@1"}},
                             ScoringCase{"all green",
                                         {rot, aqua, blau, gelb},
                                         {rot, aqua, blau, gelb},
                                         {"G0,0@1", "G1,0@1", "G0,20@1", "G1,20@1"}},
                             ScoringCase{
                                 "none", {rot, aqua, blau, gelb}, {gruen, lila, grau, braun}, {}},
                             ScoringCase{"four yellow",
                                         {rot, aqua, blau, gelb},
                                         {aqua, blau, gelb, rot},
                                         {"Y0,0@1", "Y1,0@1", "Y0,20@1", "Y1,20@1"}},
                             // The green comes from the last column and still takes the first slot.
                             ScoringCase{"one green two yellow",
                                         {rot, aqua, blau, gelb},
                                         {gruen, blau, aqua, gelb},
                                         {"G0,0@1", "Y1,0@1", "Y0,20@1"}},
                             ScoringCase{"three green one yellow",
                                         {rot, aqua, blau, gelb},
                                         {rot, aqua, blau, rot},
                                         {"G0,0@1", "G1,0@1", "G0,20@1", "Y1,20@1"}}),
                         [](const auto& info) { return testName(info.param.name); });

TEST(RowComparison, VerglNeedsEveryColumnInPlace)
{
    Game game;
    game.newBoard();
    game.gitter[0] = {rot, aqua, blau, gelb};
    game.gitter[1] = {aqua, blau, gelb, rot};  // the code's colours in another order
    game.zeile = 2;
    EXPECT_FALSE(game.vergl());
    game.gitter[1] = {rot, aqua, blau, lila};
    EXPECT_FALSE(game.vergl());
    game.gitter[1] = {rot, aqua, blau, gelb};
    EXPECT_TRUE(game.vergl());
}

// After the last row of a lost 11-row game, zeile is 12 and gleich(i, 1) looks at row 11.
TEST(RowComparison, GleichAfterALostElevenRowGameComparesRowEleven)
{
    Game game;
    game.letzte = 11;
    game.newBoard();
    game.gitter[0] = {rot, aqua, blau, gelb};
    for (int r = 1; r <= 11; ++r) {
        game.gitter[r] = {gelb, blau, aqua, rot};
        game.schwarz();
        game.weiss();
        ++game.zeile;
        ASSERT_FALSE(game.vergl());
    }
    game.gitter[11] = {rot, blau, aqua, gelb};
    ASSERT_TRUE(game.lost());
    EXPECT_EQ(game.zeile, 12);
    EXPECT_TRUE(game.gleich(0, 1));
    EXPECT_FALSE(game.gleich(1, 1));
    EXPECT_FALSE(game.gleich(2, 1));
    EXPECT_TRUE(game.gleich(3, 1));
}

// The slot counters restart with every row's scoring.
TEST(RowComparison, SchwarzResetsTheSlotWeissContinuesIt)
{
    Game game;
    game.newBoard();
    game.gitter[0] = {rot, aqua, blau, gelb};
    game.gitter[1] = {aqua, blau, gelb, rot};
    game.schwarz();
    game.weiss();
    EXPECT_EQ(game.splt, 0);
    EXPECT_EQ(game.ys, 20);
    game.zeile = 2;
    game.gitter[2] = {rot, lila, lila, lila};
    game.schwarz();
    EXPECT_EQ(game.splt, 1);
    EXPECT_EQ(game.ys, 0);
}
