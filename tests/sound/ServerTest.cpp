// Plays through a real PulseAudio server and listens to what it plays. Run under
// tests/tools/with-pulse.sh, which provides the server with its null sink "spk", and under
// tests/tools/with-pipewire.sh, which provides PipeWire's PulseAudio server with one.

#include "Measure.h"
#include "Recorder.h"
#include "platform/SoundOutput.h"
#include "platform/Speaker.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using namespace soundtest;

namespace {

// How far the recording's time line may lie behind the real one: the source hands out
// blocks of 5 ms.
constexpr auto kPlacing = 8ms;

class WithServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { recorder = new Recorder("spk.monitor"); }
    static void TearDownTestSuite()
    {
        delete recorder;
        recorder = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(recorder->running(5s)) << "nothing recorded from spk.monitor";
        sound.play("tst", false);  // opens the device
        quiet();
    }

    // Lets what still plays die away.
    static Clock::time_point quiet()
    {
        std::this_thread::sleep_for(300ms);
        return Clock::now();
    }

    static Recorder* recorder;
    quorvex::Speaker sound;
};

Recorder* WithServer::recorder = nullptr;

// ---- what the server sees of the player ----

bool mapped(const char* library)
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// While nothing plays the player keeps one stream on the server, corked and empty, for the
// next sound (one that asks for a long latency, so it takes nothing from the server, also when
// another program keeps the sink running); the streams of sounds go once heard. It plays
// through libpulse alone, without SDL.
TEST_F(WithServer, OnlyACorkedStreamWhileIdle)
{
    const Streams idle{0, 1};
    EXPECT_EQ(streams(), idle) << "while nothing plays";

    sound.play("ende", false);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(streams(), (Streams{1, 1})) << "while a sound plays";

    sound.stop();
    quiet();
    EXPECT_EQ(streams(), idle) << "after stop()";

    sound.play("tst", true);
    sound.play("blub", false);
    sound.play("no", false);  // cuts off "blub"
    std::this_thread::sleep_for(lasting(original("no").seconds) + 100ms);
    EXPECT_EQ(streams(), idle) << "after the sounds have been heard";

    EXPECT_TRUE(mapped("libpulse.so"));
    EXPECT_FALSE(mapped("libSDL2")) << "SDL is loaded although a PulseAudio server answers";
}

// After a pause in which the last sound's stream has gone, a waiting sound is heard whole
// again, and the call holds for the sound's length and at most one device buffer more (the
// best of a few tries, so that a busy machine does not decide it).
TEST_F(WithServer, HeardWholeAfterAnIdlePause)
{
    const Original tst = original("tst");
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const Clock::time_point giveUp = Clock::now() + 3s;
        while (streams().running > 0 && Clock::now() < giveUp)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(streams().running, 0u) << "round " << round << ": a stream runs while idle";
        std::this_thread::sleep_for(500ms);

        const Clock::time_point from = Clock::now();
        sound.play("tst", true);
        const Clock::time_point back = Clock::now();
        best = std::min(best, seconds(back - from));
        const Take take = recorder->take(from - kPlacing, back + 300ms);
        EXPECT_GT(energy(take), 0.8 * tst.energy) << "round " << round;
        EXPECT_LT(energy(take), 1.25 * tst.energy) << "round " << round;
    }
    EXPECT_GE(best, tst.seconds);
    EXPECT_LE(best, tst.seconds + double(quorvex::sound::kBufferFrames) / quorvex::sound::kRate)
        << "held " << best << " s for a sound of " << tst.seconds << " s";
}

// ---- a synchronous sound: blocks while it plays and is over when the call returns ----

class SyncSound : public WithServer, public ::testing::WithParamInterface<const char*> {};

TEST_P(SyncSound, BlocksUntilHeardToItsEnd)
{
    const std::string name = GetParam();
    const Original sound0 = original(name);
    ASSERT_GT(sound0.seconds, 0.0);

    const Clock::time_point from = Clock::now();
    sound.play(QString::fromStdString(name), true);
    const Clock::time_point back = Clock::now();
    // A sound may be heard at once: the recording's time line may place its start up to
    // kPlacing before the call.
    const Take take = recorder->take(from - kPlacing, back + 400ms);

    const double blocked = seconds(back - from);
    EXPECT_GE(blocked, sound0.seconds);
    EXPECT_LE(blocked, sound0.seconds + 0.5);

    // Heard once and whole.
    const double heard = energy(take);
    EXPECT_GT(heard, 0.8 * sound0.energy);
    EXPECT_LT(heard, 1.25 * sound0.energy);

    // Over once the call has returned: its start in the recording plus its length, and
    // nothing of it heard afterwards.
    const Span span = loud(take);
    ASSERT_TRUE(span.sound);
    const Clock::time_point end =
        take.timeOf(span.first) - lasting(sound0.onset) + lasting(sound0.seconds);
    EXPECT_LE(seconds(end - back), seconds(kPlacing)) << "heard after the return (s)";
    const double after = energy(take, take.indexAt(back + kPlacing), take.samples.size());
    EXPECT_LT(after, 0.02 * heard) << "heard after the return: " << after / heard;
}

INSTANTIATE_TEST_SUITE_P(Sounds, SyncSound, ::testing::Values("tst", "blub", "no", "stn"),
                         [](const auto& info) { return testName(info.param); });

// ---- asynchronous: returns at once, plays on ----

TEST_F(WithServer, AsyncReturnsAtOnceAndPlaysOn)
{
    const Original ende = original("ende");
    const Clock::time_point from = Clock::now();
    sound.play("ende", false);
    const Clock::time_point back = Clock::now();
    EXPECT_LT(seconds(back - from), 0.1 * ende.seconds);

    const Take take = recorder->take(from, from + lasting(ende.seconds + 0.4));
    const double heard = energy(take);
    EXPECT_GT(heard, 0.8 * ende.energy);
    EXPECT_LT(heard, 1.25 * ende.energy);
    EXPECT_GT(loud(take).seconds(), 0.9 * ende.seconds);
}

