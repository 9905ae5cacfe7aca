// The flow's waits sleep until what ends them: they wake for the events the program handles
// during the wait, not on a clock of their own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <functional>

#include "Program.h"
#include "ui/GameFlow.h"

using namespace testing_support;

namespace {

// How often this thread has gone to sleep so far.
long sleepsOfThisThread()
{
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return use.ru_nvcsw;
}

// Stops the phase after `stepsLeft` ticks.
class CountingView final : public FlowView {
public:
    void slideInStep() override { step(); }
    void lidDropStep() override { step(); }
    void slideOutStep() override { step(); }
    GameFlow* flow = nullptr;
    int stepsLeft = 0;

private:
    void step()
    {
        if (--stepsLeft == 0)
            flow->stop();
    }
};

struct EndingEvent {
    const char* name;
    // Arranges the event that ends the wait, some 150 ms from now, waits, and checks that
    // the wait returned because of it.
    std::function<void(GameFlow& flow, CountingView& view)> wait;
};

void PrintTo(const EndingEvent& e, std::ostream* os)
{
    *os << e.name;
}

class WaitTest : public ::testing::TestWithParam<EndingEvent> {
protected:
    // Real speed: the figures below count wake-ups over real time. The main window's slide-in
    // is over, so its timer is still.
    WaitTest() { program.showAndSettle(); }
    Program program{1};
};

TEST_P(WaitTest, EndsOnItsEventAndSleepsInBetween)
{
    FormTimer timer;
    CountingView view;
    GameFlow flow{timer, view};
    view.flow = &flow;
    const long before = sleepsOfThisThread();
    GetParam().wait(flow, view);
    const long sleeps = sleepsOfThisThread() - before;
    // A timer of 10 ticks in 150 ms wakes the thread about 10 times, the other events once;
    // a wait that looked every few milliseconds would wake it some 75 times.
    EXPECT_LE(sleeps, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Events, WaitTest,
    ::testing::Values(EndingEvent{"TimerPhaseEnds",
                                  [](GameFlow& flow, CountingView& view) {
                                      view.stepsLeft = 10;
                                      flow.run(GameFlow::Phase::LidDrop, 15);
                                      flow.waitWhile(GameFlow::Phase::LidDrop);
                                      EXPECT_EQ(view.stepsLeft, 0);
                                      EXPECT_EQ(flow.phase(), GameFlow::Phase::Idle);
                                  }},
                      EndingEvent{"QuestionCloses",
                                  [](GameFlow& flow, CountingView&) {
                                      QTimer::singleShot(150, Form3, [] { Form3->hide(); });
                                      Form3->ask(flow, [] { return false; });
                                      EXPECT_FALSE(Form3->isVisible());
                                      EXPECT_FALSE(flow.quitting());
                                  }},
                      EndingEvent{"PaceStepRunsOut",
                                  [](GameFlow& flow, CountingView&) {
                                      QElapsedTimer clock;
                                      clock.start();
                                      GameFlow::Pace(flow, 150).next();
                                      EXPECT_GE(clock.elapsed(), 150);
                                  }},
                      EndingEvent{"ProgramQuits",
                                  [](GameFlow& flow, CountingView&) {
                                      QTimer never;
                                      QTimer::singleShot(150, &flow, [&flow] { flow.quit(); });
                                      flow.waitFor(&never, &QTimer::timeout, [] { return false; });
                                      EXPECT_TRUE(flow.quitting());
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
