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
    quorvex::Speaker sound;
    sound.play("tst", true);  // opens the device
    for (const double at : {0.3, 0.8}) {
        ASSERT_EQ(streamsOnceIdle(5s), idle) << "before the sound";
        sound.play("ende", false);
        std::this_thread::sleep_for(lasting(at * ende.seconds));
        sound.stop();
        // The fade is heard once the sink has played what it held at the cut.
        EXPECT_EQ(streamsOnceIdle(3s), idle)
            << "3 s after a cut " << at << " of the sound's length in";
    }
}

}  // namespace
