#pragma once

#include <QByteArray>

#include <vector>

namespace quorvex::wave {

// The samples of a PCM WAV file, as floats in -1..1, interleaved.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    double seconds() const { return rate > 0 ? double(frames()) / rate : 0.0; }
};

// Reads a RIFF/WAVE file of integer PCM (8, 16, 24 or 32 bits, 1 to 8 channels). A file of
// another kind, or a damaged one, gives an empty Pcm (rate 0). A data chunk that claims more
// than the file holds is read as far as it goes.
Pcm read(const QByteArray& file);

// `pcm` at `rate` with `channels` channels: a mono sound goes to every channel, more channels
// are mixed down to mono first. The rate is changed by band-limited (windowed-sinc)
// interpolation; a whole factor, as from 11025 or 22050 Hz to 44100 Hz, keeps every source
// sample and fills in between.
std::vector<float> convert(const Pcm& pcm, int rate, int channels);

}  // namespace quorvex::wave
