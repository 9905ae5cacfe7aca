#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "game/Game.h"

using quorvex::Game;

namespace {

// A uniform generator with a fixed seed, so statistics over many codes are repeatable.
class SeededRandom final : public quorvex::RandomSource {
public:
    explicit SeededRandom(unsigned seed) : engine_(seed) {}
    void reseed() override { ++reseeds; }
    int below(int bound) override
    {
        return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
    }
    int reseeds = 0;

private:
    std::mt19937 engine_;
};

class CodePegRecorder final : public quorvex::BoardPainter {
public:
    void paintCodePeg(int column, int colour) override { pegs.push_back({column, colour}); }
    void prepareDots(Dot) override {}
    void paintDot(int, int, int) override {}
    std::vector<std::pair<int, int>> pegs;
};

std::array<int, 8> counts(const std::array<std::int32_t, 4>& code)
{
    std::array<int, 8> n{};
    for (int c : code)
        ++n[c];
    return n;
}

}  // namespace

// With 4 colours and no duplicates, every code is a permutation of the four colours.
TEST(CodeDraw, FourColoursWithoutDuplicatesIsAPermutation)
{
    Game game;  // the program's own clock-seeded generator
    game.acht = 4;
    for (int i = 0; i < 2000; ++i) {
        game.newBoard();
        game.vorgabe();
        auto code = game.gitter[0];
        std::sort(code.begin(), code.end());
        ASSERT_EQ(code, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
        ASSERT_EQ(game.erlaubt, (std::array<std::int32_t, 8>{}));
    }
}

// No colour exceeds the per-row limit, and only colours in play are drawn.
TEST(CodeDraw, LimitsHoldForEverySetting)
{
    for (int acht : {4, 6, 8}) {
        for (bool doppelt : {false, true}) {
            Game game;
            game.acht = static_cast<std::uint8_t>(acht);
            game.doppelt = doppelt;
            for (int i = 0; i < 3000; ++i) {
                game.newBoard();
                game.vorgabe();
                const auto n = counts(game.gitter[0]);
                for (int c = 0; c < 8; ++c) {
                    ASSERT_LE(n[c], doppelt ? 2 : 1) << "acht " << acht;
                    if (c >= acht) {
                        ASSERT_EQ(n[c], 0) << "acht " << acht;
                    }
                }
            }
        }
    }
}

// Each peg is uniform over the colours that are still below their limit after the pegs
// to its left. Counted per (column, colours still allowed) over many codes.
TEST(CodeDraw, EveryPegUniformOverTheColoursStillAllowed)
{
    for (int acht : {4, 6, 8}) {
        for (bool doppelt : {false, true}) {
            SeededRandom random(1234u + acht * 2 + doppelt);
            Game game(nullptr, &random);
            game.acht = static_cast<std::uint8_t>(acht);
            game.doppelt = doppelt;
            const int limit = doppelt ? 2 : 1;
            // key: column and bit mask of allowed colours; value: picks per colour
            std::map<std::pair<int, int>, std::array<int, 8>> picks;
            const int draws = 60000;
            for (int i = 0; i < draws; ++i) {
                game.newBoard();
                game.vorgabe();
                std::array<int, 8> used{};
                for (int x = 0; x < 4; ++x) {
                    int allowed = 0;
                    for (int c = 0; c < acht; ++c)
                        if (used[c] < limit)
                            allowed |= 1 << c;
                    const int c = game.gitter[0][x];
                    ASSERT_TRUE(allowed & (1 << c));
                    ++picks[{x, allowed}][c];
                    ++used[c];
                }
            }
            EXPECT_EQ(random.reseeds, draws);
            for (const auto& [key, n] : picks) {
                int total = 0, k = 0;
                for (int c = 0; c < 8; ++c) {
                    if (key.second & (1 << c)) {
                        total += n[c];
                        ++k;
                    }
                }
                if (total < 2000)
                    continue;  // too rare a state to judge
                const double expected = double(total) / k;
                for (int c = 0; c < 8; ++c) {
                    if (!(key.second & (1 << c)))
                        continue;
                    // 6 standard deviations of a binomial count; the seed is fixed.
                    const double sd = std::sqrt(expected * (1.0 - 1.0 / k));
                    EXPECT_NEAR(n[c], expected, 6 * sd)
                        << "acht " << acht << " doppelt " << doppelt << " column " << key.first
                        << " colour " << c;
                }
            }
        }
    }
}

// The code is painted peg by peg into row 0, left to right, as it is stored.
TEST(CodeDraw, EveryPegIsPaintedInColumnOrder)
{
    SeededRandom random(7);
    CodePegRecorder painter;
    Game game(&painter, &random);
    game.acht = 8;
    game.newBoard();
    game.vorgabe();
    ASSERT_EQ(painter.pegs.size(), 4u);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(painter.pegs[x].first, x);
        EXPECT_EQ(painter.pegs[x].second, game.gitter[0][x]);
    }
}
