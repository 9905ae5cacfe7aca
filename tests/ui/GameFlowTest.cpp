// The flow's timer phases and waits, with a recording view in place of the window.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <string>

#include "Program.h"
#include "ui/GameFlow.h"

namespace {

// Records each step as "in", "lid" or "out"; each phase stops itself after `stepsLeft`.
class RecordingView final : public FlowView {
public:
    void slideInStep() override { step("in"); }
    void lidDropStep() override { step("lid"); }
    void slideOutStep() override { step("out"); }

    GameFlow* flow = nullptr;
    int stepsLeft = 0;
    bool quitOnLastStep = false;
    std::string steps;

private:
    void step(const char* name)
    {
        steps += std::string(steps.empty() ? "" : " ") + name;
        if (--stepsLeft > 0)
            return;
        if (quitOnLastStep)
            flow->quit();
        else
            flow->stop();
    }
};

class GameFlowTest : public ::testing::Test {
protected:
    GameFlowTest() { testing_support::app(); }
    FormTimer timer;
    RecordingView view;
    GameFlow flow{timer, view};
    void SetUp() override { view.flow = &flow; }
};

}  // namespace

// Each tick steps what the phase drives; the wait on a phase ends when a step stops it.
TEST_F(GameFlowTest, TicksStepThePhaseUntilItStops)
{
    view.stepsLeft = 3;
    flow.run(GameFlow::Phase::LidDrop, 1);
    flow.waitWhile(GameFlow::Phase::LidDrop);
    EXPECT_EQ(view.steps, "lid lid lid");
    EXPECT_EQ(flow.phase(), GameFlow::Phase::Idle);
    EXPECT_EQ(timer.interval(), 0);

    view.steps.clear();
    view.stepsLeft = 2;
    flow.run(GameFlow::Phase::SlideOut, 1);
    flow.waitWhile(GameFlow::Phase::SlideOut);
    EXPECT_EQ(view.steps, "out out");

    // A wait on a phase that does not run returns at once; a stop of another phase is none.
    flow.waitWhile(GameFlow::Phase::SlideIn);
    flow.run(GameFlow::Phase::LidDrop, 1000);
    flow.stop(GameFlow::Phase::SlideIn);
    EXPECT_EQ(flow.phase(), GameFlow::Phase::LidDrop);
    flow.stop(GameFlow::Phase::LidDrop);
    EXPECT_EQ(flow.phase(), GameFlow::Phase::Idle);
}

// A quit ends the wait it happens in and every later one at once, with the timer running.
TEST_F(GameFlowTest, QuitEndsEveryWait)
{
    view.stepsLeft = 1;
    view.quitOnLastStep = true;
    flow.run(GameFlow::Phase::SlideIn, 1);
    flow.waitWhile(GameFlow::Phase::SlideIn);
    EXPECT_TRUE(flow.quitting());
    EXPECT_EQ(flow.phase(), GameFlow::Phase::SlideIn);

    QElapsedTimer clock;
    clock.start();
    GameFlow::Pace(flow, 5000).next();
    flow.waitWhile(GameFlow::Phase::SlideIn);
    QTimer never;
    flow.waitFor(&never, &QTimer::timeout, [] { return false; });
    EXPECT_LT(clock.elapsed(), 1000);
}

// A quit that comes while a wait sleeps wakes it.
TEST_F(GameFlowTest, QuitWakesASleepingWait)
{
    QTimer::singleShot(20, &flow, [this] { flow.quit(); });
    QElapsedTimer clock;
    clock.start();
    GameFlow::Pace(flow, 5000).next();
    EXPECT_LT(clock.elapsed(), 1000);
}

// What began in one game is stale once that game has ended, another has started or the
// program quits.
TEST_F(GameFlowTest, StaleAfterItsGame)
{
    const int first = flow.gameStarts();
    EXPECT_TRUE(flow.lauf());
    EXPECT_FALSE(flow.stale(first));
    flow.gameEnds();
    EXPECT_FALSE(flow.lauf());
    EXPECT_TRUE(flow.stale(first));
    const int second = flow.gameStarts();
    EXPECT_TRUE(flow.stale(first));
    EXPECT_FALSE(flow.stale(second));
    flow.quit();
    EXPECT_TRUE(flow.stale(second));
}
