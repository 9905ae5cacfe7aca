/*
 * Walks a Game through the steps of a session and checks after each one the outcome, whether the
 * game is over and whether its code is drawn. A SessionCase lists the steps with the state
 * expected after each, joined from shared pieces with operator+. All steps of a case act on the
 * same Game, so a step meets whatever the earlier ones left, even a finished game that is started
 * again. InOrder takes the place of chance, which gives the rows played by Hit and Miss a known
 * effect.
 */
#include <gtest/gtest.h>

#include "support/TestNames.h"

#include <array>
#include <vector>

#include "game/Game.h"

using namespace quorvex;

namespace {

// Draws rot, aqua, blau, gelb: without duplicates the code is exactly these.
class InOrder final : public RandomSource {
public:
    // Counting from 0 again lets the second code of a case that plays two games equal the first;
    // otherwise the draw would go on from where the last one stopped.
    void reseed() override { next_ = 0; }
    int below(int bound) override { return next_++ % bound; }

private:
    int next_ = 0;
};

// What the window does with the game, in the order its flow does it: the board set up
// (built, a start, or left for the settings), the start click, the lid down, a row of four
// pegs, the abort confirmed.
enum class Step { NewBoard, Start, DrawCode, Miss, Hit, GiveUp };

struct After {
    Step step;
    Outcome outcome;  // after the step
    bool codeDrawn;
};

struct SessionCase {
    const char* name;
    int letzte;
    std::vector<After> steps;
};

using enum Outcome;
using enum Step;

const std::array<std::int32_t, 4> kCode = {rot, aqua, blau, gelb};
// Shares aqua and rot with kCode, but in other columns, so this row earns dots and does not win.
const std::array<std::int32_t, 4> kMiss = {gruen, lila, aqua, rot};

// Lets a case read as a sequence of pieces. A bare braced list cannot be an operand of +, which is
// why single steps are written out as std::vector<After>.
std::vector<After> operator+(std::vector<After> a, const std::vector<After>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The outcome is Playing from Start on, while the code counts as drawn only after DrawCode; a step
// put between the two meets a running game without a code.
const std::vector<After> kStarted = {
    {NewBoard, None, false}, {Start, Playing, false}, {DrawCode, Playing, true}};

// Rows that leave the game running, so rows must stay below letzte. The losing row is added by
// hand: with letzte 11, misses(10) and then a Miss that expects Lost.
std::vector<After> misses(int rows)
{
    return std::vector<After>(rows, {Miss, Playing, true});
}

class SessionTest : public ::testing::TestWithParam<SessionCase> {};

}  // namespace

// The game knows how it stands and whether its code is drawn after each step of the flow;
// a row of pegs reports the same outcome the game then holds.
TEST_P(SessionTest, OutcomeAndCodeAfterEachStep)
{
    const auto& p = GetParam();
    InOrder random;
    Game game(nullptr, &random);
    game.letzte = p.letzte;
    for (size_t i = 0; i < p.steps.size(); ++i) {
        const After& s = p.steps[i];
        switch (s.step) {
            case NewBoard: game.newBoard(); break;
            case Start: game.start(); break;
            case DrawCode:
                game.vorgabe();
                // Stops the case on a mismatch, because Hit plays kCode and would no longer be a
                // winning row.
                ASSERT_EQ(game.gitter[0], kCode);
                break;
            case Miss:
            case Hit:
                for (const int colour : s.step == Hit ? kCode : kMiss) {
                    // Compared after every peg, so the first three of a row must agree with the
                    // game as well as the one that completes it.
                    const Placed placed = game.place(colour);
                    EXPECT_EQ(placed.outcome, game.outcome()) << "step " << i;
                }
                break;
            case GiveUp: game.giveUp(); break;
        }
        EXPECT_EQ(game.outcome(), s.outcome) << "step " << i;
        // None and Playing both count as not over: a board that was never started has nothing to
        // end.
        EXPECT_EQ(game.over(), s.outcome == Won || s.outcome == Lost || s.outcome == GivenUp)
            << "step " << i;
        EXPECT_EQ(game.codeDrawn(), s.codeDrawn) << "step " << i;
    }
}

// GiveUp changes the outcome only while a game is Playing; after Won, Lost or None the expected
// state stays the same. NewBoard returns to None with no code drawn, whether the game before it
// was finished or still running.
INSTANTIATE_TEST_SUITE_P(
    Flow, SessionTest,
    ::testing::Values(
        SessionCase{"a board without a game", 12, {{NewBoard, None, false}}},
        SessionCase{"won in row one", 12, kStarted + std::vector<After>{{Hit, Won, true}}},
        SessionCase{"won in row five", 12,
                    kStarted + misses(4) + std::vector<After>{{Hit, Won, true}}},
        SessionCase{"won in the last of eleven rows", 11,
                    kStarted + misses(10) + std::vector<After>{{Hit, Won, true}}},
        SessionCase{"lost after the last of eleven rows", 11,
                    kStarted + misses(10) + std::vector<After>{{Miss, Lost, true}}},
        SessionCase{"lost after the last of twelve rows", 12,
                    kStarted + misses(11) + std::vector<After>{{Miss, Lost, true}}},
        SessionCase{"given up mid-game", 12,
                    kStarted + misses(3) + std::vector<After>{{GiveUp, GivenUp, true}}},
        SessionCase{"given up while the lid drops",
                    12,
                    {{NewBoard, None, false}, {Start, Playing, false}, {GiveUp, GivenUp, false}}},
        SessionCase{"a won game stays won", 12,
                    kStarted + std::vector<After>{{Hit, Won, true}, {GiveUp, Won, true}}},
        SessionCase{
            "a lost game stays lost", 11,
            kStarted + misses(10) + std::vector<After>{{Miss, Lost, true}, {GiveUp, Lost, true}}},
        SessionCase{"nothing to give up before a start",
                    12,
                    {{NewBoard, None, false}, {GiveUp, None, false}}},
        SessionCase{"a new game after a win starts afresh", 12,
                    kStarted + std::vector<After>{{Hit, Won, true}} + kStarted + misses(1)},
        SessionCase{"a new game after giving up starts afresh", 12,
                    kStarted + std::vector<After>{{GiveUp, GivenUp, true}} + kStarted +
                        std::vector<After>{{Hit, Won, true}}},
        SessionCase{"a new game after a loss starts afresh", 11,
                    kStarted + misses(10) + std::vector<After>{{Miss, Lost, true}} + kStarted +
                        misses(10) + std::vector<After>{{Miss, Lost, true}}},
        SessionCase{"the board left for the settings mid-game", 12,
                    kStarted + misses(2) + std::vector<After>{{NewBoard, None, false}}}),
    [](const auto& info) { return testName(info.param.name); });
