// Reading WAV files and converting their samples to the device's format.

#include "platform/Resources.h"
#include "platform/Wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using quorvex::wave::Pcm;

namespace {

QByteArray le(std::uint32_t v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
    return out;
}

QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray out = QByteArray(id, 4) + le(std::uint32_t(body.size()), 4) + body;
    if (body.size() & 1)
        out.append('\0');
    return out;
}

QByteArray fmt(int tag, int channels, int rate, int bits)
{
    const int block = channels * bits / 8;
    return chunk("fmt ", le(std::uint32_t(tag), 2) + le(std::uint32_t(channels), 2) +
                             le(std::uint32_t(rate), 4) + le(std::uint32_t(rate * block), 4) +
                             le(std::uint32_t(block), 2) + le(std::uint32_t(bits), 2));
}

QByteArray riff(const QByteArray& chunks)
{
    return "RIFF" + le(std::uint32_t(chunks.size() + 4), 4) + "WAVE" + chunks;
}

struct ReadCase {
    const char* label;
    QByteArray file;
    int rate;  // 0: not readable
    int channels;
    std::size_t frames;
    float first;  // the first sample
};

class Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Read, GivesTheSamples)
{
    const ReadCase& c = GetParam();
    const Pcm pcm = quorvex::wave::read(c.file);
    EXPECT_EQ(pcm.rate, c.rate);
    if (c.rate == 0) {
        EXPECT_TRUE(pcm.samples.empty());
        return;
    }
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.frames(), c.frames);
    ASSERT_FALSE(pcm.samples.empty());
    EXPECT_FLOAT_EQ(pcm.samples[0], c.first);
}

const QByteArray k16 = le(0x4000, 2) + le(0xC000, 2) + le(0x7FFF, 2);  // 0.5, -0.5, ~1

INSTANTIATE_TEST_SUITE_P(
    Files, Read,
    ::testing::Values(
        ReadCase{"pcm16_mono", riff(fmt(1, 1, 11025, 16) + chunk("data", k16)), 11025, 1, 3, 0.5f},
        ReadCase{"pcm8_unsigned", riff(fmt(1, 1, 22050, 8) + chunk("data", "\xC0\x40\x80")), 22050,
                 1, 3, 0.5f},
        ReadCase{"stereo", riff(fmt(1, 2, 44100, 16) + chunk("data", k16 + le(0, 2))), 44100, 2, 2,
                 0.5f},
        // A chunk of another kind (odd-sized, so padded) before the samples is passed over.
        ReadCase{"other_chunk_first",
                 riff(fmt(1, 1, 11025, 16) + chunk("LIST", "abc") + chunk("data", k16)), 11025, 1,
                 3, 0.5f},
        // A data chunk claiming more than the file holds: as far as it goes.
        ReadCase{"truncated",
                 riff(fmt(1, 1, 11025, 16) + "data" + le(1000, 4) + k16 + QByteArray(1, '\x01')),
                 11025, 1, 3, 0.5f},
        ReadCase{"compressed", riff(fmt(2, 1, 11025, 4) + chunk("data", k16)), 0, 0, 0, 0},
        ReadCase{"no_format", riff(chunk("data", k16)), 0, 0, 0, 0},
        ReadCase{"not_a_wave", QByteArray("RIFF\x10\0\0\0AVI LIST", 16), 0, 0, 0, 0},
        ReadCase{"huge_chunk_size", riff(fmt(1, 1, 11025, 16) + "LIST" + le(0xFFFFFFF0u, 4)), 0, 0,
                 0, 0},
        ReadCase{"empty", QByteArray(), 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// A tone of `hz` at `rate`.
Pcm tone(double hz, int rate, double seconds)
{
    Pcm p{rate, 1, {}};
    for (int i = 0; i < int(seconds * rate); ++i)
        p.samples.push_back(float(0.5 * std::sin(2 * M_PI * hz * i / rate)));
    return p;
}

// How strongly `s` (at `rate`) holds a tone of `hz`, away from its ends: its amplitude.
double amplitude(const std::vector<float>& s, std::size_t step, int rate, double hz)
{
    const std::size_t frames = s.size() / step;
    const std::size_t from = frames / 4, to = 3 * frames / 4;
    double re = 0, im = 0;
    for (std::size_t i = from; i < to; ++i) {
        re += s[i * step] * std::cos(2 * M_PI * hz * double(i) / rate);
        im += s[i * step] * std::sin(2 * M_PI * hz * double(i) / rate);
    }
    return 2 * std::hypot(re, im) / double(to - from);
}

// By a whole factor every source sample stays where it was, the tone keeps its strength, and
// the source's spectrum is not mirrored above its old Nyquist frequency.
TEST(Convert, WholeFactorKeepsSamplesAndTone)
{
    for (const int rate : {11025, 22050}) {
        const Pcm source = tone(2000, rate, 0.2);
        const std::vector<float> out = quorvex::wave::convert(source, 44100, 1);
        const std::size_t factor = std::size_t(44100 / rate);
        ASSERT_EQ(out.size(), source.samples.size() * factor) << rate;
        for (std::size_t i = 0; i < source.samples.size(); ++i)
            ASSERT_NEAR(out[i * factor], source.samples[i], 1e-5) << rate << " at " << i;
        EXPECT_NEAR(amplitude(out, 1, 44100, 2000), 0.5, 0.01) << rate;
        EXPECT_LT(amplitude(out, 1, 44100, rate - 2000), 0.005) << rate;
    }
}

// Another ratio (a device at 48 kHz), and a mono sound on two channels.
TEST(Convert, OtherRateOnTwoChannels)
{
    const Pcm source = tone(1000, 22050, 0.2);
    const std::vector<float> out = quorvex::wave::convert(source, 48000, 2);
    ASSERT_EQ(out.size() / 2, std::size_t(std::llround(source.samples.size() * 48000.0 / 22050)));
    for (std::size_t i = 0; i + 1 < out.size(); i += 2)
        ASSERT_EQ(out[i], out[i + 1]);
    EXPECT_NEAR(amplitude(out, 2, 48000, 1000), 0.5, 0.01);
}

// The embedded sounds all read, at the rates they are stored with.
TEST(Convert, EmbeddedSoundsRead)
{
    for (const char* name : {"beg", "tst", "stn", "blub", "no", "ende", "bells"}) {
        const Pcm pcm = quorvex::wave::read(quorvex::res::wave(QString::fromLatin1(name)));
        EXPECT_TRUE(pcm.rate == 11025 || pcm.rate == 22050) << name;
        EXPECT_GT(pcm.seconds(), 0.04) << name;
    }
}

}  // namespace
