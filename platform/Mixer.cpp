/*
 * Works on up to two voices: the sound playing and the fading rest of the one before. start() goes
 * through cutOff(), which moves the first into the second's place; mix() then adds both into the
 * buffer, while take() copies out only the first. Both move `handed_` on and record a sound's end
 * through handedOut().
 */
#include "platform/Mixer.h"

#include <algorithm>

namespace quorvex::sound {

Mixer::Mixer(int rate, int channels)
    : channels_(std::size_t(channels)), fadeFrames_(sound::fadeFrames(rate))
{
}

void Mixer::cutOff()
{
    // With no sound playing, a fade under way runs on.
    if (current_.samples && current_.at < current_.samples->size()) {
        fading_ = current_;
        fadeLeft_ = fadeFrames_;
    }
    current_ = {};
    // Counts even when nothing played, so an empty sound's number never reaches `finished_`.
    ++playing_;
}

void Mixer::start(const std::vector<float>& samples)
{
    cutOff();
    if (!samples.empty())
        current_ = {&samples, 0};
}

void Mixer::handedOut(std::uint64_t end)
{
    finished_ = playing_;
    finishedAt_ = end;
    current_ = {};
}

Mixer::Mixed Mixer::mix(float* out, std::size_t frames, std::size_t lead)
{
    std::fill(out, out + frames * channels_, 0.0f);
    Mixed mixed;
    lead = std::min(lead, frames);
    float* o = out + lead * channels_;
    const std::size_t samples = (frames - lead) * channels_;
    if (fading_.samples) {
        const std::vector<float>& s = *fading_.samples;
        for (std::size_t i = 0; i < samples && fading_.at < s.size() && fadeLeft_ > 0;
             i += channels_) {
            // With 4 fade frames the gains are 4/5, 3/5, 2/5 and 1/5.
            const float gain = fadeGain(fadeLeft_, fadeFrames_);
            for (std::size_t c = 0; c < channels_; ++c)
                o[i + c] += s[fading_.at++] * gain;
            --fadeLeft_;
        }
        if (fading_.at >= s.size() || fadeLeft_ == 0)
            fading_ = {};
        mixed.sound = true;
    }
    if (current_.samples) {
        const std::vector<float>& s = *current_.samples;
        const std::size_t n = std::min(samples, s.size() - current_.at);
        for (std::size_t i = 0; i < n; ++i)
            o[i] += s[current_.at + i];
        current_.at += n;
        if (current_.at >= s.size()) {
            // `handed_` still counts this buffer's first frame: 1000, a lead of 10 and 200 stereo
            // samples give 1110.
            handedOut(handed_ + lead + n / channels_);
            mixed.ended = true;
        }
        mixed.sound = true;
    }
    handed_ += frames;
    return mixed;
}

bool Mixer::take(std::vector<float>& out, std::size_t lead, std::uint64_t& first)
{
    out.clear();
    fading_ = {};
    first = handed_;
    if (!current_.samples)
        return false;
    const std::vector<float>& s = *current_.samples;
    out.assign(lead * channels_, 0.0f);
    out.insert(out.end(), s.begin() + std::ptrdiff_t(current_.at), s.end());
    // Includes the lead, and must precede handedOut(), which takes the end from it.
    handed_ += out.size() / channels_;
    handedOut(handed_);
    return true;
}

}  // namespace quorvex::sound
