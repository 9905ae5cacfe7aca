#pragma once

// The sound player's mixer: sounds in, frames out. Plain logic without a device, a clock, a
// lock or Qt; the player guards it with its own lock and feeds the output from it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::sound {

// Length of the fade that ends a sound cut off by another one or by stop().
constexpr double kFadeSeconds = 0.004;

// The fade's frames at `rate` (one at least), and the gain of the frame that has `left` frames
// of the fade still to come after it, itself included.
inline std::size_t fadeFrames(int rate)
{
    const auto frames = std::size_t(kFadeSeconds * rate);
    return frames < 1 ? 1 : frames;
}
inline float fadeGain(std::size_t left, std::size_t frames)
{
    return float(left) / float(frames + 1);
}

// Plays one sound at a time. A sound started cuts off the one before it, which fades out over
// fadeFrames() beside the new one (a fade under way when the next cut comes ends at once).
// The frames handed out make a time line, counted from 0, on which the player waits for a
// sound's end.
class Mixer {
public:
    // Interleaved float frames of `channels` channels at `rate` frames a second.
    Mixer(int rate, int channels);

    // Starts `samples` (in the mixer's format; they must stay unchanged while they play),
    // cutting off what plays. An empty sound only cuts off.
    void start(const std::vector<float>& samples);
    // Ends what plays with the fade.
    void cutOff();
    // Whether anything is still to be handed out: a sound, or the fade of one cut off.
    bool busy() const { return current_.samples || fading_.samples; }

    struct Mixed {
        bool sound = false;  // a sound or a fade was in it
        bool ended = false;  // the sound playing was handed out to its end
    };
    // Fills `frames` frames at `out`: `lead` frames of silence (no more than `frames`), then
    // the fade of a sound cut off added to the rest of the sound playing, then silence.
    Mixed mix(float* out, std::size_t frames, std::size_t lead = 0);
    // Hands out at once the rest of the sound playing, after `lead` frames of silence, for an
    // output that takes each sound whole and fades it out itself: a fade under way is dropped.
    // `first` becomes the frame of the time line that out[0] is. True when a sound was handed
    // out (it has ended then); else `out` is empty.
    bool take(std::vector<float>& out, std::size_t lead, std::uint64_t& first);

    // The number of the latest start() or cutOff(), counted from 1.
    std::uint64_t playing() const { return playing_; }
    // The number of the latest start() whose sound has been handed out to its end (0: none),
    // and the frame of the time line after its last one.
    std::uint64_t finished() const { return finished_; }
    std::uint64_t finishedAt() const { return finishedAt_; }
    // Frames handed out so far.
    std::uint64_t handed() const { return handed_; }

private:
    struct Voice {
        const std::vector<float>* samples = nullptr;
        std::size_t at = 0;  // next sample (not frame) to hand out
    };
    // The sound playing has been handed out to its end, `end` being the frame after its last.
    void handedOut(std::uint64_t end);

    std::size_t channels_;
    std::size_t fadeFrames_;
    Voice current_;
    Voice fading_;
    std::size_t fadeLeft_ = 0;  // frames of `fading_` still to hand out
    std::uint64_t playing_ = 0;
    std::uint64_t finished_ = 0;
    std::uint64_t finishedAt_ = 0;
    std::uint64_t handed_ = 0;
};

}  // namespace quorvex::sound
