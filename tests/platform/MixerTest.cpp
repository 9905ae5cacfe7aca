// The sound player's mixer, without a device: sounds in, frames out.

#include "platform/Mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using quorvex::sound::Mixer;

namespace {

using Frames = std::vector<float>;

// What the mixer is told, in order: start sound `sound`, cut off, mix `frames` frames after
// `lead` frames of silence, or take the rest of the sound after `lead` frames.
struct Step {
    enum Kind { Start, CutOff, Mix, Take } kind;
    std::size_t sound = 0;
    std::size_t frames = 0;
    std::size_t lead = 0;
};
Step start(std::size_t sound)
{
    return {Step::Start, sound};
}
Step cutOff()
{
    return {Step::CutOff};
}
Step mix(std::size_t frames, std::size_t lead = 0)
{
    return {Step::Mix, 0, frames, lead};
}
Step take(std::size_t lead)
{
    return {Step::Take, 0, 0, lead};
}

// What came out of one mix or take, and the mixer's counts after it.
struct Out {
    Frames frames;
    bool sound = false;  // mix: a sound in it; take: a sound handed out
    bool ended = false;
    std::uint64_t first = 0;  // take: the frame of the time line of frames[0]
    std::uint64_t playing = 0, finished = 0, finishedAt = 0, handed = 0;
    bool busy = false;
};

// Runs `steps` on a mixer of `rate` and `channels`; one Out for each mix or take. The output
// buffer starts out full of a value no step writes, so that a frame left unwritten shows.
std::vector<Out> run(int rate, int channels, const std::vector<Frames>& sounds,
                     const std::vector<Step>& steps)
{
    Mixer m(rate, channels);
    std::vector<Out> outs;
    for (const Step& s : steps) {
        Out o;
        switch (s.kind) {
            case Step::Start: m.start(sounds.at(s.sound)); continue;
            case Step::CutOff: m.cutOff(); continue;
            case Step::Mix: {
                o.frames.assign(s.frames * std::size_t(channels), 7.0f);
                const Mixer::Mixed mixed = m.mix(o.frames.data(), s.frames, s.lead);
                o.sound = mixed.sound;
                o.ended = mixed.ended;
                break;
            }
            case Step::Take:
                o.frames = {7.0f};
                o.first = 99;
                o.sound = o.ended = m.take(o.frames, s.lead, o.first);
                break;
        }
        o.playing = m.playing();
        o.finished = m.finished();
        o.finishedAt = m.finishedAt();
        o.handed = m.handed();
        o.busy = m.busy();
        outs.push_back(o);
    }
    return outs;
}

// At 1000 frames a second the fade is 4 frames long, with the gains 4/5, 3/5, 2/5 and 1/5.
constexpr int kSmallRate = 1000;
const Frames kOnes(10, 1.0f);                          // 10 frames of full scale
const Frames kShort = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};  // 5 frames
const Frames kQuarter = {0.25f, 0.25f, 0.25f};         // 3 frames

// ---- one sound at a time: its frames, its end, the silence around it ----

struct MonoCase {
    const char* label;
    std::vector<Step> steps;
    std::vector<Frames> frames;  // of each mix or take, in order
};

class Mono : public ::testing::TestWithParam<MonoCase> {};

TEST_P(Mono, HandsOutTheseFrames)
{
    const MonoCase& c = GetParam();
    const std::vector<Out> outs = run(kSmallRate, 1, {kOnes, kShort, kQuarter, {}}, c.steps);
    ASSERT_EQ(outs.size(), c.frames.size());
    for (std::size_t i = 0; i < outs.size(); ++i)
        EXPECT_EQ(outs[i].frames, c.frames[i]) << "output " << i;
}

