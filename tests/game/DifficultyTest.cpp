/*
 * Checks the difficulty number that Game derives from three of its fields, and the values a fresh
 * Game starts with. The parameterised test sets acht, doppelt and letzte directly on a new Game
 * and compares difficulty() with the table. No case calls newBoard() first, so difficulty() has to
 * work from the fields as set.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/Game.h"

using quorvex::Game;

struct DifficultyCase {
    int acht;
    bool doppelt;
    int letzte;
    int expected;
};

class DifficultyTest : public ::testing::TestWithParam<DifficultyCase> {};

// The number grows with colours and duplicates, and by 4 for the shorter board.
TEST_P(DifficultyTest, NumberForSettings)
{
    const auto& p = GetParam();
    Game game;
    game.acht = static_cast<std::uint8_t>(p.acht);
    game.doppelt = p.doppelt;
    game.letzte = p.letzte;
    EXPECT_EQ(game.difficulty(), p.expected);
}

// Three colour counts, two duplicate settings and two board lengths give the twelve cases.
// Duplicates add 4 with 4 or 6 colours but 10 with 8: 6 becomes 16, then 20 on 11 rows.
INSTANTIATE_TEST_SUITE_P(
    AllTwelveSettings, DifficultyTest,
    ::testing::Values(DifficultyCase{4, false, 12, 1}, DifficultyCase{4, false, 11, 5},
                      DifficultyCase{4, true, 12, 5}, DifficultyCase{4, true, 11, 9},
                      DifficultyCase{6, false, 12, 3}, DifficultyCase{6, false, 11, 7},
                      DifficultyCase{6, true, 12, 7}, DifficultyCase{6, true, 11, 11},
                      DifficultyCase{8, false, 12, 6}, DifficultyCase{8, false, 11, 10},
                      DifficultyCase{8, true, 12, 16}, DifficultyCase{8, true, 11, 20}),
    [](const auto& info) {
        const auto& p = info.param;
        return std::to_string(p.acht) + (p.doppelt ? "_double_" : "_single_") +
               std::to_string(p.letzte) + "rows";
    });

TEST(GameDefaults, StartValuesBeforeTheSettingsFileIsRead)
{
    Game game;
    EXPECT_EQ(game.acht, 6);
    EXPECT_FALSE(game.doppelt);
    EXPECT_EQ(game.letzte, 11);
    EXPECT_TRUE(game.ton);
    EXPECT_EQ(game.zeile, 0);
    EXPECT_EQ(game.spalte, 0);
}
