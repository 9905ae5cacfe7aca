#pragma once

// The two ways the sound player reaches a device (a PulseAudio stream of its own, SDL's
// audio as the fallback) and what they pull their sound from. Each output's library is
// loaded only when the output opens.

#include "platform/Mixer.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace quorvex::sound {

using Clock = std::chrono::steady_clock;

// What the player asks of a device: 44100 Hz converts the sounds (11025 and 22050 Hz) by
// whole factors; one channel; buffers of about 12 ms.
constexpr int kRate = 44100;
constexpr int kBufferFrames = 512;
// How long `count` frames play at `rate` frames a second (a rate below 1 counts as 1).
inline std::chrono::nanoseconds frameTime(std::uint64_t count, int rate)
{
    const auto r = std::uint64_t(rate < 1 ? 1 : rate);
    return std::chrono::seconds(count / r) +
           std::chrono::nanoseconds((count % r) * 1'000'000'000 / r);
}

// The format an output plays: interleaved float samples.
struct Format {
    int rate = kRate;
    int channels = 1;
};

// The player's mixer, as an output sees it. Safe to call from the output's own thread.
class Feed {
public:
    // Fills `frames` frames: `lead` frames of silence, then whatever plays (silence when
    // nothing does). Every frame counts toward the frames handed out, the time line
    // Output::heardAt() is asked about. True when a sound was in it.
    virtual bool mix(float* out, std::size_t frames, std::size_t lead = 0) = 0;
    // Whether anything is still to be handed out.
    virtual bool busy() = 0;
    // Blocks until there is something to hand out or the output closes; false: it closes.
    virtual bool waitForWork() = 0;
    // For an output that takes each sound whole instead of pulling it: hands out at once what
    // is to play from now on, `lead` frames of silence and then the rest of the sound, into
    // `out`, and sets `first` to the frame of the time line that out[0] is. Whatever was
    // playing before has been cut off and is the output's to end (with a fade). False, with
    // `out` empty, when nothing is to play.
    virtual bool take(std::vector<float>& out, std::size_t lead, std::uint64_t& first) = 0;

protected:
    ~Feed() = default;
};

class Output {
public:
    virtual ~Output() = default;

    // On the opening thread: loads the library and opens the device, giving up at `until`.
    // On failure `why` tells what went wrong.
    virtual bool open(Feed& feed, Clock::time_point until, QString& why) = 0;
    // Once open.
    virtual Format format() const = 0;
    // What played has been cut off, and there may be something new to hand out: start taking
    // it. Not called with the player's lock held.
    virtual void wake() = 0;
    // False once the device has gone away (the server ended, the card was unplugged).
    virtual bool alive() = 0;
    // When frame `frame` of the time line will have been heard, as far as known now. It may
    // move later when the device falls behind.
    virtual Clock::time_point heardAt(std::uint64_t frame) = 0;
    // Asks the device where it is now, waiting for the answer until `until` at the most.
    // False: no answer in time.
    virtual bool refresh(Clock::time_point until) = 0;
    // Whether the device still answers, waiting for it until `until` at the most: one that
    // answers but has not taken a sound yet is slow to start, not stopped. False also when
    // the output cannot tell.
    virtual bool answers(Clock::time_point until) = 0;
    // On the opening thread: closes the device; the feed is not called any more afterwards.
    virtual void close() = 0;
};

// One entry point of a library loaded at run time, and where its address goes.
struct Symbol {
    const char* name;
    void** slot;
};
// Loads `file` (for the life of the process: the libraries start threads and leave handlers
// that may outlive any close) and fills in `symbols`. False, with `error` set, when the file
// does not load or lacks one of them.
bool loadLibrary(const char* file, std::initializer_list<Symbol> symbols, QString& error);

// A PulseAudio stream for each sound (also on PipeWire's PulseAudio server), gone while nothing
// plays.
std::unique_ptr<Output> pulseOutput();
// SDL's audio subsystem, for machines without a PulseAudio server.
std::unique_ptr<Output> sdlOutput();

}  // namespace quorvex::sound
