// The player's PulseAudio output: one playback stream on a threaded main loop of libpulse's
// asynchronous interface, libpulse loaded when the device opens.
//
// While a sound plays the stream is fed from the mixer as the server asks, with silence
// after the sound so that it never runs dry. Once the server says the sound's last frame has
// been heard, the stream is corked and emptied: it takes no more sound, the main loop sleeps,
// and the server may suspend the sink (module-suspend-on-idle does after 5 s).
//
// The stream stays, though, and so does the short latency it asks of the sink. Some sinks
// (PulseAudio's null sink) mix ahead as far as the shortest latency asked of them and take
// back for a new sound no more than the latency in force: one that has mixed a long period
// ahead (no stream, or one asking for more: 2 s on the null sink) starts a new sound only when
// that period ends, however long the stream waits before it starts. A sink that resumes from
// suspension for a new stream mixes its long period before the stream's latency applies, so
// the first stream's first sound is late there; a stream that was there, corked, when the sink
// suspended starts at once. Asking for a long latency while idle would spare the sink its
// short period until it suspends (on the null sink about 350 wake-ups a second for 5 s), but
// would start the next sound up to that long period late; so would dropping the stream.
//
// A sink that another program keeps playing never suspends: it mixes in the short period for
// as long as the stream stays (PulseAudio's null sink about 550 times a second, against a few
// without it). A stream made for each sound, asking for a long latency and dropped once the
// sound has been heard, would spare the sink that: the sink takes back its whole period for
// a new stream, so the sound starts at once, and the stream's first timing answer tells when
// it ends. It needs each sound handed over whole, and a sound cut off written over what the
// server already holds.

#include "platform/SoundOutput.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace quorvex::sound {

namespace {

// Silence ahead of a sound the stream starts with: 5 ms.
constexpr std::size_t kLeadFrames = kRate / 200;
// The latency the stream asks for: one device buffer.
constexpr std::size_t kBufferBytes = kBufferFrames * sizeof(float);

#define QUORVEX_PULSE_FUNCTIONS(X)   \
    X(pa_threaded_mainloop_new)      \
    X(pa_threaded_mainloop_free)     \
    X(pa_threaded_mainloop_start)    \
    X(pa_threaded_mainloop_stop)     \
    X(pa_threaded_mainloop_lock)     \
    X(pa_threaded_mainloop_unlock)   \
    X(pa_threaded_mainloop_wait)     \
    X(pa_threaded_mainloop_signal)   \
    X(pa_threaded_mainloop_get_api)  \
    X(pa_context_new)                \
    X(pa_context_set_state_callback) \
    X(pa_context_connect)            \
    X(pa_context_get_state)          \
    X(pa_context_errno)              \
    X(pa_context_disconnect)         \
    X(pa_context_unref)              \
    X(pa_strerror)                   \
    X(pa_stream_new)                 \
    X(pa_stream_set_state_callback)  \
    X(pa_stream_set_write_callback)  \
    X(pa_stream_connect_playback)    \
    X(pa_stream_get_state)           \
    X(pa_stream_writable_size)       \
    X(pa_stream_write)               \
    X(pa_stream_cork)                \
    X(pa_stream_flush)               \
    X(pa_stream_get_latency)         \
    X(pa_stream_update_timing_info)  \
    X(pa_stream_disconnect)          \
    X(pa_stream_unref)               \
    X(pa_operation_unref)

// libpulse's entry points, looked up once.
struct Library {
#define QUORVEX_PULSE_POINTER(f) decltype(&::f) f = nullptr;
    QUORVEX_PULSE_FUNCTIONS(QUORVEX_PULSE_POINTER)
#undef QUORVEX_PULSE_POINTER
    bool loaded = false;
    QString error;

    Library()
    {
#define QUORVEX_PULSE_SYMBOL(f) Symbol{#f, reinterpret_cast<void**>(&f)},
        loaded =
            loadLibrary("libpulse.so.0", {QUORVEX_PULSE_FUNCTIONS(QUORVEX_PULSE_SYMBOL)}, error);
#undef QUORVEX_PULSE_SYMBOL
    }
};

const Library& library()
{
    static const Library lib;
    return lib;
}

// The wall-clock time the main loop's timers take, for a moment on our clock.
timeval wallTime(Clock::time_point at)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    const auto delta =
        std::chrono::duration_cast<std::chrono::microseconds>(at - Clock::now()).count();
    long long us =
        (long long)now.tv_sec * 1'000'000 + now.tv_usec + std::max(0LL, (long long)delta);
    return {time_t(us / 1'000'000), suseconds_t(us % 1'000'000)};
}

class PulseOutput final : public Output {
public:
    ~PulseOutput() override { teardown(); }

