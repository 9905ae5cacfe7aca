// The player on a sink that holds more of what it is handed than a sound lasts before it is
// heard, as a sound card's buffer on PulseAudio does while no stream asks for less, and cannot
// take back what it has passed on. Run under tests/tools/with-pulse.sh --deep-sink.

#include "Measure.h"
#include "platform/Speaker.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using namespace soundtest;

namespace {

// A stream whose sound has been cut off goes once its fade has been heard, also when less of
// the sound is left after the fade than the sink holds: afterwards the server holds only the
// corked stream kept for the next sound.
TEST(DeepSink, StreamsOfSoundsCutOffGo)
{
    const Original ende = original("ende");
    const Streams idle{0, 1};
    // What the server holds of the player once it is idle, or `within` has passed.
    const auto settled = [&](Clock::duration within) {
        const Clock::time_point giveUp = Clock::now() + within;
        Streams now = streams();
        while (now != idle && Clock::now() < giveUp) {
            std::this_thread::sleep_for(50ms);
            now = streams();
        }
        return now;
    };
    quorvex::Speaker sound;
    sound.play("tst", true);  // opens the device
    for (const double at : {0.3, 0.8}) {
        ASSERT_EQ(settled(5s), idle) << "before the sound";
        sound.play("ende", false);
        std::this_thread::sleep_for(lasting(at * ende.seconds));
        sound.stop();
        // The fade is heard once the sink has played what it held at the cut.
        EXPECT_EQ(settled(3s), idle) << "3 s after a cut " << at << " of the sound's length in";
    }
}

}  // namespace
