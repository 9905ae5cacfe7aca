#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace soundtest {

using Clock = std::chrono::steady_clock;

// A stretch of recorded sound, mono, in full-scale units (-1 .. 1).
struct Take {
    static constexpr int kRate = 44100;
    Clock::time_point start;  // when the first sample was played
    std::vector<float> samples;

    Clock::time_point timeOf(std::size_t index) const;
    // The index of the sample played at `t`, clamped to the take.
    std::size_t indexAt(Clock::time_point t) const;
};

// Records a PulseAudio source (the monitor of the sink under test) with `parec` for as long
// as it lives, and places every sample on the steady clock.
//
// The placing: a block of samples read at time A, ending with sample number n, was played
// no later than A; sample q no later than A - (n - q) / rate, as the source delivers in real
// time. The smallest of these bounds over all blocks read is the tightest, so a block that
// came late (the reader was not scheduled) does not shift the time line.
class Recorder {
public:
    explicit Recorder(const std::string& source);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Whether samples arrive; waits up to `timeout` for the first ones.
    bool running(Clock::duration timeout);
    // The samples played between `from` and `to`; waits until the recording has reached `to`
    // (at most `to` plus one second).
    Take take(Clock::time_point from, Clock::time_point to);

private:
    void read();

    int fd_ = -1;
    int pid_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    bool haveOrigin_ = false;
    Clock::time_point origin_;  // when sample 0 was played, at the latest
};

}  // namespace soundtest