    bool open(Feed& feed, Clock::time_point until, QString& why) override
    {
        const Library& pa = library();
        if (!pa.loaded) {
            why = pa.error;
            return false;
        }
        pa_ = &pa;
        feed_ = &feed;
        loop_ = pa.pa_threaded_mainloop_new();
        if (!loop_) {
            why = QStringLiteral("no PulseAudio main loop");
            return false;
        }
        api_ = pa.pa_threaded_mainloop_get_api(loop_);
        context_ = pa.pa_context_new(api_, "Quorvex");
        if (!context_) {
            why = QStringLiteral("no PulseAudio context");
            teardown();
            return false;
        }
        pa.pa_context_set_state_callback(context_, &PulseOutput::contextChanged, this);
        if (pa.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            why = QStringLiteral("no PulseAudio server: %1")
                      .arg(QString::fromUtf8(pa.pa_strerror(pa.pa_context_errno(context_))));
            teardown();
            return false;
        }
        pa.pa_threaded_mainloop_lock(loop_);
        if (pa.pa_threaded_mainloop_start(loop_) < 0) {
            pa.pa_threaded_mainloop_unlock(loop_);
            why = QStringLiteral("the PulseAudio main loop did not start");
            teardown();
            return false;
        }
        started_ = true;
        // Neither the connection nor the stream may take longer than `until`.
        const timeval limit = wallTime(until);
        pa_time_event* timeout = api_->time_new(api_, &limit, &PulseOutput::timedOut, this);
        bool ok = waitFor([&] {
            const pa_context_state_t s = pa.pa_context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        if (ok && pa.pa_context_get_state(context_) != PA_CONTEXT_READY) {
            why = QStringLiteral("no PulseAudio server: %1")
                      .arg(QString::fromUtf8(pa.pa_strerror(pa.pa_context_errno(context_))));
            ok = false;
        }
        if (ok)
            ok = connectStream(why) && streamReady(why);
        if (ok) {
            // Where the empty stream stands, before the first sound.
            const std::uint64_t seen = answers();
            ok = askWhere() && waitFor([&] { return answers() != seen; });
        }
        if (!ok && why.isEmpty())
            why = QStringLiteral("the PulseAudio server did not answer in time");
        api_->time_free(timeout);
        pa.pa_threaded_mainloop_unlock(loop_);
        if (!ok) {
            teardown();
            return false;
        }
        alive_ = true;
        return true;
    }

    Format format() const override { return {kRate, 1}; }

    void wake() override
    {
        const Library& pa = *pa_;
        pa.pa_threaded_mainloop_lock(loop_);
        if (stream_ && !ready()) {
            // Still being made: it starts once ready.
        } else if (stream_ && alive_) {
            if (corked_)
                start();
            else
                pull(pa.pa_stream_writable_size(stream_));
        } else if (alive_) {
            QString why;
            if (connectStream(why))
                startWhenReady_ = true;
            else
                dropStream();
        }
        pa.pa_threaded_mainloop_unlock(loop_);
    }

    bool alive() override { return alive_; }

    Clock::time_point heardAt(std::uint64_t frame) override
    {
        std::lock_guard lock(mutex_);
        const auto d = std::int64_t(frame) - std::int64_t(anchorFrame_);
        return anchorTime_ + std::chrono::nanoseconds(d * 1'000'000'000 / kRate);
    }

    bool refresh(Clock::time_point until) override
    {
        const Library& pa = *pa_;
        const std::uint64_t seen = answers();
        pa.pa_threaded_mainloop_lock(loop_);
        const bool alive = alive_;
        // No stream (it failed and went): nothing more will be heard of it.
        const bool asked = alive && ready() && askWhere();
        pa.pa_threaded_mainloop_unlock(loop_);
        if (!asked)
            return alive;
        std::unique_lock lock(mutex_);
        return answered_.wait_until(lock, until, [&] { return answers_ != seen; });
    }

    // The stream is there and the server answers a question about it.
    bool answers(Clock::time_point until) override
    {
        pa_->pa_threaded_mainloop_lock(loop_);
        const bool streaming = alive_ && ready();
        pa_->pa_threaded_mainloop_unlock(loop_);
        return streaming && refresh(until);
    }

    void close() override { teardown(); }

private:
    // Locked: fills the corked, empty stream and lets it play. Filled first, it plays from its
    // first frame on (one that starts to play empty loses the first milliseconds of what
    // comes next). A stream that starts makes the sink rewind what it had mixed ahead; what
    // the sink had passed on meanwhile (to a recording of its monitor, say) is not taken back,
    // so the sound starts after a few milliseconds of silence.
    void start()
    {
        const Library& pa = *pa_;
        startWhenReady_ = false;
        pull(std::min(pa.pa_stream_writable_size(stream_), kBufferBytes), kLeadFrames);
        if (pa_operation* op = pa.pa_stream_cork(stream_, 0, nullptr, nullptr))
            pa.pa_operation_unref(op);
        corked_ = false;
    }

    // Locked: the sound has been heard; the stream is corked and emptied.
    void idle()
    {
        const Library& pa = *pa_;
        ending_ = false;
        corked_ = true;
        if (pa_operation* op = pa.pa_stream_cork(stream_, 1, nullptr, nullptr))
            pa.pa_operation_unref(op);
        if (pa_operation* op = pa.pa_stream_flush(stream_, nullptr, nullptr))
            pa.pa_operation_unref(op);
    }

    static pa_buffer_attr attributes(std::uint32_t bytes)
    {
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = bytes;
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        return attr;
    }

    // Locked.
    bool ready() const { return stream_ && pa_->pa_stream_get_state(stream_) == PA_STREAM_READY; }

    // Locked: the stream the sound goes to; corked: nothing is played until wake().
    bool connectStream(QString& why)
    {
        const Library& pa = *pa_;
        const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, kRate, 1};
        stream_ = pa.pa_stream_new(context_, "Quorvex", &sampleFormat, nullptr);
        if (!stream_) {
            why = QStringLiteral("no PulseAudio stream: %1")
                      .arg(QString::fromUtf8(pa.pa_strerror(pa.pa_context_errno(context_))));
            return false;
        }
        pa.pa_stream_set_state_callback(stream_, &PulseOutput::streamChanged, this);
        pa.pa_stream_set_write_callback(stream_, &PulseOutput::wanted, this);
        // One device buffer of sound ahead of what is heard, all told.
        const pa_buffer_attr attr = attributes(kBufferBytes);
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pa.pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
            why = QStringLiteral("the PulseAudio stream did not connect: %1")
                      .arg(QString::fromUtf8(pa.pa_strerror(pa.pa_context_errno(context_))));
            return false;
        }
        corked_ = true;
        ending_ = false;
        startWhenReady_ = false;
        return true;
    }

    // Locked, in open(): waits until the stream is ready.
    bool streamReady(QString& why)
    {
        const Library& pa = *pa_;
        const bool answered = waitFor([&] {
            return !stream_ || ready() || !PA_STREAM_IS_GOOD(pa.pa_stream_get_state(stream_));
        });
        if (answered && !ready()) {
            why = QStringLiteral("the PulseAudio stream failed: %1")
                      .arg(QString::fromUtf8(pa.pa_strerror(pa.pa_context_errno(context_))));
            return false;
        }
        return answered;
    }

    // With the main loop locked: waits until `done`, or until the open's time is up (false).
    template <class Done>
    bool waitFor(Done done)
    {
        while (!done()) {
            if (timedOut_)
                return false;
            pa_->pa_threaded_mainloop_wait(loop_);
        }
        return true;
    }

    std::uint64_t answers()
    {
        std::lock_guard lock(mutex_);
        return answers_;
    }

    void setAnchor(std::uint64_t frame, Clock::time_point at)
    {
        std::lock_guard lock(mutex_);
        anchorFrame_ = frame;
        anchorTime_ = at;
    }

    // Main loop thread (or locked): hands the server up to `bytes` from the mixer.
    void pull(std::size_t bytes, std::size_t lead = 0)
    {
        const Library& pa = *pa_;
        const std::size_t frames = bytes / sizeof(float);
        if (frames == 0 || !stream_)
            return;
        buffer_.resize(frames);
        const bool sound = feed_->mix(buffer_.data(), frames, lead);
        const Clock::time_point now = Clock::now();
        // A frame handed over now cannot be heard before now.
        if (heardAt(written_) < now)
            setAnchor(written_, now);
        if (pa.pa_stream_write(stream_, buffer_.data(), frames * sizeof(float), nullptr, 0,
                               PA_SEEK_RELATIVE) < 0)
            return;
        written_ += frames;
        if (sound) {
            soundEnd_ = written_;
            ending_ = false;
        } else if (!ending_) {
            // The sound has been handed over: ask the server when it will be heard, and cork
            // the stream once it has been.
            ending_ = true;
            askWhere();
        }
    }

    // Locked: asks the server where the stream stands; onTimed() takes the answer. False when
    // the question could not be sent.
    bool askWhere()
    {
        pa_operation* op = pa_->pa_stream_update_timing_info(stream_, &PulseOutput::timed, this);
        if (op)
            pa_->pa_operation_unref(op);
        return op != nullptr;
    }

    // Main loop thread: the server's answer to where the stream stands.
    void onTimed()
    {
        const Library& pa = *pa_;
        pa_usec_t usec = 0;
        int negative = 0;
        if (stream_ && pa.pa_stream_get_latency(stream_, &usec, &negative) == 0) {
            // The last frame written is heard `usec` from now (or was, `usec` ago).
            const auto latency = std::chrono::microseconds(std::int64_t(usec));
            const Clock::time_point now = Clock::now();
            setAnchor(written_, negative ? now - latency : now + latency);
        }
        {
            std::lock_guard lock(mutex_);
            ++answers_;
        }
        answered_.notify_all();
        pa.pa_threaded_mainloop_signal(loop_, 0);
        if (ending_ && !corked_)
            idleWhenHeard();
    }

    // Main loop thread: corks and empties the stream once the last sound has been heard, or
    // looks again when it should have been.
    void idleWhenHeard()
    {
        if (feed_->busy()) {
            ending_ = false;
            return;
        }
        const Clock::time_point end = heardAt(soundEnd_);
        if (Clock::now() >= end) {
            idle();
            return;
        }
        const timeval at = wallTime(end + std::chrono::milliseconds(1));
        if (check_)
            api_->time_restart(check_, &at);
        else
            check_ = api_->time_new(api_, &at, &PulseOutput::checkDue, this);
    }

    // Locked: the stream goes (it failed, or the player closes). A waiting refresh() has its
    // answer: nothing more will be heard of it.
    void dropStream()
    {
        const Library& pa = *pa_;
        if (stream_) {
            pa.pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa.pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa.pa_stream_disconnect(stream_);
            pa.pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        ending_ = false;
        {
            std::lock_guard lock(mutex_);
            ++answers_;
        }
        answered_.notify_all();
    }

    void teardown()
    {
        if (!pa_)
            return;
        const Library& pa = *pa_;
        if (loop_ && started_)
            pa.pa_threaded_mainloop_lock(loop_);
        if (check_) {
            api_->time_free(check_);
            check_ = nullptr;
        }
        dropStream();
        if (context_) {
            pa.pa_context_set_state_callback(context_, nullptr, nullptr);
            pa.pa_context_disconnect(context_);
            pa.pa_context_unref(context_);
            context_ = nullptr;
        }
        alive_ = false;
        if (loop_) {
            if (started_) {
                pa.pa_threaded_mainloop_unlock(loop_);
                pa.pa_threaded_mainloop_stop(loop_);
            }
            pa.pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
        started_ = false;
    }

    // ---- libpulse's callbacks, on the main loop's thread ----

    static void contextChanged(pa_context* c, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        if (!PA_CONTEXT_IS_GOOD(me->pa_->pa_context_get_state(c)))
            me->alive_ = false;
        me->pa_->pa_threaded_mainloop_signal(me->loop_, 0);
    }

    static void streamChanged(pa_stream* s, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        // A stream that fails goes; the connection tells whether the server is still there.
        if (s == me->stream_ && !PA_STREAM_IS_GOOD(me->pa_->pa_stream_get_state(s)))
            me->dropStream();
        else if (s == me->stream_ && me->startWhenReady_ && me->ready())
            me->start();
        me->pa_->pa_threaded_mainloop_signal(me->loop_, 0);
    }

    static void wanted(pa_stream*, std::size_t bytes, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        if (!me->corked_)
            me->pull(bytes);
    }

    static void timed(pa_stream*, int, void* self) { static_cast<PulseOutput*>(self)->onTimed(); }

    static void checkDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        if (me->ending_ && me->stream_)
            me->askWhere();
    }

    static void timedOut(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        me->timedOut_ = true;
        me->pa_->pa_threaded_mainloop_signal(me->loop_, 0);
    }

    const Library* pa_ = nullptr;
    Feed* feed_ = nullptr;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* check_ = nullptr;
    bool started_ = false;
    bool timedOut_ = false;
    std::atomic<bool> alive_{false};

    // Under the main loop's lock.
    bool corked_ = true;
    bool startWhenReady_ = false;  // a sound waits for the stream being made
    bool ending_ = false;          // the sound has been handed over; cork once it is heard
    std::uint64_t written_ = 0;    // frames handed to the server
    std::uint64_t soundEnd_ = 0;   // the frame after the last one that carried sound
    std::vector<float> buffer_;

    // Guarded by `mutex_`: the time line, and the server's answers.
    std::mutex mutex_;
    std::condition_variable answered_;
    std::uint64_t answers_ = 0;
    std::uint64_t anchorFrame_ = 0;  // frame `anchorFrame_` is heard at `anchorTime_`
    Clock::time_point anchorTime_ = Clock::now();
};

}  // namespace

std::unique_ptr<Output> pulseOutput()
{
    return std::make_unique<PulseOutput>();
}

}  // namespace quorvex::sound
