#include "platform/SdlSound.h"

#include "platform/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvex {

namespace {

using Clock = std::chrono::steady_clock;

// Length of the fade that ends a sound cut off by another one or by stop().
constexpr double kFadeSeconds = 0.004;
// What the device is asked for. The sounds have 11025 and 22050 Hz, so 44100 Hz converts
// them by whole factors; a device that wants something else gets it (except the sample
// format: the mixing below works in float).
constexpr int kFrequency = 44100;
constexpr Uint16 kBufferFrames = 512;  // about 12 ms
// How fast the estimate of the device's time line may move earlier, as a fraction of the time
// passing, so it follows a sound card whose clock runs a little fast (real ones are off by
// far less than this).
constexpr double kDrift = 1e-3;

// A sound converted to the device's format: interleaved float frames.
using Samples = std::vector<float>;

}  // namespace

struct SdlSound::Device {
    enum class State { Unopened, Open, Failed };

    // Voices the callback mixes. Owned by the cache, which only grows.
    struct Voice {
        const Samples* samples = nullptr;
        std::size_t at = 0;  // next sample (not frame) to hand out
    };

    State state = State::Unopened;
    bool subsystem = false;
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec output{};
    std::chrono::nanoseconds tail{};  // from handing a frame over to hearing it
    std::size_t fadeFrames = 1;
    std::map<QString, Samples> cache;  // by lower-case name; empty: no such sound

    // Shared with the callback.
    std::mutex mutex;
    std::condition_variable ended;
    Voice current;
    Voice fading;
    std::size_t fadeLeft = 0;      // frames of `fading` still to hand out
    std::uint64_t playing = 0;     // number of the latest play() or stop()
    std::uint64_t finished = 0;    // number of the latest play() handed out to its end
    std::uint64_t finishedAt = 0;  // the frame after its last one
    // The device's time line: frames handed out so far, and when frame 0 is played at the
    // earliest. A frame handed out at time t cannot be played before t, so each callback
    // bounds the time line from below; the device plays on steadily from there (and later
    // after a gap, which the next callbacks show).
    std::uint64_t handed = 0;
    Clock::time_point origin;
    Clock::time_point lastFill;

