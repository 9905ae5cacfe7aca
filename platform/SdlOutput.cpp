// The player's fallback output: the default device of SDL's audio subsystem (ALSA, JACK,
// PipeWire's own protocol, ...), SDL loaded when the device opens.

#include "platform/SoundOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/Log.h"

namespace quorvex::sound {

namespace {

// Silence handed out ahead of a sound once the device has run dry: a stream that ran dry
// starts again with the next buffer, and these few milliseconds keep the sound's start from
// being lost meanwhile.
constexpr double kLeadSeconds = 0.005;
// How fast the estimate of the device's time line may move earlier, as a fraction of the time
// passing, so it follows a sound card whose clock runs a little fast (real ones are off by
// far less than this).
constexpr double kDrift = 1e-3;

#define QUORVEX_SDL_FUNCTIONS(X) \
    X(SDL_SetHint)               \
    X(SDL_GetError)              \
    X(SDL_InitSubSystem)         \
    X(SDL_QuitSubSystem)         \
    X(SDL_Quit)                  \
    X(SDL_OpenAudioDevice)       \
    X(SDL_PauseAudioDevice)      \
    X(SDL_GetAudioDeviceStatus)  \
    X(SDL_CloseAudioDevice)

// SDL's entry points, looked up once.
struct Library {
#define QUORVEX_SDL_POINTER(f) decltype(&::f) f = nullptr;
    QUORVEX_SDL_FUNCTIONS(QUORVEX_SDL_POINTER)
#undef QUORVEX_SDL_POINTER
    bool loaded = false;
    QString error;

    Library()
    {
#define QUORVEX_SDL_SYMBOL(f) Symbol{#f, reinterpret_cast<void**>(&f)},
        loaded =
            loadLibrary("libSDL2-2.0.so.0", {QUORVEX_SDL_FUNCTIONS(QUORVEX_SDL_SYMBOL)}, error);
#undef QUORVEX_SDL_SYMBOL
    }
};

const Library& library()
{
    static const Library lib;
    return lib;
}

// ALSA's library, where SDL's driver for it has loaded it, prints its errors on stderr: eight
// lines at each start without a sound card ("cannot find card '0'", ...). They go to
// quorvex.sound (debug) instead. The library's own types, so that its headers are not needed.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using AlsaLocalHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, va_list args);
struct Alsa {
    int (*setHandler)(AlsaErrorHandler) = nullptr;
    AlsaLocalHandler (*setLocal)(AlsaLocalHandler) = nullptr;
    const char* (*strerror)(int) = nullptr;
};
Alsa alsa;  // set before the handler is

__attribute__((format(printf, 5, 6))) void alsaError(const char* file, int line,
                                                     const char* function, int err, const char* fmt,
                                                     ...)
{
    va_list args;
    va_start(args, fmt);
    // As the library's own handler does: a handler the thread has set for the moment (the
    // library's quiet one while it lists the devices) takes the message.
    const AlsaLocalHandler local = alsa.setLocal(nullptr);
    alsa.setLocal(local);
    if (local) {
        local(file, line, function, err, fmt, args);
    } else if (lcSound().isDebugEnabled()) {
        char text[1024];
        std::vsnprintf(text, sizeof text, fmt, args);
        // Worded as the library words it.
        QString message = QStringLiteral("ALSA lib %1:%2:(%3) %4")
                              .arg(QString::fromUtf8(file))
                              .arg(line)
                              .arg(QString::fromUtf8(function), QString::fromLocal8Bit(text));
        if (err != 0)
            message += QStringLiteral(": ") + QString::fromLocal8Bit(alsa.strerror(err));
        qCDebug(lcSound).noquote() << message;
    }
    va_end(args);
}

// Sets the handler once SDL has loaded the library (never loading it here: SDL may play
// through another driver). The library is then held for the life of the process, so that
// the handler stays set when SDL unloads it and loads it again.
void routeAlsaErrors()
{
    static std::mutex mutex;
    static bool routed = false;
    std::lock_guard lock(mutex);
    if (routed)
        return;
    void* handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle)
        return;
    routed = true;
    Alsa found;
    found.setHandler =
        reinterpret_cast<decltype(found.setHandler)>(dlsym(handle, "snd_lib_error_set_handler"));
    found.setLocal =
        reinterpret_cast<decltype(found.setLocal)>(dlsym(handle, "snd_lib_error_set_local"));
    found.strerror = reinterpret_cast<decltype(found.strerror)>(dlsym(handle, "snd_strerror"));
    if (!found.setHandler || !found.setLocal || !found.strerror)
        return;
    alsa = found;
    alsa.setHandler(&alsaError);
}

class SdlOutput final : public Output {
public:
    bool open(Feed& feed, Clock::time_point, QString& why) override
    {
        const Library& sdl = library();
        if (!sdl.loaded) {
            why = sdl.error;
            return false;
        }
        sdl_ = &sdl;
        feed_ = &feed;
        // The application is Qt's: SDL must not take SIGINT/SIGTERM.
        sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl.SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quorvex");
        sdl.SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Quorvex");
        if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = QStringLiteral("SDL's audio did not start: %1")
                      .arg(QString::fromUtf8(sdl.SDL_GetError()));
            close();
            return false;
        }
        subsystem_ = true;
        routeAlsaErrors();  // before the device opens, which is where the library complains
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = kBufferFrames;
        want.callback = &SdlOutput::fill;
        want.userdata = this;
        id_ = sdl.SDL_OpenAudioDevice(nullptr, 0, &want, &obtained_,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE |
                                          SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                          SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (id_ == 0) {
            why = QStringLiteral("no audio device opened: %1")
                      .arg(QString::fromUtf8(sdl.SDL_GetError()));
            close();
            return false;
        }
        // Once handed over, a buffer waits for about one more to play out before it is heard.
        tail_ = frames(obtained_.samples);
        leadFrames_ = std::size_t(kLeadSeconds * obtained_.freq);
        // The callback waits until there is something to play.
        sdl.SDL_PauseAudioDevice(id_, 0);
        return true;
    }

