// The player on a device that is slow to start: a sound server that answers at once, but
// whose sink plays a new stream only when its current period ends. Run under
// tests/tools/with-pulse.sh --slow-sink, whose null sink idles with periods of up to 2 s.

#include "Measure.h"
#include "platform/SoundOutput.h"
#include "platform/Speaker.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <QProcess>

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

// Plays a little silence through a stream of its own with a short latency, and waits until
// it has been heard. When it goes, the idle sink starts a period of its long latency.
void startLongPeriod()
{
    QProcess pacat;
    pacat.start("pacat", {"--playback", "--latency-msec=20", "--format=s16le", "--rate=44100",
                          "--channels=1", "--client-name=slow-sink-test"});
    ASSERT_TRUE(pacat.waitForStarted(5000));
    pacat.write(QByteArray(44100 / 10 * 2, '\0'));
    pacat.closeWriteChannel();
    ASSERT_TRUE(pacat.waitForFinished(5000));
    std::this_thread::sleep_for(100ms);
}

// A sound that starts late (the sink is still in its long period when a waiting call's
// deadline comes) releases the call at that deadline, and the player plays on: the server
// answered all along, so it has not stopped taking sound.
TEST(SlowSink, ALateStartDoesNotSilenceThePlayer)
{
    qInstallMessageHandler(&keep);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvex.sound=true"));
    const Original tst = original("tst");
    const double deadline = quorvex::Speaker::kDeadlineMs / 1000.0;
    const double buffer = double(quorvex::sound::kBufferFrames) / quorvex::sound::kRate;
    {
        quorvex::Speaker sound;
        startLongPeriod();

        Clock::time_point from = Clock::now();
        sound.play("tst", true);
        const double late = seconds(Clock::now() - from);
        ASSERT_GT(late, tst.seconds + buffer + 0.2)
            << "the sink played the first sound in time; this test needs it to start late";
        EXPECT_LE(late, tst.seconds + buffer + deadline + 0.05)
            << "a late sound held the caller beyond its deadline";

        std::this_thread::sleep_for(2500ms);  // the sink has come to it and follows the stream
        from = Clock::now();
        sound.play("tst", true);
        const double held = seconds(Clock::now() - from);
        EXPECT_GE(held, tst.seconds) << "the player went silent after a late start";
        EXPECT_LE(held, tst.seconds + 0.5);
    }
    qInstallMessageHandler(nullptr);
    EXPECT_FALSE(said.contains("no sound from now on")) << said.constData();
}

}  // namespace
