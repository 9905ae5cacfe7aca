// The player on a device that is slow to start: a sound server that answers at once, but
// whose device takes no sound for a while. Run under tests/tools/with-pulse.sh --slow-sink,
// whose device can be stopped (WITH_PULSE_DEVICE_PID).

#include "Measure.h"
#include "platform/SoundOutput.h"
#include "platform/Speaker.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using namespace soundtest;

namespace {

// Stops the process whose id is in the environment variable `pid` (the device's, the
// server's) from `from` until `until`.
class Stopped {
public:
    // From now on, for `pause`.
    Stopped(const char* pid, std::chrono::milliseconds pause)
        : Stopped(pid, Clock::now(), Clock::now() + pause)
    {
    }
    Stopped(const char* pid, Clock::time_point from, Clock::time_point until)
    {
        const char* id = std::getenv(pid);
        pid_ = id ? std::atoi(id) : 0;
        if (pid_ <= 0 || ::kill(pid_, 0) != 0)
            return;
        const bool now = from <= Clock::now();
        if (now)
            ::kill(pid_, SIGSTOP);
        goesOn_ = std::thread([this, now, from, until] {
            if (!now) {
                std::this_thread::sleep_until(from);
                ::kill(pid_, SIGSTOP);
            }
            std::this_thread::sleep_until(until);
            ::kill(pid_, SIGCONT);
        });
    }
    ~Stopped()
    {
        if (goesOn_.joinable())
            goesOn_.join();
    }
    bool stopped() const { return goesOn_.joinable(); }

private:
    int pid_ = 0;
    std::thread goesOn_;
};

// A sound that starts late (the device has not taken it yet when a waiting call's deadline
// comes) releases the call at that deadline, and the player plays on: the server answered all
// along, so it has not stopped taking sound. The call asks the device again each time the
// sound should have been heard, so its last question may come shortly before the deadline,
// and the answer after it, from a server held up for a moment (by a loaded machine, say; the
// second case stops it over the deadline, for less than a device that answers takes at most
// to say so): such a device is slow too, not stopped.
class LateStart : public ::testing::TestWithParam<bool> {};

TEST_P(LateStart, DoesNotSilenceThePlayer)
{
    const bool serverHeldUp = GetParam();
    const SoundLog log;
    const Original tst = original("tst");
    const auto deadline = std::chrono::milliseconds(quorvex::Speaker::kDeadlineMs);
    const double buffer = double(quorvex::sound::kBufferFrames) / quorvex::sound::kRate;
    {
        quorvex::Speaker sound;
        sound.play("tst", true);  // opens the device
        Stopped device("WITH_PULSE_DEVICE_PID", 1500ms);
        ASSERT_TRUE(device.stopped()) << "no device to stop (WITH_PULSE_DEVICE_PID)";

        Clock::time_point from = Clock::now();
        const Clock::time_point due = from + lasting(tst.seconds + buffer) + deadline;
        // The questions come a sound's length apart, so one is asked within these 80 ms.
        std::optional<Stopped> server;
        if (serverHeldUp) {
            server.emplace("WITH_PULSE_PID", due - 80ms, due + 50ms);
            ASSERT_TRUE(server->stopped()) << "no server to stop (WITH_PULSE_PID)";
        }
        sound.play("tst", true);
        const Clock::time_point back = Clock::now();
        ASSERT_GT(back, due - deadline + 200ms) << "the sound was taken for heard in time";
        EXPECT_LE(back, due + 50ms) << "a late sound held the caller beyond its deadline";
        EXPECT_TRUE(log.said().contains("not yet heard at its deadline")) << log.said().constData();

        std::this_thread::sleep_for(2500ms);  // the device has gone on and played it
        from = Clock::now();
        sound.play("tst", true);
        const double held = seconds(Clock::now() - from);
        EXPECT_GE(held, tst.seconds) << "the player went silent after a late start";
        EXPECT_LE(held, tst.seconds + 0.5);
    }
    EXPECT_FALSE(log.said().contains("no sound for now")) << log.said().constData();
}

INSTANTIATE_TEST_SUITE_P(Server, LateStart, ::testing::Bool(), [](const auto& info) {
    return info.param ? "held_up_over_the_deadline" : "answering_at_once";
});

// A sound started while the device takes nothing is heard once the device goes on, whether
// the call waited for it (and gave up at its deadline) or not.
class LateSound : public ::testing::TestWithParam<bool> {};

TEST_P(LateSound, IsHeardOnceTheDeviceGoesOn)
{
    const bool wait = GetParam();
    const Original no = original("no");
    quorvex::Speaker sound;
    sound.play("tst", true);  // opens the device
    std::this_thread::sleep_for(300ms);
    // The pipe sink mixes only while a stream plays, and its monitor delivers only what it
    // mixes: from here on the recording holds the late sound alone, whenever it is mixed.
    Recorder recorder("spk.monitor");
    std::this_thread::sleep_for(500ms);
    {
        Stopped device("WITH_PULSE_DEVICE_PID", 1500ms);
        ASSERT_TRUE(device.stopped()) << "no device to stop (WITH_PULSE_DEVICE_PID)";
        sound.play("no", wait);
    }
    std::this_thread::sleep_for(lasting(no.seconds) + 500ms);  // the device has gone on
    const Clock::time_point now = Clock::now();
    const Take take = recorder.take(now - 60s, now);
    EXPECT_GT(energy(take), 0.8 * no.energy) << "the late sound was not played whole";
}

INSTANTIATE_TEST_SUITE_P(Calls, LateSound, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "waiting" : "not_waiting"; });

// Sounds that cut each other off while the sound server is held up (by a loaded machine, say)
// start on streams the server has not made yet. Each goes once the server has made it, also
// when more of them wait than the player keeps of sounds cut off: afterwards the server holds
// only the corked stream kept for the next sound.
TEST(Server, StreamsOfSoundsCutOffWhileItIsHeldUpAllGo)
{
    quorvex::Speaker sound;
    sound.play("tst", true);  // opens the device
    std::this_thread::sleep_for(300ms);
    const Streams idle{0, 1};
    ASSERT_EQ(streams(), idle);
    {
        Stopped server("WITH_PULSE_PID", 1000ms);
        ASSERT_TRUE(server.stopped()) << "no server to stop (WITH_PULSE_PID)";
        for (int i = 0; i < 14; ++i) {
            sound.play(i % 2 ? "blub" : "tst", false);
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_EQ(streamsOnceIdle(5s), idle);  // the last sound is heard first
}

}  // namespace
