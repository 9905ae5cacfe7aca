// Without any sound device every call returns at once, whichever way SDL looks for one.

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
class NoDevice : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        const QByteArray root = QFile::encodeName(dir->path());
        QFile alsa(dir->filePath("asound.conf"));
        ASSERT_TRUE(alsa.open(QIODevice::WriteOnly));  // empty: no "default" device
        alsa.close();
        QDir(dir->path()).mkdir("run");
        setenv("XDG_RUNTIME_DIR", root + "/run", 1);
        setenv("PULSE_SERVER", "unix:" + root + "/run/pulse/native", 1);  // no such socket
        setenv("PIPEWIRE_RUNTIME_DIR", root + "/run", 1);
        setenv("ALSA_CONFIG_PATH", root + "/asound.conf", 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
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

}  // namespace
