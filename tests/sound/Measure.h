#pragma once

#include "Recorder.h"

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace soundtest {

// A sound as stored in the program: its length and its energy (the sum of its squared
// samples over its sample rate, in full-scale units times seconds), read from the WAVE file;
// `onset`: where it first gets louder than loud()'s level.
struct Original {
    double seconds = 0;
    double energy = 0;
    double onset = 0;
};
Original original(const std::string& name);

// The energy of samples [first, last) of a take, in the same units.
double energy(const Take& take, std::size_t first, std::size_t last);
inline double energy(const Take& take)
{
    return energy(take, 0, take.samples.size());
}

// Where a take is louder than `level` (full scale 1): from the first such sample to the last.
struct Span {
    bool sound = false;
    std::size_t first = 0;
    std::size_t last = 0;
    double seconds() const { return sound ? double(last + 1 - first) / Take::kRate : 0.0; }
};
constexpr float kLoud = 0.01f;
Span loud(const Take& take, float level = kLoud);

// This program's playback streams on the sound server (as `pactl` lists them): how many run,
// and how many are corked.
struct Streams {
    std::size_t running = 0;
    std::size_t corked = 0;
    bool operator==(const Streams&) const = default;
};
Streams streams();
// What streams() gives once the program's streams are those of an idle player (one corked
// stream, kept for the next sound), or once `within` has passed.
Streams streamsOnceIdle(Clock::duration within);
inline std::ostream& operator<<(std::ostream& out, const Streams& s)
{
    return out << s.running << " running, " << s.corked << " corked";
}

// What the player says of its sound (its log category quorvex.sound, every line of it) while
// this lives, as it says it.
class SoundLog {
public:
    SoundLog();
    ~SoundLog();
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;
    const QByteArray& said() const;
};

inline double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}
inline Clock::duration lasting(double seconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace soundtest
