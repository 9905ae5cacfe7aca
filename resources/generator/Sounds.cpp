/*
 * Synthesizes short mono sounds as vectors of doubles. Each maker takes a sample count and a rate,
 * starts from a zeroed buffer, fills it by direct synthesis, by added notes and noise bursts or by
 * both, and hands it to finish, which fades the ends and sets the peak. The table in sounds()
 * pairs each maker with a name, rate and length, and render turns that length into the sample
 * count. Because finish rescales the result, the levels inside one sound matter only relative to
 * each other.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace resgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Partial {
    double ratio;  // of the note's frequency
    double level;
    double decay;  // per second, exponential
};

// Adds a note from `start` seconds on, with a short attack and exponential decay per partial.
void note(std::vector<double>& out, int rate, double start, double frequency,
          const std::vector<Partial>& partials, double level, double attack = 0.004,
          double length = 10.0)
{
    const int first = int(start * rate);
    for (int i = std::max(first, 0); i < int(out.size()); ++i) {
        const double t = double(i - first) / rate;
        // The default length of 10 s exceeds every sound in the table, so notes without their own
        // length ring until the buffer ends.
        if (t > length)
            break;
        const double rise = t < attack ? std::sin(t / attack * kPi / 2) : 1.0;
        // A linear ramp over the last 20 ms brings a note cut off by `length` to zero without a
        // click; 10 ms before its end the factor is 0.5.
        const double release = t > length - 0.02 ? (length - t) / 0.02 : 1.0;
        double v = 0;
        for (const Partial& p : partials) {
            // A partial at or above half the sample rate would alias to a wrong pitch, so it is
            // dropped. At 11025 Hz the limit is 5512.5 Hz; the fanfare's highest partial, 783.99 *
            // 6 = 4703.94 Hz, still sounds.
            if (frequency * p.ratio >= rate / 2.0)
                continue;
            v += p.level * std::exp(-p.decay * t) * std::sin(2 * kPi * frequency * p.ratio * t);
        }
        out[size_t(i)] += v * rise * release * level;
    }
}

// A noise burst through a one-pole low-pass filter; `seed` keeps it the same each run.
void noise(std::vector<double>& out, int rate, double start, double decay, double level,
           double cutoff, std::uint32_t seed)
{
    // The filter's step per sample, between 0 and 1: at 11025 Hz a cutoff of 2500 gives about
    // 0.76, one of 600 about 0.29 and so a duller noise.
    const double a = 1.0 - std::exp(-2 * kPi * cutoff / rate);
    double y = 0;
    std::uint32_t state = seed;
    const int first = int(start * rate);
    for (int i = std::max(first, 0); i < int(out.size()); ++i) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits of the state, divided by 2^23, span 0 to just under 2, so the result
        // lies in -1..1. The low bits of such a generator repeat quickly and are left out.
        const double white = double(state >> 8) / double(1u << 23) - 1.0;
        y += a * (white - y);
        const double t = double(i - first) / rate;
        out[size_t(i)] += y * level * std::exp(-decay * t);
    }
}

// Raised-cosine fades at both ends so the sound starts and ends at rest, then the peak set to
// `peak`.
std::vector<double> finish(std::vector<double> s, int rate, double fadeIn, double fadeOut,
                           double peak = 0.72)
{
    // At least one sample each, or a very short fade would divide by zero below.
    const int in = std::max(1, int(fadeIn * rate)), outLen = std::max(1, int(fadeOut * rate));
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < in)
            g *= 0.5 - 0.5 * std::cos(kPi * i / in);
        if (i >= n - outLen)
            g *= 0.5 - 0.5 * std::cos(kPi * (n - 1 - i) / outLen);
        s[size_t(i)] *= g;
    }
    double top = 0;
    for (double v : s)
        top = std::max(top, std::abs(v));
    // A silent buffer stays silent instead of being divided by zero.
    if (top > 0)
        for (double& v : s)
            v *= peak / top;
    return s;
}

const std::vector<Partial> kMallet{{1, 1.0, 7}, {2, 0.35, 14}, {3, 0.12, 22}, {4.2, 0.05, 40}};
const std::vector<Partial> kBrass{{1, 1.0, 0.8}, {2, 0.7, 1.0},  {3, 0.45, 1.4},
                                  {4, 0.3, 1.8}, {5, 0.18, 2.2}, {6, 0.1, 2.8}};
const std::vector<Partial> kBell{{0.5, 0.5, 2.2}, {1, 1.0, 3.0},    {1.19, 0.45, 3.6},
                                 {1.5, 0.3, 4.5}, {2.0, 0.35, 5.5}, {2.74, 0.15, 8}};

std::vector<double> startJingle(int n, int rate)
{
    std::vector<double> s(size_t(n), 0.0);
    const double notes[] = {523.25, 659.26, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i)
        note(s, rate, i * 0.095, notes[i], kMallet, i == 3 ? 1.0 : 0.8);
    return finish(s, rate, 0.003, 0.06);
}

std::vector<double> tick(int n, int rate)
{
    std::vector<double> s(size_t(n), 0.0);
    note(s, rate, 0.0, 2100, {{1, 1.0, 110}, {1.8, 0.4, 160}}, 1.0, 0.0015);
    noise(s, rate, 0.0, 220, 0.5, 2500, 7);
    return finish(s, rate, 0.001, 0.012);
}

std::vector<double> stoneLanding(int n, int rate)
{
    std::vector<double> s(size_t(n), 0.0);
    // A light scrape while the peg slides, then the click of it landing.
    noise(s, rate, 0.0, 18, 0.12, 1800, 11);
    note(s, rate, 0.02, 880, {{1, 1.0, 45}, {1.93, 0.6, 60}, {3.1, 0.25, 90}}, 0.9, 0.001);
    note(s, rate, 0.02, 190, {{1, 1.0, 35}}, 0.6, 0.002);
    noise(s, rate, 0.02, 70, 0.6, 3500, 12);
    return finish(s, rate, 0.003, 0.04);
}

std::vector<double> blub(int n, int rate)
{
    std::vector<double> s(size_t(n), 0.0);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n;
        const double f = 320 * std::pow(1100.0 / 320.0, t);  // the bubble's pitch rises
        // The phase is summed step by step because the frequency changes; multiplying the current
        // frequency by the time would bend the pitch wrongly. `t` here is the fraction of the
        // whole sound, so the sweep fits any length.
        phase += 2 * kPi * f / rate;
        s[size_t(i)] = std::sin(phase) * std::sin(kPi * t) * (1.0 - 0.4 * t);
    }
    return finish(s, rate, 0.002, 0.008);
}

std::vector<double> lidThud(int n, int rate)
{
    std::vector<double> s(size_t(n), 0.0);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double f = 55 + 45 * std::exp(-t * 25);
        phase += 2 * kPi * f / rate;
        s[size_t(i)] = std::sin(phase) * std::exp(-t * 16);
    }
    // The loop above assigns its samples, so these added layers must come after it.
    note(s, rate, 0.0, 150, {{1, 1.0, 40}, {2.3, 0.4, 60}}, 0.4, 0.002);
    noise(s, rate, 0.0, 45, 0.7, 600, 21);
    return finish(s, rate, 0.002, 0.05);
}

std::vector<double> fanfare(int n, int rate)
{
    std::vector<double> s(size_t(n), 0.0);
    // Three short calls and a held chord.
    note(s, rate, 0.00, 392.00, kBrass, 0.7, 0.015, 0.12);
    note(s, rate, 0.14, 523.25, kBrass, 0.7, 0.015, 0.12);
    note(s, rate, 0.28, 659.26, kBrass, 0.7, 0.015, 0.12);
    note(s, rate, 0.42, 783.99, kBrass, 0.9, 0.02, 0.86);
    note(s, rate, 0.42, 523.25, kBrass, 0.45, 0.03, 0.86);
    note(s, rate, 0.42, 659.26, kBrass, 0.45, 0.03, 0.86);
    // The held chord swells a little and dies away before the end.
    const int from = int(0.42 * rate);
    // Only the chord is shaped: the last short call ends at 0.28 + 0.12 = 0.40 s, before `from`.
    for (int i = from; i < n; ++i) {
        const double t = double(i - from) / rate;
        s[size_t(i)] *=
            (1.0 + 0.2 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t * 3)) * std::exp(-t * 1.2);
    }
    return finish(s, rate, 0.004, 0.25);
}

std::vector<double> bells(int n, int rate)
{
    std::vector<double> s(size_t(n), 0.0);
    // Three strikes falling in pitch.
    note(s, rate, 0.00, 659.26, kBell, 0.8, 0.002);
    note(s, rate, 0.20, 587.33, kBell, 0.8, 0.002);
    note(s, rate, 0.40, 493.88, kBell, 1.0, 0.002);
    return finish(s, rate, 0.002, 0.15);
}

}  // namespace

const std::vector<Sound>& sounds()
{
    static const std::vector<Sound> all{
        {"beg", 11025, 619, startJingle},  {"tst", 11025, 52, tick},
        {"stn", 22050, 171, stoneLanding}, {"blub", 22050, 57, blub},
        {"no", 11025, 198, lidThud},       {"ende", 11025, 1323, fanfare},
        {"bells", 11025, 743, bells},
    };
    return all;
}

std::vector<double> render(const Sound& s)
{
    // Adding 500 rounds to the nearest sample: 171 ms at 22050 Hz is 3770.55 and gives 3771. The
    // product must fit an int, which at that rate allows about 97 seconds.
    const int samples = (s.milliseconds * s.rate + 500) / 1000;
    return s.make(samples, s.rate);
}

}  // namespace resgen
