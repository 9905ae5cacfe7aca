// The player's PulseAudio output: a playback stream for each sound, on a threaded main loop of
// libpulse's asynchronous interface, libpulse loaded when the device opens.
//
// Each sound gets a stream of its own, asking the sink for a long latency (as an event sound
// does): the whole sound is written while the stream is still corked, the stream is uncorked,
// and it goes once the sound has been heard. While nothing plays the program keeps one stream
// on the server, corked and empty, made ahead for the next sound: a server can take a while
// to make a stream (PipeWire's some 10-15 ms), which the sound would wait for. Asking for a
// long latency, it costs the sound server nothing while corked, also when another program
// keeps the sink running (a corked stream asking for a short one would hold that sink at its
// latency for as long as the program runs).
//
// On PipeWire's PulseAudio server a stream asks for the same long latency. A short one would
// make the sink change its period for every sound: whenever another program keeps the sink at
// long periods, a sound would then start some 50 ms later, and that program's stream would be
// disturbed.
//
// A stream uncorked makes the sink take back what it had mixed ahead, so the sound starts at
// once however long the sink's period; a sink that cannot take it back (one without rewinds)
// plays it when its period ends, which the stream's timing tells. The stream's first timing answer
// after it has started says when its last frame will be heard; later answers count the
// sink's latency again after the stream has run dry, so they are not taken for its end.
//
// A sound cut off (by the next one, or by stop()) is written over from a few milliseconds
// after the frame heard now with a short fade and silence; the server takes back what it had
// mixed of it, and the stream goes once the fade has been heard.

#include "platform/SoundOutput.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvex::sound {