const float f = 0.8f, g = 0.6f, h = 0.4f, k = 0.2f;  // the fade's gains
INSTANTIATE_TEST_SUITE_P(
    Cases, Mono,
    ::testing::Values(
        MonoCase{"silence_when_nothing_plays", {mix(4), mix(2, 1)}, {{0, 0, 0, 0}, {0, 0}}},
        MonoCase{"single_sound_after_its_lead",
                 {start(1), mix(8, 2), mix(3)},
                 {{0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0}, {0, 0, 0}}},
        MonoCase{"lead_longer_than_the_buffer",
                 {start(1), mix(2, 5), mix(5)},
                 {{0, 0}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}}},
        MonoCase{"sound_longer_than_a_buffer",
                 {start(1), mix(2, 1), mix(2), mix(2), mix(2)},
                 {{0, 0.1f}, {0.2f, 0.3f}, {0.4f, 0.5f}, {0, 0}}},
        // The sound cut off fades out under the next one's first frames, then is gone.
        MonoCase{"cut_off_by_the_next",
                 {start(0), mix(3), start(2), mix(8)},
                 {{1, 1, 1}, {f + 0.25f, g + 0.25f, h + 0.25f, k, 0, 0, 0, 0}}},
        MonoCase{"stopped", {start(0), mix(3), cutOff(), mix(6)}, {{1, 1, 1}, {f, g, h, k, 0, 0}}},
        // The fade goes on in the next buffer, after that one's lead.
        MonoCase{"fade_across_buffers",
                 {start(0), mix(2), cutOff(), mix(2), mix(4, 1)},
                 {{1, 1}, {f, g}, {0, h, k, 0}}},
        // A sound cut off two frames before its end fades over those two alone.
        MonoCase{"fade_cut_short_by_the_sound_end",
                 {start(1), mix(3), cutOff(), mix(4)},
                 {{0.1f, 0.2f, 0.3f}, {0.4f * f, 0.5f * g, 0, 0}}},
        // A sound that has been handed out to its end has nothing left to fade.
        MonoCase{"cut_after_its_end",
                 {start(1), mix(5), cutOff(), mix(3)},
                 {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {0, 0, 0}}},
        // A third sound during a fade ends the fade at once and fades the second.
        MonoCase{"cut_during_a_fade",
                 {start(0), mix(2), start(1), mix(2), start(2), mix(5)},
                 {{1, 1},
                  {f + 0.1f, g + 0.2f},
                  {0.3f * f + 0.25f, 0.4f * g + 0.25f, 0.5f * h + 0.25f, 0, 0}}},
        // An output that takes the sound whole gets its rest after the lead; a fade under way
        // is the output's own to make.
        MonoCase{
            "take_the_rest",
            {start(1), mix(2), take(2), mix(2), start(0), mix(1), start(2), take(0), mix(2)},
            {{0.1f, 0.2f}, {0, 0, 0.3f, 0.4f, 0.5f}, {0, 0}, {1}, {0.25f, 0.25f, 0.25f}, {0, 0}}},
        MonoCase{"take_with_nothing_playing",
                 {take(3), start(0), mix(1), cutOff(), take(3)},
                 {{}, {1}, {}}},
        MonoCase{"empty_sound_only_cuts_off",
                 {start(0), mix(1), start(3), mix(5)},
                 {{1}, {f, g, h, k, 0}}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- what the player waits on: the time line and which sound finished ----

// Every start() and cutOff() gets the next number; a sound finishes once it has been handed
// out to its end, at the frame after its last one on the time line of frames handed out
// (leads and silence included). A sound cut off never finishes.
TEST(MixerTimeLine, TellsWhichSoundEndedWhere)
{
    const std::vector<Out> outs =
        run(kSmallRate, 1, {kOnes, kShort},
            {mix(6), start(1), mix(4, 2), mix(4), start(0), mix(3), cutOff(), mix(6), start(1),
             take(2), mix(2), start(1), mix(8, 2)});
    struct Count {
        bool sound, ended;
        std::uint64_t playing, finished, finishedAt, handed;
        bool busy;
    };
    const std::vector<Count> want = {
        {false, false, 0, 0, 0, 6, false},   // silence: only the time line moves
        {true, false, 1, 0, 0, 10, true},    // 2 of lead, 2 of the sound's 5
        {true, true, 1, 1, 13, 14, false},   // ends at frame 13, within the buffer
        {true, false, 2, 1, 13, 17, true},   // the next sound plays
        {true, false, 3, 1, 13, 23, false},  // cut off: the fade, no end
        {true, true, 4, 4, 30, 30, false},   // taken whole after 2 of lead: 23 + 2 + 5
        {false, false, 4, 4, 30, 32, false},
        {true, true, 5, 5, 39, 40, false},  // lead and sound in one buffer: 32 + 2 + 5
    };
    ASSERT_EQ(outs.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Out& o = outs[i];
        const Count& w = want[i];
        EXPECT_EQ(o.sound, w.sound) << "output " << i;
        EXPECT_EQ(o.ended, w.ended) << "output " << i;
        EXPECT_EQ(o.playing, w.playing) << "output " << i;
        EXPECT_EQ(o.finished, w.finished) << "output " << i;
        EXPECT_EQ(o.finishedAt, w.finishedAt) << "output " << i;
        EXPECT_EQ(o.handed, w.handed) << "output " << i;
        EXPECT_EQ(o.busy, w.busy) << "output " << i;
    }
    EXPECT_EQ(outs[5].first, 23u) << "the take's first frame on the time line";
}

// ---- the formats the devices give ----

// Stereo: a frame is a sample for each channel, the lead and the time line count frames, and
// the fade gives both samples of a frame the same gain.
TEST(MixerFormat, StereoCountsFrames)
{
    const Frames left1right2 = {0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f};
    const Frames next = {0.25f, 0.125f};
    const std::vector<Out> outs =
        run(kSmallRate, 2, {left1right2, next}, {start(0), mix(3, 1), start(1), mix(5)});
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[0].frames, (Frames{0, 0, 0.5f, -0.5f, 0.5f, -0.5f}));
    EXPECT_EQ(outs[1].frames, (Frames{0.5f * f + 0.25f, -0.5f * f + 0.125f, 0.5f * g, -0.5f * g, 0,
                                      0, 0, 0, 0, 0}));
    EXPECT_EQ(outs[1].finishedAt, 4u);
    EXPECT_EQ(outs[1].handed, 8u);
}

// At the rates the devices play (PulseAudio's 44100 Hz, SDL's device's own), in mono and
// stereo, a sound cut off fades out over 4 ms: its gains fall by 1/(frames + 1) a frame, from
// frames/(frames + 1) to 1/(frames + 1), and then it is silent.
struct RateCase {
    int rate;
    int channels;
    std::size_t fade;
};

class MixerRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(MixerRate, FadesOverFourMilliseconds)
{
    const RateCase& c = GetParam();
    const Frames loud(std::size_t(c.rate) * std::size_t(c.channels), 1.0f);  // one second
    const std::vector<Out> outs =
        run(c.rate, c.channels, {loud}, {start(0), mix(1), cutOff(), mix(512)});
    const Frames& fade = outs.at(1).frames;
    const auto ch = std::size_t(c.channels);
    for (std::size_t i = 0; i < 512; ++i) {
        const float want = i < c.fade ? float(c.fade - i) / float(c.fade + 1) : 0.0f;
        for (std::size_t j = 0; j < ch; ++j)
            ASSERT_EQ(fade[i * ch + j], want) << "frame " << i << ", channel " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, MixerRate,
                         ::testing::Values(RateCase{44100, 1, 176}, RateCase{48000, 2, 192},
                                           RateCase{22050, 1, 88}, RateCase{11025, 2, 44},
                                           RateCase{100, 1, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "_" +
                                    std::to_string(info.param.channels);
                         });

// ---- the same frames as the player before the mixer was its own ----

// A sound of `samples` samples from a fixed random sequence, in -1..1.
Frames noise(std::size_t samples, std::uint32_t seed)
{
    Frames s(samples);
    std::uint32_t x = seed;
    for (float& v : s) {
        x = x * 1103515245u + 12345u;
        v = float(int((x >> 8) & 0xffff) - 32768) / 32768.0f;
    }
    return s;
}

std::vector<Step> repeat(Step s, int n)
{
    return std::vector<Step>(std::size_t(n), s);
}
std::vector<Step> join(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// FNV-1a over the bits of every frame, flag and count that came out.
std::uint64_t digest(const std::vector<Out>& outs)
{
    std::uint64_t d = 1469598103934665603ull;
    const auto add = [&](const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            d ^= static_cast<const unsigned char*>(p)[i];
            d *= 1099511628211ull;
        }
    };
    const auto number = [&](std::uint64_t v) { add(&v, sizeof v); };
    for (const Out& o : outs) {
        for (float x : o.frames) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            add(&bits, sizeof bits);
        }
        number(o.frames.size());
        number(o.sound);
        number(o.ended);
        number(o.first);
        number(o.playing);
        number(o.finished);
        number(o.finishedAt);
        number(o.handed);
        number(o.busy);
    }
    return d;
}

struct RecordedCase {
    const char* label;
    int rate;
    int channels;
    std::vector<Frames> sounds;
    std::vector<Step> steps;
    std::uint64_t digest;  // of what the player's own mixing gave, before the mixer was a class
};

class Recorded : public ::testing::TestWithParam<RecordedCase> {};

// Sounds of the program's lengths, in the buffers the outputs ask for, each cut off by the
// next or by stop() now and then: every sample bit for bit as the player mixed them before.
TEST_P(Recorded, SameBitsAsBefore)
{
    const RecordedCase& c = GetParam();
    EXPECT_EQ(digest(run(c.rate, c.channels, c.sounds, c.steps)), c.digest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Recorded,
    ::testing::Values(RecordedCase{"pulse_rate_mono",
                                   44100,
                                   1,
                                   {noise(2293, 1), noise(2513, 2)},
                                   join({{start(0), mix(512, 220)},
                                         repeat(mix(512), 2),
                                         {start(1)},
                                         repeat(mix(512), 8),
                                         {start(1), mix(300), cutOff()},
                                         repeat(mix(512), 3)}),
                                   0xb4638151850239d6ull},
                      RecordedCase{"sdl_48000_stereo",
                                   48000,
                                   2,
                                   {noise(2 * 62400, 3), noise(2 * 9000, 4)},
                                   join({{start(0), mix(480, 240)},
                                         repeat(mix(480), 10),
                                         {cutOff()},
                                         repeat(mix(480), 3),
                                         {start(1), mix(480, 240)},
                                         repeat(mix(480), 40)}),
                                   0xd11986f712d738caull},
                      RecordedCase{"taken_whole",
                                   44100,
                                   1,
                                   {noise(2293, 5), noise(2513, 6), noise(9000, 7)},
                                   {start(0), take(220), start(1), mix(512), take(220), cutOff(),
                                    take(220), start(2), mix(100), cutOff(), mix(512), take(220)},
                                   0xad872a723f289cb7ull},
                      RecordedCase{"sdl_22050_mono",
                                   22050,
                                   1,
                                   {noise(3000, 8), noise(700, 9), noise(1000, 10)},
                                   join({{start(0)},
                                         repeat(mix(256), 6),
                                         {start(1)},
                                         repeat(mix(256), 3),
                                         {start(2)},
                                         repeat(mix(256), 2),
                                         {cutOff()},
                                         repeat(mix(256), 2)}),
                                   0xb96d89ba29887324ull}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
