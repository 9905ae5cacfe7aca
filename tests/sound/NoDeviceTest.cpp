// Without any sound device every call returns at once, whichever way SDL looks for one; and
// without a PulseAudio server the sound goes through SDL.

#include "Measure.h"
#include "platform/Speaker.h"
#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

using namespace soundtest;

namespace {

const std::array<const char*, 7> kSounds = {"beg", "tst", "stn", "blub", "no", "ende", "bells"};

// Cuts the process off from every sound server and sound card it could find: no PulseAudio
// or PipeWire socket, an ALSA configuration without any device, no JACK server started.
void cutOff(const QTemporaryDir& dir)
{
    const QByteArray root = QFile::encodeName(dir.path());
    QFile alsa(dir.filePath("asound.conf"));
    ASSERT_TRUE(alsa.open(QIODevice::WriteOnly));  // empty: no "default" device
    alsa.close();
    QDir(dir.path()).mkdir("run");
    setenv("XDG_RUNTIME_DIR", root + "/run", 1);
    setenv("PULSE_SERVER", "unix:" + root + "/run/pulse/native", 1);  // no such socket
    setenv("PIPEWIRE_RUNTIME_DIR", root + "/run", 1);
    setenv("ALSA_CONFIG_PATH", root + "/asound.conf", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
}

class NoDevice : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        cutOff(*dir);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        if (GetParam()[0])
            setenv("SDL_AUDIODRIVER", GetParam(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

    static QTemporaryDir* dir;
};

QTemporaryDir* NoDevice::dir = nullptr;

TEST_P(NoDevice, EveryCallReturnsAtOnce)
{
    quorvex::Speaker sound;
    const Original ende = original("ende");

    // The first call looks for a device and finds none.
    Clock::time_point from = Clock::now();
    sound.play("ende", true);
    EXPECT_LT(seconds(Clock::now() - from), 0.25 * ende.seconds);

    // And it does not look again: a round of every sound, waiting for each, takes no time.
    double lengths = 0;
    from = Clock::now();
    for (int round = 0; round < 3; ++round) {
        for (const char* name : kSounds) {
            lengths += original(name).seconds;
            sound.play(name, true);
            sound.play(name, false);
            sound.stop();
        }
    }
    EXPECT_LT(seconds(Clock::now() - from), 0.1 * lengths);
}

// "": SDL tries its drivers in turn; the others: the one named, which fails.
INSTANTIATE_TEST_SUITE_P(Drivers, NoDevice,
                         ::testing::Values("", "pulseaudio", "pipewire", "alsa", "nosuchdriver"),
                         [](const auto& info) {
                             return info.param[0] ? testName(info.param) : std::string("any");
                         });

// Without a PulseAudio server the player falls back to SDL: here its disk driver, which
// writes what it is handed to a file at the device's pace. The waiting call lasts as long as
// the sound, and the file holds the sound whole.
TEST(Fallback, PlaysThroughSdlWithoutPulseAudioServer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    cutOff(dir);
    const QByteArray file = QFile::encodeName(dir.filePath("out.raw"));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.constData(), 1);
    const Original blub = original("blub");
    {
        quorvex::Speaker sound;
        const Clock::time_point from = Clock::now();
        sound.play("blub", true);
        const double held = seconds(Clock::now() - from);
        EXPECT_GE(held, blub.seconds);
        EXPECT_LT(held, blub.seconds + 0.5);
        QFile maps("/proc/self/maps");
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        EXPECT_TRUE(maps.readAll().contains("libSDL2")) << "SDL is not loaded";
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    // As asked for: 44100 Hz, one channel of floats.
    QFile out(dir.filePath("out.raw"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    const auto* f = reinterpret_cast<const float*>(bytes.constData());
    double sum = 0;
    for (qsizetype i = 0; i < bytes.size() / qsizetype(sizeof(float)); ++i)
        sum += double(f[i]) * f[i];
    const double heard = sum / 44100;
    EXPECT_GT(heard, 0.9 * blub.energy);
    EXPECT_LT(heard, 1.1 * blub.energy);
}

}  // namespace