    ~Device()
    {
        if (id != 0)
            SDL_CloseAudioDevice(id);  // waits for the callback to return
        if (subsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool usable()
    {
        if (state == State::Unopened)
            open();
        if (state == State::Open && SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED)
            state = State::Failed;  // the device went away (server ended, unplugged)
        return state == State::Open;
    }

    void open()
    {
        state = State::Failed;
        // The application is Qt's: SDL must not take SIGINT/SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quorvex");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Quorvex");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return;
        subsystem = true;

        SDL_AudioSpec want{};
        want.freq = kFrequency;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = kBufferFrames;
        want.callback = &Device::fill;
        want.userdata = this;
        id =
            SDL_OpenAudioDevice(nullptr, 0, &want, &output,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                    SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (id == 0)
            return;
        // Once handed over, a buffer waits for about one more to play out before it is heard.
        tail = frames(output.samples);
        fadeFrames = std::max<std::size_t>(1, std::size_t(kFadeSeconds * output.freq));
        state = State::Open;
        // Runs from now on, feeding silence while nothing plays, so a sound starts without
        // the device having to start first.
        SDL_PauseAudioDevice(id, 0);
    }

    std::chrono::nanoseconds frames(std::uint64_t count) const
    {
        const std::uint64_t rate = std::uint64_t(output.freq);
        return std::chrono::seconds(count / rate) +
               std::chrono::nanoseconds((count % rate) * 1'000'000'000 / rate);
    }

    // Called with the mutex held: when frame `frame` will have been heard, at the earliest.
    Clock::time_point heard(std::uint64_t frame) const { return origin + frames(frame) + tail; }

    // The sound in the device's format, converted at its first use.
    const Samples& samples(const QString& name)
    {
        const QString key = name.toLower();
        auto found = cache.find(key);
        if (found == cache.end())
            found = cache.emplace(key, convert(res::wave(key))).first;
        return found->second;
    }

    Samples convert(const QByteArray& wave) const
    {
        Samples out;
        if (wave.isEmpty())
            return out;
        SDL_AudioSpec source{};
        Uint8* pcm = nullptr;
        Uint32 bytes = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(wave.constData(), int(wave.size())), 1, &source,
                            &pcm, &bytes))
            return out;
        // One conversion of the whole sound (SDL's streaming converter loses most of a sound
        // this short when it resamples).
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, output.format,
                              output.channels, output.freq) >= 0) {
            std::vector<Uint8> buffer(std::size_t(bytes) * std::size_t(std::max(cvt.len_mult, 1)));
            std::copy(pcm, pcm + bytes, buffer.begin());
            cvt.buf = buffer.data();
            cvt.len = int(bytes);
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                const int size = cvt.needed ? cvt.len_cvt : int(bytes);
                const auto* f = reinterpret_cast<const float*>(buffer.data());
                out.assign(f, f + std::size_t(size) / sizeof(float));
            }
        }
        SDL_FreeWAV(pcm);
        return out;
    }

    // Called with the mutex held: ends the current sound with a short fade.
    void cutOff()
    {
        if (current.samples && current.at < current.samples->size()) {
            fading = current;
            fadeLeft = fadeFrames;
        }
        current = {};
        ++playing;
    }

    void start(const Samples& sound)
    {
        cutOff();
        current = {&sound, 0};
    }

    // SDL's thread: the next buffer.
    static void SDLCALL fill(void* self, Uint8* stream, int len)
    {
        static_cast<Device*>(self)->mix(reinterpret_cast<float*>(stream),
                                        std::size_t(len) / sizeof(float));
    }

    void mix(float* out, std::size_t count)
    {
        const Clock::time_point now = Clock::now();
        const std::size_t channels = output.channels;
        std::fill(out, out + count, 0.0f);
        bool done = false;
        {
            std::lock_guard lock(mutex);
            const Clock::time_point bound = now - frames(handed);
            if (handed == 0)
                origin = bound;
            else
                origin = std::max(bound, origin - std::chrono::duration_cast<Clock::duration>(
                                                      (now - lastFill) * kDrift));
            lastFill = now;
            if (fading.samples) {
                const Samples& s = *fading.samples;
                std::size_t i = 0;
                for (; i < count && fading.at < s.size() && fadeLeft > 0; i += channels) {
                    const float gain = float(fadeLeft) / float(fadeFrames + 1);
                    for (std::size_t c = 0; c < channels; ++c)
                        out[i + c] += s[fading.at++] * gain;
                    --fadeLeft;
                }
                if (fading.at >= s.size() || fadeLeft == 0)
                    fading = {};
            }
            if (current.samples) {
                const Samples& s = *current.samples;
                const std::size_t n = std::min(count, s.size() - current.at);
                for (std::size_t i = 0; i < n; ++i)
                    out[i] += s[current.at + i];
                current.at += n;
                if (current.at >= s.size()) {
                    finished = playing;
                    finishedAt = handed + n / channels;
                    current = {};
                    done = true;
                }
            }
            handed += count / channels;
        }
        if (done)
            ended.notify_all();
    }
};

SdlSound::SdlSound() : device_(std::make_unique<Device>()) {}

SdlSound::~SdlSound() = default;

void SdlSound::play(const QString& name, bool wait)
{
    Device& d = *device_;
    if (!d.usable())
        return;
    const Samples& sound = d.samples(name);
    if (sound.empty())
        return;

    std::unique_lock lock(d.mutex);
    d.start(sound);
    if (!wait)
        return;
    const std::uint64_t mine = d.playing;
    // Should the device stop calling back, give up after the sound's length and some more.
    const auto length = std::chrono::nanoseconds(
        std::int64_t(1e9) * std::int64_t(sound.size() / d.output.channels) / d.output.freq);
    const Clock::time_point deadline =
        Clock::now() + length + 4 * d.tail + std::chrono::milliseconds(500);
    if (!d.ended.wait_until(lock, deadline,
                            [&] { return d.finished == mine || d.playing != mine; }))
        return;
    if (d.finished != mine)
        return;
    // Wait out what the device still holds; should it fall behind meanwhile (a gap), the
    // end moves later, so look again after each wait.
    for (Clock::time_point end = d.heard(d.finishedAt); Clock::now() < end;
         end = d.heard(d.finishedAt)) {
        lock.unlock();
        std::this_thread::sleep_until(std::min(end, deadline));
        lock.lock();
        if (Clock::now() >= deadline)
            break;
    }
}

void SdlSound::stop()
{
    Device& d = *device_;
    if (d.state != Device::State::Open)
        return;  // nothing was ever played, or nothing can be
    std::lock_guard lock(d.mutex);
    d.cutOff();
}

}  // namespace quorvex
