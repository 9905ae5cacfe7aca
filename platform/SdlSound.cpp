#include "platform/SdlSound.h"

#include "platform/Log.h"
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
// Silence handed out ahead of a sound once the device has run dry.
constexpr double kLeadSeconds = 0.005;
// What the device is asked for. The sounds have 11025 and 22050 Hz, so 44100 Hz converts
// them by whole factors; a device that wants something else gets it (except the sample
// format: the mixing below works in float).
constexpr int kFrequency = 44100;
constexpr Uint16 kBufferFrames = 512;  // about 12 ms
// How fast the estimate of the device's time line may move earlier, as a fraction of the time
// passing, so it follows a sound card whose clock runs a little fast (real ones are off by
// far less than this).
constexpr double kDrift = 1e-3;
// How long opening and closing the device may take, and how much later than expected the
// device may take the end of a sound a caller waits for, before it counts as not answering.
constexpr std::chrono::milliseconds kDeadline(SdlSound::kDeadlineMs);

// A sound converted to the device's format: interleaved float frames.
using Samples = std::vector<float>;

Clock::duration lasting(double seconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

struct SdlSound::Device {
    enum class State { Unopened, Opening, Open, Failed };

    // Voices the callback mixes. Their samples belong to the cache, which only grows.
    struct Voice {
        const Samples* samples = nullptr;
        std::size_t at = 0;  // next sample (not frame) to hand out
    };

    // A sound as stored, and once the device is open, in its format.
    struct Sound {
        SDL_AudioSpec source{};
        std::vector<Uint8> pcm;
        double seconds = 0;
        bool converted = false;
        Samples samples;
    };

    // Written by the opening thread before `state` becomes Open; read-only afterwards.
    bool subsystem = false;
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec output{};
    std::chrono::nanoseconds tail{};  // from handing a frame over to hearing it
    std::size_t fadeFrames = 1;
    std::size_t leadFrames = 1;

    // By lower-case name; null: no such sound. Taken after `mutex` when both are held.
    std::mutex cacheMutex;
    std::map<QString, std::unique_ptr<Sound>> cache;

    std::mutex mutex;
    // Guarded by `mutex`: the device's life.
    State state = State::Unopened;
    Clock::time_point openDeadline;
    QString pending;                  // started without waiting before the device was open
    bool closeWanted = false;         // the player goes
    bool closing = false;             // the device is being closed: the callback no longer waits
    bool threadDone = false;          // the device is closed and the subsystem shut down
    bool stalled = false;             // the open device stopped taking sound
    bool silenceTold = false;         // why the player is silent has been logged
    std::condition_variable changed;  // any of the above

    // Guarded by `mutex`, shared with the callback.
    std::condition_variable ended;  // a sound has been handed out to its end
    std::condition_variable work;   // there is something to hand out, or the device closes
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

    // Called with the mutex held, or before the thread starts: logs, once, why the player is
    // silent from now on.
    void tellSilent(const QString& why)
    {
        if (silenceTold)
            return;
        silenceTold = true;
        qCInfo(lcSound).noquote() << "no sound from now on:" << why;
    }

    // The opening thread: opens, keeps the device until the player goes, closes.
    static void run(const std::shared_ptr<Device>& d)
    {
        QString why;
        const bool opened = d->openOutput(why);
        std::unique_lock lock(d->mutex);
        if (!opened)
            d->tellSilent(why);
        else if (!d->closeWanted && Clock::now() > d->openDeadline)
            d->tellSilent(QStringLiteral("the audio device opened later than %1 ms after it was "
                                         "asked for")
                              .arg(kDeadline.count()));
        if (opened && !d->closeWanted && Clock::now() <= d->openDeadline) {
            d->state = State::Open;
            if (!d->pending.isEmpty()) {
                if (Sound* s = d->lookup(d->pending))
                    d->start(d->convert(*s));
            }
            d->pending.clear();
            d->changed.notify_all();
            lock.unlock();
            SDL_PauseAudioDevice(d->id, 0);
            lock.lock();
            d->changed.wait(lock, [&] { return d->closeWanted; });
        } else {
            d->state = State::Failed;  // stays silent from here on, also when opened too late
            d->pending.clear();
            d->changed.notify_all();
        }
        d->closing = true;
        d->work.notify_all();
        lock.unlock();
        if (d->id != 0)
            SDL_CloseAudioDevice(d->id);  // waits for the callback to return
        if (d->subsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);  // also ends its device-watching thread
        // What SDL set up for it (its D-Bus connection, for one), and the hints set before
        // the open, also when the subsystem did not start.
        SDL_Quit();
        lock.lock();
        d->threadDone = true;
        d->changed.notify_all();
    }

    // On failure `why` tells what went wrong.
    bool openOutput(QString& why)
    {
        // The application is Qt's: SDL must not take SIGINT/SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quorvex");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Quorvex");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = QStringLiteral("SDL's audio did not start: %1")
                      .arg(QString::fromUtf8(SDL_GetError()));
            return false;
        }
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
        if (id == 0) {
            why =
                QStringLiteral("no audio device opened: %1").arg(QString::fromUtf8(SDL_GetError()));
            return false;
        }
        // Once handed over, a buffer waits for about one more to play out before it is heard.
        tail = frames(output.samples);
        fadeFrames = std::max<std::size_t>(1, std::size_t(kFadeSeconds * output.freq));
        leadFrames = std::size_t(kLeadSeconds * output.freq);
        return true;
    }

    std::chrono::nanoseconds frames(std::uint64_t count) const
    {
        const std::uint64_t rate = std::uint64_t(output.freq);
        return std::chrono::seconds(count / rate) +
               std::chrono::nanoseconds((count % rate) * 1'000'000'000 / rate);
    }

    // Called with the mutex held: when frame `frame` will have been heard, at the earliest.
    Clock::time_point heard(std::uint64_t frame) const { return origin + frames(frame) + tail; }

    // The stored sound `name`, read at its first use; null when there is none.
    Sound* lookup(const QString& name)
    {
        const QString key = name.toLower();
        std::lock_guard lock(cacheMutex);
        auto found = cache.find(key);
        if (found == cache.end())
            found = cache.emplace(key, load(res::wave(key))).first;
        return found->second.get();
    }

    static std::unique_ptr<Sound> load(const QByteArray& wave)
    {
        if (wave.isEmpty())
            return nullptr;
        auto sound = std::make_unique<Sound>();
        Uint8* pcm = nullptr;
        Uint32 bytes = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(wave.constData(), int(wave.size())), 1,
                            &sound->source, &pcm, &bytes))
            return nullptr;
        sound->pcm.assign(pcm, pcm + bytes);
        SDL_FreeWAV(pcm);
        const int frameBytes = int(SDL_AUDIO_BITSIZE(sound->source.format) / 8) *
                               std::max<int>(1, sound->source.channels);
        if (sound->source.freq <= 0 || frameBytes <= 0)
            return nullptr;
        sound->seconds = double(bytes) / frameBytes / sound->source.freq;
        return sound;
    }

    // The sound in the device's format, converted at its first use; only once the device is
    // open.
    const Samples& convert(Sound& sound)
    {
        std::lock_guard lock(cacheMutex);
        if (sound.converted)
            return sound.samples;
        sound.converted = true;
        // One conversion of the whole sound (SDL's streaming converter loses most of a sound
        // this short when it resamples).
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, sound.source.format, sound.source.channels, sound.source.freq,
                              output.format, output.channels, output.freq) < 0)
            return sound.samples;
        std::vector<Uint8> buffer(sound.pcm.size() * std::size_t(std::max(cvt.len_mult, 1)));
        std::copy(sound.pcm.begin(), sound.pcm.end(), buffer.begin());
        cvt.buf = buffer.data();
        cvt.len = int(sound.pcm.size());
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
            const int size = cvt.needed ? cvt.len_cvt : int(sound.pcm.size());
            const auto* f = reinterpret_cast<const float*>(buffer.data());
            sound.samples.assign(f, f + std::size_t(size) / sizeof(float));
        }
        return sound.samples;
    }

    // Called with the mutex held: ends the current sound with a short fade.
    void cutOff()
    {
        if (current.samples && current.at < current.samples->size()) {
            fading = current;
            fadeLeft = fadeFrames;
            work.notify_all();
        }
        current = {};
        ++playing;
    }

    // Called with the mutex held.
    void start(const Samples& sound)
    {
        cutOff();
        if (sound.empty())
            return;
        current = {&sound, 0};
        work.notify_all();
    }

    // SDL's thread: the next buffer.
    static void SDLCALL fill(void* self, Uint8* stream, int len)
    {
        static_cast<Device*>(self)->mix(reinterpret_cast<float*>(stream),
                                        std::size_t(len) / sizeof(float));
    }

    void mix(float* out, std::size_t count)
    {
        const std::size_t channels = output.channels;
        std::fill(out, out + count, 0.0f);
        bool done = false;
        {
            std::unique_lock lock(mutex);
            // Nothing to play: hand nothing over (the device runs dry) until there is.
            const bool ranDry = !closing && !current.samples && !fading.samples;
            work.wait(lock, [&] { return closing || current.samples || fading.samples; });
            if (!current.samples && !fading.samples)
                return;
            // A stream that ran dry starts again with the next buffer; a few milliseconds of
            // silence ahead of the sound keep its start from being lost meanwhile.
            if (ranDry) {
                const std::size_t lead = std::min(count, leadFrames * channels);
                out += lead;
                count -= lead;
                handed += lead / channels;
            }
            const Clock::time_point now = Clock::now();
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

SdlSound::SdlSound(Opening opening) : device_(std::make_shared<Device>()), opening_(opening) {}

SdlSound::~SdlSound()
{
    if (!worker_.joinable())
        return;
    Device& d = *device_;
    bool closed = false;
    {
        std::unique_lock lock(d.mutex);
        d.closeWanted = true;
        d.changed.notify_all();
        // A device that has not opened in time, or has stopped taking sound, will not close
        // in time either: no wait for it.
        const bool hopeless =
            d.stalled || (d.state == Device::State::Opening && Clock::now() > d.openDeadline);
        closed = !hopeless && d.changed.wait_for(lock, kDeadline, [&] { return d.threadDone; });
    }
    // A device that does not close in time is left to its thread, which keeps what it uses.
    if (closed) {
        worker_.join();
    } else {
        qCInfo(lcSound) << "the audio device did not close within" << kDeadline.count()
                        << "ms; it is left to close on its own";
        worker_.detach();
    }
}

void SdlSound::openDevice()
{
    Device& d = *device_;
    std::lock_guard lock(d.mutex);
    if (d.state != Device::State::Unopened)
        return;
    d.state = Device::State::Opening;
    d.openDeadline = Clock::now() + kDeadline;
    worker_ = std::thread([device = device_] { Device::run(device); });
}

void SdlSound::play(const QString& name, bool wait)
{
    Device& d = *device_;
    Device::Sound* sound = d.lookup(name);
    if (!sound) {
        qCInfo(lcSound).noquote() << "sound" << name << "not played: no such sound, or unreadable";
        return;
    }
    if (wait || opening_ == Opening::AtFirstSound)
        openDevice();

    std::unique_lock lock(d.mutex);
    if (d.state == Device::State::Unopened || d.state == Device::State::Opening) {
        if (d.state == Device::State::Opening && Clock::now() > d.openDeadline) {
            // The open takes too long: it counts as failed.
            d.tellSilent(QStringLiteral("the audio device did not open within %1 ms")
                             .arg(kDeadline.count()));
            return;
        }
        if (!wait) {
            d.pending = name;
            return;
        }
        d.pending.clear();
        d.changed.wait_until(lock, std::min(Clock::now() + lasting(sound->seconds), d.openDeadline),
                             [&] { return d.state != Device::State::Opening; });
    }
    if (d.state == Device::State::Opening) {
        d.tellSilent(
            QStringLiteral("the audio device did not open within %1 ms").arg(kDeadline.count()));
        return;
    }
    if (d.state != Device::State::Open)
        return;
    if (SDL_GetAudioDeviceStatus(d.id) == SDL_AUDIO_STOPPED) {
        d.state = Device::State::Failed;  // the device went away (server ended, unplugged)
        d.tellSilent(QStringLiteral("the audio device stopped (sound server ended, unplugged)"));
        return;
    }
    lock.unlock();
    const Samples& samples = d.convert(*sound);
    lock.lock();
    if (samples.empty())
        qCInfo(lcSound).noquote() << "sound" << name
                                  << "not played: not convertible to the device's format";
    d.start(samples);
    if (!wait || samples.empty())
        return;
    const std::uint64_t mine = d.playing;
    const auto length = d.frames(samples.size() / d.output.channels);
    const Clock::time_point deadline = Clock::now() + length + d.tail + kDeadline;
    if (!d.ended.wait_until(lock, deadline,
                            [&] { return d.finished == mine || d.playing != mine; })) {
        // The device has stopped taking sound (a sound server that does not answer).
        d.state = Device::State::Failed;
        d.stalled = true;
        d.tellSilent(QStringLiteral("the audio device stopped taking sound: a sound was not "
                                    "played out %1 ms after its end")
                         .arg(kDeadline.count()));
        d.cutOff();
        return;
    }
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
    std::lock_guard lock(d.mutex);
    d.pending.clear();
    if (d.state == Device::State::Open)
        d.cutOff();
}

}  // namespace quorvex