    Format format() const override { return {obtained_.freq, obtained_.channels}; }

    void wake() override {}  // the callback waits on the feed

    bool alive() override { return sdl_->SDL_GetAudioDeviceStatus(id_) != SDL_AUDIO_STOPPED; }

    Clock::time_point heardAt(std::uint64_t frame) override
    {
        std::lock_guard lock(mutex_);
        return origin_ + frames(frame) + tail_;
    }

    bool refresh(Clock::time_point) override { return true; }  // SDL tells no more

    // SDL cannot tell a device that is slow to start from one that has stopped.
    bool answers(Clock::time_point) override { return false; }

    void close() override
    {
        if (!sdl_)
            return;
        if (id_ != 0)
            sdl_->SDL_CloseAudioDevice(id_);  // waits for the callback to return
        id_ = 0;
        if (subsystem_)
            sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);  // also ends its device-watching thread
        subsystem_ = false;
        // What SDL set up for it (its D-Bus connection, for one), and the hints set before
        // the open, also when the subsystem did not start.
        sdl_->SDL_Quit();
        sdl_ = nullptr;
    }

private:
    std::chrono::nanoseconds frames(std::uint64_t count) const
    {
        return frameTime(count, obtained_.freq);
    }

    // SDL's thread: the next buffer.
    static void SDLCALL fill(void* self, Uint8* stream, int len)
    {
        auto* me = static_cast<SdlOutput*>(self);
        auto* out = reinterpret_cast<float*>(stream);
        const auto channels = std::size_t(std::max<int>(1, me->obtained_.channels));
        const std::size_t count = std::size_t(len) / sizeof(float) / channels;
        // Nothing to play: hand nothing over (the device runs dry) until there is.
        const bool ranDry = !me->feed_->busy();
        if (!me->feed_->waitForWork()) {
            std::fill(out, out + std::size_t(len) / sizeof(float), 0.0f);
            return;
        }
        const std::size_t lead = ranDry ? std::min(count, me->leadFrames_) : 0;
        {
            // The device's time line: a frame handed out at time t cannot be played before t,
            // so each callback bounds it from below; the device plays on steadily from there
            // (and later after a gap, which the next callbacks show).
            std::lock_guard lock(me->mutex_);
            const Clock::time_point now = Clock::now();
            const Clock::time_point bound = now - me->frames(me->handed_ + lead);
            if (me->handed_ == 0)
                me->origin_ = bound;
            else
                me->origin_ =
                    std::max(bound, me->origin_ - std::chrono::duration_cast<Clock::duration>(
                                                      (now - me->lastFill_) * kDrift));
            me->lastFill_ = now;
            me->handed_ += count;
        }
        me->feed_->mix(out, count, lead);
    }

    const Library* sdl_ = nullptr;
    Feed* feed_ = nullptr;
    bool subsystem_ = false;
    SDL_AudioDeviceID id_ = 0;
    SDL_AudioSpec obtained_{};
    std::chrono::nanoseconds tail_{};
    std::size_t leadFrames_ = 1;

    // Guarded by `mutex_`: frames handed out so far, and when frame 0 is played at the
    // earliest.
    std::mutex mutex_;
    std::uint64_t handed_ = 0;
    Clock::time_point origin_;
    Clock::time_point lastFill_;
};

}  // namespace

std::unique_ptr<Output> sdlOutput()
{
    return std::make_unique<SdlOutput>();
}

}  // namespace quorvex::sound
