/*
 * Runs parec as a child process and collects its raw samples, together with an estimate of when
 * sample 0 was played. The constructor spawns the child and starts a thread that appends samples
 * and moves the estimate earlier under a mutex; running() and take() poll that state every 10 ms
 * under the same mutex. If parec cannot be spawned no thread starts, so both wait out their time
 * and come back with nothing.
 */
#include "Recorder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

extern char** environ;

namespace soundtest {

namespace {

Clock::duration samplesToDuration(double count)
{
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(count / Take::kRate));
}

}  // namespace

Clock::time_point Take::timeOf(std::size_t index) const
{
    return start + samplesToDuration(double(index));
}

std::size_t Take::indexAt(Clock::time_point t) const
{
    const double s = std::chrono::duration<double>(t - start).count() * kRate;
    // A time past the end gives samples.size(), which serves as an exclusive bound but not as a
    // subscript.
    return std::size_t(std::clamp(s, 0.0, double(samples.size())));
}

Recorder::Recorder(const std::string& source)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps the write end only as its stdout. With the parent's copy closed too, parec's
    // exit ends the reader's blocking read.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addclose(&actions, pipe[1]);
    const std::string device = "--device=" + source;
    const char* argv[] = {
        "parec",        device.c_str(),     "--raw", "--format=s16le", "--channels=1",
        "--rate=44100", "--latency-msec=5", nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, "parec", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return;
    }
    pid_ = pid;
    fd_ = pipe[0];
    reader_ = std::thread([this] { read(); });
}

Recorder::~Recorder()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable())
        reader_.join();  // the pipe has closed with parec
    // Closed after the join, because the reader uses the descriptor until it returns.
    if (fd_ >= 0)
        ::close(fd_);
}

void Recorder::read()
{
    char buffer[4096];
    std::size_t carry = 0;  // a byte of a sample split between two reads
    for (;;) {
        const ssize_t got = ::read(fd_, buffer + carry, sizeof buffer - carry);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        // Taken before the lock, so that waiting for take() does not make the block look later.
        const Clock::time_point now = Clock::now();
        const std::size_t bytes = carry + std::size_t(got);
        std::lock_guard lock(mutex_);
        // Low byte first. It goes through an unsigned type, as sign extension would overwrite the
        // high byte: 0x80 0x01 gives 384, not -128.
        for (std::size_t i = 0; i + 1 < bytes; i += 2)
            samples_.push_back(std::int16_t(std::uint8_t(buffer[i]) | (buffer[i + 1] << 8)));
        // Five bytes give two samples, and the fifth moves to the front for the next read to
        // complete.
        carry = bytes % 2;
        if (carry)
            buffer[0] = buffer[bytes - 1];
        const Clock::time_point origin = now - samplesToDuration(double(samples_.size()));
        if (!haveOrigin_ || origin < origin_)
            origin_ = origin;
        haveOrigin_ = true;
    }
}

bool Recorder::running(Clock::duration timeout)
{
    const Clock::time_point until = Clock::now() + timeout;
    while (Clock::now() < until) {
        {
            std::lock_guard lock(mutex_);
            if (haveOrigin_)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Take Recorder::take(Clock::time_point from, Clock::time_point to)
{
    const Clock::time_point giveUp = to + std::chrono::seconds(1);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            const Clock::time_point now = Clock::now();
            const bool reached =
                haveOrigin_ && origin_ + samplesToDuration(double(samples_.size())) >= to;
            if (reached || (haveOrigin_ && now >= giveUp)) {
                const auto index = [&](Clock::time_point t) {
                    const double s =
                        std::chrono::duration<double>(t - origin_).count() * Take::kRate;
                    return std::size_t(std::clamp(s, 0.0, double(samples_.size())));
                };
                const std::size_t first = index(from);
                // Keeps last - first from wrapping around when `to` lies before `from`.
                const std::size_t last = std::max(first, index(to));
                // Starts at the first sample held, which may be later than `from`.
                Take out{origin_ + samplesToDuration(double(first)), {}};
                out.samples.reserve(last - first);
                for (std::size_t i = first; i < last; ++i)
                    out.samples.push_back(float(samples_[i]) / 32768.0f);
                return out;
            }
            // Not one sample has arrived, so there is no origin to place any by.
            if (now >= giveUp)
                return Take{from, {}};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace soundtest
