/*
 * Decodes RIFF/WAVE files with integer PCM samples into interleaved floats and fits them to
 * another rate and channel count. read() walks the chunks, remembers the format and returns at the
 * first data chunk, so the format has to come before it. convert() then mixes to mono if the
 * channel counts differ, resamples each remaining channel through one shared kernel table, and
 * copies a mono result to all output channels. Input that cannot be used gives an empty result
 * from either function.
 */
#include "platform/Wave.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quorvex::wave {

namespace {

// Callers check that the range lies inside `b`; `bytes` may be at most 4.
std::uint32_t le(const QByteArray& b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}

// One sample of `bits` bits at `p`: 8-bit samples are unsigned, wider ones signed.
float sampleAt(const char* p, int bits)
{
    const auto* u = reinterpret_cast<const std::uint8_t*>(p);
    switch (bits) {
        // 128 is silence: 0 becomes -1, and 255 becomes 127/128.
        case 8: return (float(u[0]) - 128.0f) / 128.0f;
        case 16: return float(std::int16_t(std::uint16_t(u[0] | u[1] << 8))) / 32768.0f;
        case 24: {
            // The three bytes fill the top of a 32-bit word so that their sign bit becomes its
            // sign bit. Dividing by 256 brings the value back down: FF FF FF becomes -256, then
            // -1.
            const std::int32_t v = std::int32_t(std::uint32_t(u[0] << 8 | u[1] << 16 | u[2] << 24));
            return float(v / 256) / 8388608.0f;
        }
        // read() lets only 8, 16, 24 and 32 bits through, so this is the 32-bit case.
        default: {
            const std::int32_t v =
                std::int32_t(std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 |
                             std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24);
            return float(double(v) / 2147483648.0);
        }
    }
}

// The interpolation kernel: sin(pi t)/(pi t) under a Kaiser window reaching zero at
// kZeros, tabulated at kSteps points per unit.
class Kernel {
public:
    static constexpr int kZeros = 8;
    static constexpr int kSteps = 512;

    // The kernel is symmetric, so only t >= 0 is tabulated.
    Kernel()
    {
        constexpr double kBeta = 8.0;
        // Dividing by this makes the window 1 at the centre.
        const double norm = bessel0(kBeta);
        for (int i = 0; i <= kZeros * kSteps; ++i) {
            const double t = double(i) / kSteps;
            const double r = t / kZeros;
            const double window = bessel0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
            // The centre is set directly, as the formula would be 0/0 there.
            const double sinc = i == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
            table_[std::size_t(i)] = float(sinc * window);
        }
        table_.back() = 0.0f;
    }

    // The kernel at `t` (in source samples).
    float at(double t) const
    {
        t = std::fabs(t) * kSteps;
        if (t >= kZeros * kSteps)
            return 0.0f;
        // `t` is below 4096 here, so i + 1 is at most 4096, the last entry computed. The fraction
        // blends the two neighbours: t = 0.001 scales to 0.512, giving entry 0 and f = 0.512.
        const auto i = std::size_t(t);
        const float f = float(t - double(i));
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

private:
    // The modified Bessel function of the first kind, order 0, by its series.
    static double bessel0(double x)
    {
        // Each term follows from the one before by the factor (x / 2k) squared. The largest
        // argument used is 8, for which the terms are negligible long before k = 40.
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 40; ++k) {
            term *= (x / (2 * k)) * (x / (2 * k));
            sum += term;
        }
        return sum;
    }

    std::array<float, kZeros * kSteps + 2> table_{};
};

const Kernel& kernel()
{
    // Built once, at the first resampling. The initialization of a local static is thread-safe,
    // which matters as Speaker converts both on its opening thread and on the caller's.
    static const Kernel k;
    return k;
}

// One channel of `in` (stride `step`) at the new rate.
void resample(const float* in, std::size_t frames, std::size_t step, double ratio, float* out,
              std::size_t outFrames, std::size_t outStep)
{
    const Kernel& k = kernel();
    // Going down, the kernel widens so that nothing above the new Nyquist frequency folds back.
    const double cut = std::min(1.0, ratio);
    // In source samples: 8 to each side going up, 16 when halving the rate.
    const double reach = Kernel::kZeros / cut;
    for (std::size_t n = 0; n < outFrames; ++n) {
        const double t = double(n) / ratio;  // position in the source
        // The range is clamped to the sound, so whatever lies before its start or after its end
        // counts as silence.
        const auto first = std::ptrdiff_t(std::max(0.0, std::ceil(t - reach)));
        const auto last =
            std::min(std::ptrdiff_t(frames) - 1, std::ptrdiff_t(std::floor(t + reach)));
        double sum = 0;
        for (std::ptrdiff_t i = first; i <= last; ++i)
            sum += double(in[std::size_t(i) * step]) * k.at(cut * (t - double(i)));
        // A kernel widened by 1 / cut adds up to about that much more, so scaling by `cut` keeps
        // the loudness.
        out[n * outStep] = float(sum * cut);
    }
}

}  // namespace

