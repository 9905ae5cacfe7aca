// The player on a device that is slow to start: a sound server that answers at once, but
// whose device takes no sound for a while. Run under tests/tools/with-pulse.sh --slow-sink,
// whose device can be stopped (WITH_PULSE_DEVICE_PID).

#include "Measure.h"
#include "platform/SoundOutput.h"
#include "platform/Speaker.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLoggingCategory>

#include <signal.h>

#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;
using namespace soundtest;

namespace {

// What the player says about its sound, as it says it.
QByteArray said;

void keep(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QByteArray(context.category) == "quorvex.sound")
        said += message.toUtf8() + '\n';
}

// Stops the device for `pause`: a sound started meanwhile is heard once it goes on.
class StoppedDevice {
public:
    explicit StoppedDevice(std::chrono::milliseconds pause)
    {
        const char* pid = std::getenv("WITH_PULSE_DEVICE_PID");
        pid_ = pid ? std::atoi(pid) : 0;
        if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0)
            return;
        goesOn_ = std::thread([this, pause] {
            std::this_thread::sleep_for(pause);
            ::kill(pid_, SIGCONT);
        });
    }
    ~StoppedDevice()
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
// along, so it has not stopped taking sound.
TEST(SlowSink, ALateStartDoesNotSilenceThePlayer)
{
    qInstallMessageHandler(&keep);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvex.sound=true"));
    const Original tst = original("tst");
    const double deadline = quorvex::Speaker::kDeadlineMs / 1000.0;
    const double buffer = double(quorvex::sound::kBufferFrames) / quorvex::sound::kRate;
    {
        quorvex::Speaker sound;
        sound.play("tst", true);  // opens the device
        StoppedDevice device(1500ms);
        ASSERT_TRUE(device.stopped()) << "no device to stop (WITH_PULSE_DEVICE_PID)";

        Clock::time_point from = Clock::now();
        sound.play("tst", true);
        const double late = seconds(Clock::now() - from);
        ASSERT_GT(late, tst.seconds + buffer + 0.2) << "the sound was taken for heard in time";
        EXPECT_LE(late, tst.seconds + buffer + deadline + 0.05)
            << "a late sound held the caller beyond its deadline";
        EXPECT_TRUE(said.contains("not yet heard at its deadline")) << said.constData();

        std::this_thread::sleep_for(2500ms);  // the device has gone on and played it
        from = Clock::now();
        sound.play("tst", true);
        const double held = seconds(Clock::now() - from);
        EXPECT_GE(held, tst.seconds) << "the player went silent after a late start";
        EXPECT_LE(held, tst.seconds + 0.5);
    }
    qInstallMessageHandler(nullptr);
    EXPECT_FALSE(said.contains("no sound from now on")) << said.constData();
}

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
        StoppedDevice device(1500ms);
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

}  // namespace
