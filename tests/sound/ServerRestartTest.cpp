// The player when its sound server goes and comes back: a sound after the server has been
// restarted is heard, and a player that started without a server plays once one answers,
// without trying the device again for every sound while none does. Run under
// tests/tools/with-pulse.sh, whose server (WITH_PULSE_PID) the test ends and starts anew
// (WITH_PULSE_RESTART).

#include "Measure.h"
#include "platform/Speaker.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using namespace soundtest;

namespace {

constexpr const char* kAgain = "opening the audio device again";

// The server now running: the one started last in place of another, else the first.
int serverPid()
{
    if (const char* file = std::getenv("WITH_PULSE_PID_FILE")) {
        int pid = 0;
        if (std::ifstream(file) >> pid)
            return pid;
    }
    const char* id = std::getenv("WITH_PULSE_PID");
    return id ? std::atoi(id) : 0;
}

// Ends the server with SIGKILL, as a crash or a restart does, and waits until it is gone.
void endServer()
{
    const int server = serverPid();
    ASSERT_GT(server, 0) << "no server to end (WITH_PULSE_PID)";
    ::kill(server, SIGKILL);
    const Clock::time_point until = Clock::now() + 5s;
    while (::kill(server, 0) == 0 && Clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(::kill(server, 0), 0) << "the server did not end";
}

// Starts a new server in place of the one ended, with its own null sink.
void startServer()
{
    const char* restart = std::getenv("WITH_PULSE_RESTART");
    ASSERT_NE(restart, nullptr) << "no way to start a server (WITH_PULSE_RESTART)";
    ASSERT_EQ(std::system(restart), 0);
}

// Plays `name` (waiting for it) until a play is heard on the new server or `within` has
// passed; whether one was.
bool heardWithin(quorvex::Speaker& sound, Clock::duration within)
{
    Recorder recorder("spk.monitor");
    if (!recorder.running(5s))
        return false;
    const Clock::time_point until = Clock::now() + within;
    while (Clock::now() < until) {
        const Clock::time_point from = Clock::now();
        sound.play("tst", true);
        if (loud(recorder.take(from, Clock::now() + 150ms)).sound)
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

int count(const QByteArray& text, const char* what)
{
    return int(text.count(what));
}

TEST(ServerRestart, ASoundAfterTheServerCameBackIsHeard)
{
    const SoundLog log;
    quorvex::Speaker sound;
    sound.play("tst", true);  // opens the device
    ASSERT_FALSE(log.said().contains("no sound for now")) << log.said().constData();
    endServer();
    startServer();
    // The first sound after the restart finds the old server gone and opens the device anew.
    Recorder recorder("spk.monitor");
    ASSERT_TRUE(recorder.running(5s));
    const Clock::time_point from = Clock::now();
    sound.play("tst", true);
    EXPECT_TRUE(loud(recorder.take(from, Clock::now() + 150ms)).sound) << log.said().constData();
    EXPECT_EQ(count(log.said(), kAgain), 1) << log.said().constData();
}

TEST(ServerRestart, AStartWithoutAServerPlaysOnceOneAnswersAndDoesNotRetryEachSound)
{
    endServer();
    const SoundLog log;
    quorvex::Speaker sound;
    // Three seconds of sounds, 60 of them, while no server answers: the device is tried again
    // a few times, not once a sound.
    const Clock::time_point until = Clock::now() + 3s;
    int played = 0;
    while (Clock::now() < until) {
        sound.play("tst", false);
        ++played;
        std::this_thread::sleep_for(50ms);
    }
    const int tries = count(log.said(), kAgain);
    EXPECT_GE(tries, 1) << log.said().constData();
    EXPECT_LE(tries, 3) << played << " sounds\n" << log.said().constData();
    // A server comes up: a sound is heard within the longest time between two tries.
    startServer();
    EXPECT_TRUE(heardWithin(sound, std::chrono::milliseconds(10000) + 2s))
        << log.said().constData();
}

}  // namespace

// A burst of sounds, a key held down (300 a second): sounds coming faster than the server
// makes streams do not pile streams up on it (each would make PipeWire's server fall further
// behind, until a sound is given up), and sound is heard right after the burst.
TEST(ServerBurst, StreamsStayFewAndSoundIsHeardAfterABurst)
{
    const SoundLog log;
    quorvex::Speaker sound;
    sound.play("tst", true);  // opens the device
    std::size_t most = 0;
    const Clock::time_point until = Clock::now() + 2s;
    for (int played = 1; Clock::now() < until; ++played) {
        sound.play("tst", false);
        std::this_thread::sleep_for(3ms);
        if (played % 100 == 0) {
            const Streams now = streams();
            most = std::max(most, now.running + now.corked);
        }
    }
    EXPECT_LE(most, 12u) << log.said().constData();
    EXPECT_TRUE(heardWithin(sound, 3s)) << log.said().constData();
    EXPECT_FALSE(log.said().contains("no sound for now")) << log.said().constData();
}