Pcm read(const QByteArray& file)
{
    // The length in the RIFF header is not used; the walk goes by the real size of the file.
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return {};
    int channels = 0, rate = 0, bits = 0;
    bool pcm = false;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype size = qsizetype(le(file, at + 4, 4));
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= file.size()) {
            const std::uint32_t tag = le(file, body, 2);
            channels = int(le(file, body + 2, 2));
            rate = int(le(file, body + 4, 4));
            bits = int(le(file, body + 14, 2));
            // 0xFFFE: the extensible form, whose sub-format says what the samples are.
            pcm = tag == 1 || (tag == 0xFFFE && size >= 26 && body + 26 <= file.size() &&
                               le(file, body + 24, 2) == 1);
        } else if (id == "data") {
            // Also reached with no format seen yet, as `pcm` is still false. A rate too large for
            // int turns negative and fails the lower limit. The limits keep `frameBytes` from
            // being zero in the division below.
            if (!pcm || channels < 1 || channels > 8 || rate < 1000 || rate > 384000 ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return {};
            // A data chunk that claims more than the file holds is cut to what is there.
            const qsizetype bytes = std::min(size, file.size() - body);
            const std::size_t frameBytes = std::size_t(bits / 8 * channels);
            // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo make 250 frames.
            const std::size_t frames = std::size_t(bytes) / frameBytes;
            Pcm out{rate, channels, {}};
            out.samples.resize(frames * std::size_t(channels));
            const char* p = file.constData() + body;
            for (std::size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = sampleAt(p + i * std::size_t(bits / 8), bits);
            return out;
        }
        // A length that is negative or wraps the sum as a qsizetype would send the walk backwards.
        if (size < 0 || body + size < body)
            return {};
        // Chunks start at even distances, so an odd length is followed by a padding byte: after 5
        // bytes the walk moves on by 6.
        at = body + size + (size & 1);
    }
    return {};
}

std::vector<float> convert(const Pcm& pcm, int rate, int channels)
{
    if (pcm.rate <= 0 || pcm.channels <= 0 || rate <= 0 || channels <= 0 || pcm.frames() == 0)
        return {};
    const std::size_t frames = pcm.frames();
    const auto from = std::size_t(pcm.channels);
    const auto to = std::size_t(channels);
    // The channels to resample: the source's own where they match, else its mix to mono.
    std::vector<float> mono;
    const float* source = pcm.samples.data();
    std::size_t sourceChannels = from;
    // Six channels to two, for example, go through mono; a mono source needs no mix.
    if (from != to && from > 1) {
        mono.resize(frames);
        for (std::size_t f = 0; f < frames; ++f) {
            float sum = 0;
            for (std::size_t c = 0; c < from; ++c)
                sum += pcm.samples[f * from + c];
            // The average, unlike the sum, cannot exceed the range of the source's samples.
            mono[f] = sum / float(from);
        }
        source = mono.data();
        sourceChannels = 1;
    }
    const double ratio = double(rate) / pcm.rate;
    // Rounded to whole frames: 1000 frames from 44100 to 48000 Hz become 1088.
    const auto outFrames = std::size_t(std::llround(double(frames) * ratio));
    std::vector<float> out(outFrames * to);
    for (std::size_t c = 0; c < sourceChannels; ++c) {
        // The ratio is exactly 1 here, so `outFrames` equals `frames` and a plain copy fills the
        // output.
        if (rate == pcm.rate) {
            for (std::size_t f = 0; f < frames; ++f)
                out[f * to + c] = source[f * sourceChannels + c];
        } else {
            // Both pointers start at channel `c` and advance by whole frames, leaving the other
            // channels alone.
            resample(source + c, frames, sourceChannels, ratio, out.data() + c, outFrames, to);
        }
    }
    // A mono source (or its mix) plays on every channel.
    if (sourceChannels == 1) {
        // Channel 0 is already filled; with one output channel the inner loop does nothing.
        for (std::size_t f = 0; f < outFrames; ++f)
            for (std::size_t c = 1; c < to; ++c)
                out[f * to + c] = out[f * to];
    }
    return out;
}

}  // namespace quorvex::wave