// ---- cutting off: a new sound, or stop() ----

struct CutOff {
    const char* label;
    const char* next;  // the sound that cuts off; nullptr: stop()
    bool wait;
};

class Cut : public WithServer, public ::testing::WithParamInterface<CutOff> {};

TEST_P(Cut, EndsTheSoundPlaying)
{
    const Original ende = original("ende");
    const Clock::time_point from = Clock::now();
    sound.play("ende", false);
    std::this_thread::sleep_for(200ms);

    const Clock::time_point cut = Clock::now();
    if (GetParam().next)
        sound.play(GetParam().next, GetParam().wait);
    else
        sound.stop();
    const Clock::time_point back = Clock::now();
    if (!GetParam().wait) {
        EXPECT_LT(seconds(back - cut), 0.1 * ende.seconds);
    }

    const Take take = recorder->take(from, from + lasting(ende.seconds + 0.4));
    // The whole of "ende" would be far more than the 0.2 s before the cut.
    const Span span = loud(take);
    ASSERT_TRUE(span.sound) << "\"ende\" was not heard before the cut";
    EXPECT_LT(span.seconds(), 0.5) << "sound went on for " << span.seconds() << " s";
    EXPECT_LT(energy(take), 0.5 * ende.energy);

    // After the cut: the new sound whole, or nothing at all (beyond what the device held).
    if (GetParam().next) {
        const Original next = original(GetParam().next);
        const double heardNext = energy(take, take.indexAt(cut), take.samples.size());
        EXPECT_GT(heardNext, 0.8 * next.energy);
    } else {
        EXPECT_EQ(energy(take, take.indexAt(cut + 60ms), take.samples.size()), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, Cut,
                         ::testing::Values(CutOff{"new_sound", "tst", false},
                                           CutOff{"new_sound_sync", "blub", true},
                                           CutOff{"stop", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A cut-off sound fades out instead of stopping dead, which would click: its last
// milliseconds are much quieter than it was just before.
TEST_F(WithServer, CutOffFadesOut)
{
    sound.play("ende", false);
    std::this_thread::sleep_for(300ms);
    const Clock::time_point cut = Clock::now();
    sound.stop();
    const Take take = recorder->take(cut - 100ms, cut + 200ms);

    const Span span = loud(take, 1.0f / 32768);
    ASSERT_TRUE(span.sound);
    const auto peak = [&](std::size_t first, std::size_t last) {
        float top = 0;
        for (std::size_t i = first; i < last; ++i)
            top = std::max(top, std::fabs(take.samples[i]));
        return top;
    };
    const std::size_t ms = Take::kRate / 1000;
    ASSERT_GT(span.last, 20 * ms);
    const float before = peak(span.last - 20 * ms, span.last - 6 * ms);
    const float end = peak(span.last + 1 - ms, span.last + 1);
    ASSERT_GT(before, 0.1f) << "\"ende\" was not playing loudly at the cut";
    EXPECT_LT(end, 0.5f * before);
}

// A sound started without waiting just as the device opens, while the open hands it the
// sound started before, is heard: the output's taking of that one does not cut it off. The
// player's own threads share one processor with the caller here and get it last, as on a busy
// machine, where that moment comes often: a call that is held up (by the open's conversion of
// the first sound) came at it.
TEST(Opening, SoundStartedAsTheDeviceOpensIsHeard)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    int atOpen = 0, cut = 0;
    for (int round = 0; round < 8; ++round) {
        quorvex::Speaker sound(quorvex::Speaker::Opening::WhenAsked);
        sound.play("ende", false);  // played once the device is open
        // The player's threads inherit the processor and the priority of the thread that
        // opens the device.
        std::thread([&] {
            const sched_param none{};
            sched_setscheduler(0, SCHED_IDLE, &none);
            sound.openDevice();
        }).join();
        bool held = false;
        for (const Clock::time_point giveUp = Clock::now() + 1s; !held && Clock::now() < giveUp;) {
            const Clock::time_point from = Clock::now();
            sound.play("ende", false);
            held = Clock::now() - from > 300us;
            std::this_thread::sleep_for(100us);  // lets the open go on
        }
        if (!held)
            continue;
        ++atOpen;
        std::this_thread::sleep_for(200ms);
        if (streams().running == 0)
            ++cut;  // nothing plays of a sound that lasts 1.3 s
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    // On a processor kept busy by other programs the player's idle threads may not run within
    // a round at all; then no call came as the device opened, and there is nothing to judge.
    if (atOpen == 0)
        GTEST_SKIP() << "no call came as the device opened: the processor was busy throughout";
    EXPECT_EQ(cut, 0) << "sounds cut off at once, of " << atOpen << " started as the device opened";
}

// A name without a sound plays nothing, and leaves a sound playing alone.
TEST_F(WithServer, UnknownNamePlaysNothing)
{
    const Clock::time_point from = Clock::now();
    sound.play("gibtsnicht", true);
    EXPECT_LT(seconds(Clock::now() - from), 0.05);
    const Take silent = recorder->take(from, from + 300ms);
    EXPECT_EQ(energy(silent), 0.0);

    const Original no = original("no");
    const Clock::time_point start = Clock::now();
    sound.play("no", false);
    sound.play("gibtsnicht", false);
    const Take take = recorder->take(start, start + lasting(no.seconds + 0.3));
    EXPECT_GT(energy(take), 0.8 * no.energy);
}

}  // namespace
