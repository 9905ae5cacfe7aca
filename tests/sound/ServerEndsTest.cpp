// The player when its sound server ends while a waiting call's sound plays: the call returns
// in time and says that the server ended (not that the device stopped taking sound), and the
// device closes at once at the end instead of being left to a thread of its own. Run under
// tests/tools/with-pulse.sh, whose server (WITH_PULSE_PID) the test ends.

#include "Measure.h"
#include "platform/SoundOutput.h"
#include "platform/Speaker.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;
using namespace soundtest;

namespace {

TEST(ServerEnds, DuringAWaitingCallsSound)
{
    const char* id = std::getenv("WITH_PULSE_PID");
    const int server = id ? std::atoi(id) : 0;
    ASSERT_GT(server, 0) << "no server to end (WITH_PULSE_PID)";
    const SoundLog log;
    const Original ende = original("ende");
    Clock::time_point closing;
    {
        quorvex::Speaker sound;
        sound.play("tst", true);  // opens the device
        ASSERT_FALSE(log.said().contains("no sound for now")) << log.said().constData();
        std::thread killer([server] {
            std::this_thread::sleep_for(300ms);
            ::kill(server, SIGKILL);
        });
        const Clock::time_point from = Clock::now();
        sound.play("ende", true);
        const double held = seconds(Clock::now() - from);
        killer.join();
        // Ended 0.3 s into a sound of 1.3 s: the call returns no later than the sound's own
        // end would have come.
        EXPECT_LE(held, ende.seconds + 0.1) << log.said().constData();
        EXPECT_TRUE(log.said().contains("sound server ended")) << log.said().constData();
        EXPECT_FALSE(log.said().contains("stopped taking sound")) << log.said().constData();
        closing = Clock::now();
    }
    const double closed = seconds(Clock::now() - closing);
    EXPECT_LE(closed, 0.2) << log.said().constData();
    EXPECT_FALSE(log.said().contains("did not close")) << log.said().constData();
}

}  // namespace