namespace {

// Silence ahead of a sound in its stream: 5 ms. The sink takes back what it had mixed ahead
// for a new stream, but not what it had already passed on (to a recording of its monitor,
// say); the silence is what such a listener misses of it.
constexpr std::size_t kLeadFrames = kRate / 200;
// The latency each stream asks for: 4 s, more than a sink gives (PulseAudio's null sink 2 s),
// so that the sink keeps its longest period and can take all of it back for a new stream.
constexpr std::uint32_t kStreamBytes = 4 * kRate * sizeof(float);
// Silence after a sound in its stream: 2.5 s, more than the sink mixes ahead, so that the
// stream has not run dry while the sound is heard. The server takes back what the sink has
// mixed of a stream written over only while it has not run dry; it also answers where the
// stream stands truly only then. The silence is a gap the stream skips (the server plays a
// gap as silence), so it costs no memory, and it is never heard: the stream goes at the
// sound's end, and the sink takes back what it had mixed of it.
constexpr std::size_t kTailFrames = kRate * 5 / 2;
// How far after the frame heard now a sound cut off is written over: the time the server
// takes to get the new frames to the sink.
constexpr std::int64_t kCutAheadFrames = kRate * 3 / 1000;
// Streams cut off that may wait for the device at the most.
constexpr std::size_t kMostLeaving = 8;

#define QUORVEX_PULSE_FUNCTIONS(X)      \
    X(pa_threaded_mainloop_new)         \
    X(pa_threaded_mainloop_free)        \
    X(pa_threaded_mainloop_start)       \
    X(pa_threaded_mainloop_stop)        \
    X(pa_threaded_mainloop_lock)        \
    X(pa_threaded_mainloop_unlock)      \
    X(pa_threaded_mainloop_wait)        \
    X(pa_threaded_mainloop_signal)      \
    X(pa_threaded_mainloop_get_api)     \
    X(pa_context_new)                   \
    X(pa_context_set_state_callback)    \
    X(pa_context_connect)               \
    X(pa_context_get_state)             \
    X(pa_context_errno)                 \
    X(pa_context_disconnect)            \
    X(pa_context_unref)                 \
    X(pa_context_get_sink_info_by_name) \
    X(pa_context_get_server_info)       \
    X(pa_context_rttime_new)            \
    X(pa_context_rttime_restart)        \
    X(pa_rtclock_now)                   \
    X(pa_strerror)                      \
    X(pa_stream_new)                    \
    X(pa_stream_set_state_callback)     \
    X(pa_stream_set_write_callback)     \
    X(pa_stream_connect_playback)       \
    X(pa_stream_get_state)              \
    X(pa_stream_writable_size)          \
    X(pa_stream_write)                  \
    X(pa_stream_cork)                   \
    X(pa_stream_get_latency)            \
    X(pa_stream_get_timing_info)        \
    X(pa_stream_get_time)               \
    X(pa_stream_update_timing_info)     \
    X(pa_stream_disconnect)             \
    X(pa_stream_unref)                  \
    X(pa_operation_cancel)              \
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

// The time of libpulse's monotonic clock, which its context's timers take, for a moment on
// ours (now at the earliest).
pa_usec_t rtTime(const Library& pa, Clock::time_point at)
{
    const auto ahead =
        std::chrono::duration_cast<std::chrono::microseconds>(at - Clock::now()).count();
    return pa.pa_rtclock_now() + pa_usec_t(std::max<std::int64_t>(0, ahead));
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
            why = serverError(QStringLiteral("no PulseAudio server"));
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
        // Neither the connection nor the server's answer may take longer than `until`.
        pa_time_event* timeout =
            pa.pa_context_rttime_new(context_, rtTime(pa, until), &PulseOutput::timedOut, this);
        bool ok = waitFor([&] {
            const pa_context_state_t s = pa.pa_context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        if (ok && pa.pa_context_get_state(context_) != PA_CONTEXT_READY) {
            why = serverError(QStringLiteral("no PulseAudio server"));
            ok = false;
        }
        if (ok) {
            // The server answers, and has a sink to play on.
            alive_ = true;
            std::uint64_t seen = answers();
            ok = askServer() && waitFor([&] { return answers() != seen; });
            seen = answers();
            ok = ok && askSink() && waitFor([&] { return answers() != seen; });
            if (ok && !sinkFound_) {
                why = QStringLiteral("the PulseAudio server has no sink to play on");
                ok = false;
            }
        }
        if (!ok && why.isEmpty())
            why = QStringLiteral("the PulseAudio server did not answer in time");
        if (ok)
            makeSpare();
        api_->time_free(timeout);
        pa.pa_threaded_mainloop_unlock(loop_);
        if (!ok) {
            teardown();
            return false;
        }
        return true;
    }

    Format format() const override { return {kRate, 1}; }

    void wake() override
    {
        pa_->pa_threaded_mainloop_lock(loop_);
        cutOff();
        std::vector<float> sound;
        std::uint64_t first = 0;
        // Taken also when the server has gone, so that no caller waits for it.
        if (feed_->take(sound, kLeadFrames, first) && alive_)
            begin(std::move(sound), first);
        keepUnstarted();
        pa_->pa_threaded_mainloop_unlock(loop_);
    }

    bool alive() override { return alive_; }

    Clock::time_point heardAt(std::uint64_t frame) override
    {
        std::lock_guard lock(mutex_);
        const auto d = std::int64_t(frame) - std::int64_t(anchorFrame_);
        return anchorTime_ + std::chrono::nanoseconds(d * 1'000'000'000 / kRate);
    }

    // A stream that has not started yet answers once it has, one that plays is asked where it
    // stands; without one the server is asked about its sink.
    bool refresh(Clock::time_point until) override
    {
        const Library& pa = *pa_;
        pa.pa_threaded_mainloop_lock(loop_);
        const std::uint64_t seen = answers();
        const bool alive = alive_;
        bool asked = false;
        if (alive && now_ && (!now_->timed || now_->timing))
            asked = true;  // its answer is on the way
        else if (alive && now_)
            asked = askWhere(*now_);
        else if (alive)
            asked = askSink();
        pa.pa_threaded_mainloop_unlock(loop_);
        if (!asked)
            return false;
        std::unique_lock lock(mutex_);
        return answered_.wait_until(lock, until, [&] { return answers_ != seen; }) && alive_;
    }

    bool answers(Clock::time_point until) override { return refresh(until); }

    void close() override { teardown(); }

private:
    // A sound on its stream. Frames count from the stream's first one.
    struct Playback {
        PulseOutput* owner = nullptr;
        pa_stream* stream = nullptr;
        std::vector<float> samples;      // the whole sound, its lead included
        std::uint64_t first = 0;         // the time line's frame of samples[0]
        std::size_t sound = 0;           // frames of the lead and the sound
        std::size_t written = 0;         // frames of the sound handed to the server
        bool tailed = false;             // the silence after it has been handed over too
        std::size_t writeAt = 0;         // the frame after the last one written (back after a cut)
        std::size_t end = 0;             // the frame after the last one to be heard
        bool playing = false;            // uncorked
        bool timed = false;              // the first timing answer since it started has come
        bool cut = false;                // written over with a fade: it takes nothing more
        bool unwanted = false;           // cut off before it started: it goes once it can
        bool spare = false;              // made ahead: waits, corked and empty, for a sound
        bool checking = false;           // the next answer tells whether it has been heard
        Clock::time_point zero;          // when frame 0 is heard (before `timed`: at the earliest)
        pa_time_event* done = nullptr;   // drops it once heard
        pa_operation* timing = nullptr;  // the question onTimed() takes the answer to

        Clock::time_point heardAt(std::int64_t frame) const
        {
            return zero + std::chrono::nanoseconds(frame * 1'000'000'000 / kRate);
        }
    };

    QString serverError(const QString& what) const
    {
        return QStringLiteral("%1: %2").arg(
            what, QString::fromUtf8(pa_->pa_strerror(pa_->pa_context_errno(context_))));
    }

    // Locked: the sound's stream, the one made ahead if there is one, corked until it is
    // ready and holds the sound; the next one is made ahead.
    void begin(std::vector<float> sound, std::uint64_t first)
    {
        std::unique_ptr<Playback> p = unstarted_ ? std::move(unstarted_) : std::move(spare_);
        if (!p)
            p = connect();
        if (!p) {
            heard();
            return;
        }
        p->spare = false;
        p->samples = std::move(sound);
        p->first = first;
        p->sound = p->end = p->samples.size();
        p->zero = Clock::now();  // not heard before now
        setAnchor(first, p->zero);
        const bool ready = pa_->pa_stream_get_state(p->stream) == PA_STREAM_READY;
        now_ = std::move(p);
        if (ready)
            play(*now_);  // else once it is
        makeSpare();
    }

    // Locked: a stream cut off before it started that no sound took waits for the next one
    // in place of the one made ahead; with one made ahead already, it goes once it can.
    void keepUnstarted()
    {
        if (!unstarted_)
            return;
        if (!spare_) {
            spare_ = std::move(unstarted_);
            return;
        }
        unstarted_->unwanted = true;
        unstarted_->spare = false;
        leaving_.push_back(std::move(unstarted_));
        keepFewLeaving();
    }

    // Locked: makes the stream for the next sound ahead, unless there is one.
    void makeSpare()
    {
        if (spare_ || !alive_)
            return;
        spare_ = connect();
        if (spare_)
            spare_->spare = true;
    }

    // Locked: a new stream, corked; null when the server does not take it.
    std::unique_ptr<Playback> connect()
    {
        const Library& pa = *pa_;
        auto p = std::make_unique<Playback>();
        p->owner = this;
        const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, kRate, 1};
        p->stream = pa.pa_stream_new(context_, "Quorvex", &sampleFormat, nullptr);
        if (!p->stream)
            return nullptr;
        pa.pa_stream_set_state_callback(p->stream, &PulseOutput::streamChanged, p.get());
        pa.pa_stream_set_write_callback(p->stream, &PulseOutput::wanted, p.get());
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = kStreamBytes;
        // It plays as soon as it is uncorked. PipeWire's server moves a stream that has run dry
        // on (its time with it, so that it is known when its end is heard) only without a
        // prebuffer.
        attr.prebuf = pipeWire_ ? 0 : sizeof(float);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        if (pa.pa_stream_connect_playback(p->stream, nullptr, &attr, PA_STREAM_START_CORKED,
                                          nullptr, nullptr) < 0) {
            // The context keeps the stream until it goes itself: no callback may reach `p`.
            pa.pa_stream_set_write_callback(p->stream, nullptr, nullptr);
            pa.pa_stream_set_state_callback(p->stream, nullptr, nullptr);
            pa.pa_stream_unref(p->stream);
            return nullptr;
        }
        return p;
    }

    // Locked: writes one frame of silence `at` frames from where `seek` counts; true if the
    // server took it.
    bool writeSilentFrame(Playback& p, std::size_t at, pa_seek_mode_t seek)
    {
        static const float silence = 0.0f;
        return pa_->pa_stream_write(p.stream, &silence, sizeof silence, nullptr,
                                    std::int64_t(at * sizeof(float)), seek) == 0;
    }

    // Locked: hands the server as much of the sound as it takes, and then the silence after
    // it: a gap, and one frame after the gap.
    void fill(Playback& p)
    {
        const Library& pa = *pa_;
        std::size_t room = pa.pa_stream_writable_size(p.stream) / sizeof(float);
        const std::size_t n = std::min(room, p.samples.size() - p.written);
        if (n > 0 && pa.pa_stream_write(p.stream, p.samples.data() + p.written, n * sizeof(float),
                                        nullptr, 0, PA_SEEK_RELATIVE) == 0) {
            p.written += n;
            p.writeAt = p.written;
            room -= n;
        }
        // A server that gives the stream less room mixes less ahead too.
        const std::size_t gap = std::min(kTailFrames, room > 0 ? room - 1 : 0);
        if (p.written == p.samples.size() && !p.tailed && gap > 0 &&
            writeSilentFrame(p, gap, PA_SEEK_RELATIVE)) {
            p.tailed = true;
            p.writeAt = p.written + gap + 1;
        }
    }

    // Locked: the stream is ready; it takes the sound and plays.
    void play(Playback& p)
    {
        const Library& pa = *pa_;
        fill(p);
        if (pa_operation* op = pa.pa_stream_cork(p.stream, 0, nullptr, nullptr))
            pa.pa_operation_unref(op);
        p.playing = true;
        p.zero = std::max(p.zero, Clock::now());
        if (&p == now_.get())
            setAnchor(p.first, p.zero);
        if (!askWhere(p))
            dropWhenHeard(p);  // asked again when it should have been heard
    }

    // Locked: asks the server where the stream stands; onTimed() takes the answer. False when
    // the question could not be sent.
    bool askWhere(Playback& p)
    {
        p.timing = pa_->pa_stream_update_timing_info(p.stream, &PulseOutput::timed, &p);
        return p.timing != nullptr;
    }

    // Main loop thread: the first answer since the stream started. The last frame written is
    // heard `usec` from now (or was, `usec` ago).
    void onTimed(Playback& p)
    {
        const Library& pa = *pa_;
        if (p.timing) {
            pa.pa_operation_unref(p.timing);
            p.timing = nullptr;
        }
        // Once the sink has taken all of the stream, an answer counts the sink's latency
        // again (and the time the stream has run dry), not what is left of the sound: only
        // the first answer, and answers while the stream still holds frames the sink has not
        // taken (a device that falls behind, or is slow to start), tell when it ends.
        const pa_timing_info* at = pa.pa_stream_get_timing_info(p.stream);
        const bool holds = at && !at->read_index_corrupt && !at->write_index_corrupt &&
                           at->read_index < at->write_index;
        pa_usec_t usec = 0;
        int negative = 0;
        if ((!p.timed || holds) && pa.pa_stream_get_latency(p.stream, &usec, &negative) == 0) {
            const auto latency = std::chrono::microseconds(std::int64_t(usec));
            const Clock::time_point last =
                negative ? Clock::now() - latency : Clock::now() + latency;
            p.zero = last - frameTime(p.writeAt, kRate);
            if (&p == now_.get())
                setAnchor(p.first, p.zero);
        }
        p.timed = true;
        const bool mine = &p == now_.get();
        if (p.checking) {
            // The stream goes once the server says its last frame has been heard.
            p.checking = false;
            pa_usec_t position = 0;
            if (pa.pa_stream_get_time(p.stream, &position) == 0 &&
                std::chrono::microseconds(position) >= frameTime(p.end, kRate)) {
                drop(&p);
                return;
            }
        }
        dropWhenHeard(p);
        if (mine)
            heard();  // a cut-off stream's answer is nobody's to wait for
    }

    // Locked: 1 ms after its last frame should have been heard (at least 5 ms from now), the
    // server is asked whether it has been; the stream goes once it has.
    void dropWhenHeard(Playback& p)
    {
        const Clock::time_point due =
            std::max(p.heardAt(std::int64_t(p.end)) + std::chrono::milliseconds(1),
                     Clock::now() + std::chrono::milliseconds(5));
        const pa_usec_t at = rtTime(*pa_, due);
        if (p.done)
            pa_->pa_context_rttime_restart(context_, p.done, at);
        else
            p.done = pa_->pa_context_rttime_new(context_, at, &PulseOutput::dueToGo, &p);
    }

    // Locked: what plays is cut off. Written over from a little after the frame heard now with
    // a fade and silence, it goes once the fade has been heard; a stream that has not started
    // goes without playing.
    void cutOff()
    {
        if (!now_)
            return;
        std::unique_ptr<Playback> owned = std::move(now_);
        Playback& p = *owned;
        if (!p.playing) {
            // The server has not made it yet, and a stream being made cannot be dropped. Its
            // sound goes now; the stream takes the next sound, so that sounds coming faster
            // than the server makes streams (a key held down) do not pile up streams on it.
            p.samples = {};
            p.spare = true;
            unstarted_ = std::move(owned);
            heard();
            return;
        }
        const auto since =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - p.zero);
        const std::int64_t heardNow = since.count() * kRate / 1'000'000'000;
        const auto from = std::size_t(std::max<std::int64_t>(0, heardNow + kCutAheadFrames));
        leaving_.push_back(std::move(owned));
        keepFewLeaving();
        if (from >= p.end)
            return;  // it ends by itself
        const std::size_t fade = fadeFrames(kRate);
        p.cut = true;
        p.end = std::min(from + fade, p.end);
        const std::size_t upTo = std::min(p.written, p.sound);
        if (from >= upTo) {
            // Nothing written there yet (the server has taken all it gave room for): the fade
            // follows what is written.
            const std::vector<float> over =
                fadingOut(p, upTo, upTo + std::min(fade, p.sound - upTo), fade);
            if (!over.empty() &&
                pa_->pa_stream_write(p.stream, over.data(), over.size() * sizeof(float), nullptr, 0,
                                     PA_SEEK_RELATIVE) == 0) {
                p.written += over.size();
                p.writeAt = p.written;
            }
            p.end = p.written;
        } else {
            const std::vector<float> over = fadingOut(p, from, upTo, fade);
            const std::size_t tailEnd = p.writeAt;
            if (pa_->pa_stream_write(p.stream, over.data(), over.size() * sizeof(float), nullptr,
                                     std::int64_t(from * sizeof(float)), PA_SEEK_ABSOLUTE) == 0) {
                p.writeAt = upTo;
                // The stream now ends at `upTo`, before the silence that followed the sound: the
                // frame after its gap is written again, so that the stream does not run dry
                // before its end has been heard (the server would tell where it stands by the
                // sink's latency alone, which can hold it short of its end for as long as the
                // sink runs).
                if (tailEnd > upTo && writeSilentFrame(p, tailEnd - 1, PA_SEEK_ABSOLUTE))
                    p.writeAt = tailEnd;
            }
        }
        if (p.timed)
            dropWhenHeard(p);
    }

    // Frames [first, last) of p's sound, fading out over `fade` frames from `first` and silent
    // after them.
    static std::vector<float> fadingOut(const Playback& p, std::size_t first, std::size_t last,
                                        std::size_t fade)
    {
        std::vector<float> out(p.samples.begin() + std::ptrdiff_t(first),
                               p.samples.begin() + std::ptrdiff_t(last));
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] *= i < fade ? fadeGain(fade - i, fade) : 0.0f;
        return out;
    }

    // Locked: a device that takes nothing keeps every stream cut off meanwhile; the oldest go
    // beyond a few. Streams the server is still making are not counted: dropped now, they would
    // stay on the server once made. They go by themselves as soon as they are made.
    void keepFewLeaving()
    {
        const auto made = [](const std::unique_ptr<Playback>& p) { return !p->unwanted; };
        while (std::size_t(std::count_if(leaving_.begin(), leaving_.end(), made)) > kMostLeaving) {
            const auto oldest = std::find_if(leaving_.begin(), leaving_.end(), made);
            drop(*oldest);
            leaving_.erase(oldest);
        }
    }

    // Locked: asks the server about its default sink; sinkInfo() takes the answer. False when
    // the question could not be sent.
    bool askSink()
    {
        pa_operation* op = pa_->pa_context_get_sink_info_by_name(context_, "@DEFAULT_SINK@",
                                                                 &PulseOutput::sinkInfo, this);
        if (op)
            pa_->pa_operation_unref(op);
        return op != nullptr;
    }

    // Locked: asks the server who it is; serverInfo() takes the answer. False when the question
    // could not be sent.
    bool askServer()
    {
        pa_operation* op =
            pa_->pa_context_get_server_info(context_, &PulseOutput::serverInfo, this);
        if (op)
            pa_->pa_operation_unref(op);
        return op != nullptr;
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

    // The server has answered, or nothing more will be heard of a stream: a waiting
    // refresh() has its answer.
    void heard()
    {
        {
            std::lock_guard lock(mutex_);
            ++answers_;
        }
        answered_.notify_all();
        pa_->pa_threaded_mainloop_signal(loop_, 0);
    }

    void setAnchor(std::uint64_t frame, Clock::time_point at)
    {
        std::lock_guard lock(mutex_);
        anchorFrame_ = frame;
        anchorTime_ = at;
    }

    // Locked: the playback's stream goes.
    void drop(std::unique_ptr<Playback>& p)
    {
        const Library& pa = *pa_;
        if (p->done)
            api_->time_free(p->done);
        if (p->timing) {
            // Its answer may still come before the stream has gone.
            pa.pa_operation_cancel(p->timing);
            pa.pa_operation_unref(p->timing);
        }
        pa.pa_stream_set_write_callback(p->stream, nullptr, nullptr);
        pa.pa_stream_set_state_callback(p->stream, nullptr, nullptr);
        pa.pa_stream_disconnect(p->stream);
        pa.pa_stream_unref(p->stream);
        p.reset();
    }

    // Locked: `p` goes, wherever it is kept.
    void drop(Playback* p)
    {
        if (spare_.get() == p) {
            drop(spare_);
            return;
        }
        if (unstarted_.get() == p) {
            drop(unstarted_);
            return;
        }
        if (now_.get() == p) {
            drop(now_);
            heard();  // nothing more will be heard of it
            return;
        }
        const auto it = std::find_if(leaving_.begin(), leaving_.end(),
                                     [&](const auto& q) { return q.get() == p; });
        if (it != leaving_.end()) {
            drop(*it);
            leaving_.erase(it);
        }
    }

    void teardown()
    {
        if (!pa_)
            return;
        const Library& pa = *pa_;
        if (loop_ && started_)
            pa.pa_threaded_mainloop_lock(loop_);
        if (now_)
            drop(now_);
        if (spare_)
            drop(spare_);
        if (unstarted_)
            drop(unstarted_);
        for (auto& p : leaving_)
            drop(p);
        leaving_.clear();
        if (context_) {
            pa.pa_context_set_state_callback(context_, nullptr, nullptr);
            pa.pa_context_disconnect(context_);
            pa.pa_context_unref(context_);
            context_ = nullptr;
        }
        alive_ = false;
        answered_.notify_all();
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
        if (!PA_CONTEXT_IS_GOOD(me->pa_->pa_context_get_state(c))) {
            me->alive_ = false;
            me->heard();
        }
        me->pa_->pa_threaded_mainloop_signal(me->loop_, 0);
    }

    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        if (info) {
            me->sinkFound_ = true;
            return;  // the end of the list follows
        }
        if (eol < 0)
            me->sinkFound_ = false;
        me->heard();
    }

    static void serverInfo(pa_context*, const pa_server_info* info, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        // PipeWire's server calls itself "PulseAudio (on PipeWire x.y.z)".
        me->pipeWire_ = info && info->server_name && std::strstr(info->server_name, "PipeWire");
        me->heard();
    }

    static void streamChanged(pa_stream* s, void* data)
    {
        auto* p = static_cast<Playback*>(data);
        PulseOutput* me = p->owner;
        const pa_stream_state_t state = me->pa_->pa_stream_get_state(s);
        if (!PA_STREAM_IS_GOOD(state))
            me->drop(p);  // the connection tells whether the server is still there
        else if (state == PA_STREAM_READY && p->unwanted)
            me->drop(p);
        else if (state == PA_STREAM_READY && !p->playing && !p->spare)
            me->play(*p);
        me->pa_->pa_threaded_mainloop_signal(me->loop_, 0);
    }

    static void wanted(pa_stream*, std::size_t, void* data)
    {
        auto* p = static_cast<Playback*>(data);
        if (p->playing && !p->cut)
            p->owner->fill(*p);
    }

    static void timed(pa_stream*, int, void* data)
    {
        auto* p = static_cast<Playback*>(data);
        p->owner->onTimed(*p);
    }

    static void dueToGo(pa_mainloop_api*, pa_time_event*, const timeval*, void* data)
    {
        auto* p = static_cast<Playback*>(data);
        PulseOutput* me = p->owner;
        if (p->timing || me->askWhere(*p))
            p->checking = true;  // the answer decides
        else
            me->drop(p);  // the server can no longer be asked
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
    bool started_ = false;
    bool timedOut_ = false;
    std::atomic<bool> alive_{false};

    // Under the main loop's lock.
    std::unique_ptr<Playback> now_;                   // the sound that plays, or is to
    std::vector<std::unique_ptr<Playback>> leaving_;  // cut off: fading, or ending by itself
    std::unique_ptr<Playback> spare_;                 // made ahead for the next sound
    std::unique_ptr<Playback> unstarted_;             // cut off before it started (in wake())
    bool sinkFound_ = false;
    bool pipeWire_ = false;  // the server is PipeWire's

    // Guarded by `mutex_`: the time line of the sound that plays, and the server's answers.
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
