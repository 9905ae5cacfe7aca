#include "platform/Speaker.h"

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SoundOutput.h"
#include "platform/Wave.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvex {

namespace {

using sound::Clock;

// How long opening and closing the device may take, and how much later than expected the
// device may take the end of a sound a caller waits for, before it counts as not answering.
constexpr std::chrono::milliseconds kDeadline(Speaker::kDeadlineMs);
// How long a device that still answers takes at most to say so.
constexpr std::chrono::milliseconds kAnswer(100);

// A sound converted to the device's format: interleaved float frames.
using Samples = std::vector<float>;

Clock::duration lasting(double seconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

struct Speaker::Device final : sound::Feed {
    enum class State { Unopened, Opening, Open, Failed };

    // Voices the mixer plays. Their samples belong to the cache, which only grows.
    struct Voice {
        const Samples* samples = nullptr;
        std::size_t at = 0;  // next sample (not frame) to hand out
    };

    // A sound as stored, and once the device is open, in its format.
    struct Sound {
        wave::Pcm source;
        bool converted = false;
        Samples samples;
    };

    // Written by the opening thread before `state` becomes Open; read-only afterwards.
    std::unique_ptr<sound::Output> output;
    sound::Format format;
    std::size_t fadeFrames = 1;

    // By lower-case name; null: no such sound. Taken after `mutex` when both are held.
    std::mutex cacheMutex;
    std::map<QString, std::unique_ptr<Sound>> cache;

    // Held from the start of a sound until the output has been woken for it, so that the output
    // takes each sound once, in the order they started: a wake cuts off what the one before it
    // took. Taken before `mutex` when both are held.
    std::mutex startMutex;

    std::mutex mutex;
    // Guarded by `mutex`: the device's life.
    State state = State::Unopened;
    Clock::time_point openDeadline;
    QString pending;                  // started without waiting before the device was open
    bool closeWanted = false;         // the player goes
    bool closing = false;             // the device is being closed: the output no longer waits
    bool threadDone = false;          // the device is closed
    bool stalled = false;             // the open device stopped taking sound
    bool silenceTold = false;         // why the player is silent has been logged
    std::condition_variable changed;  // any of the above

    // Guarded by `mutex`, shared with the output's thread.
    std::condition_variable ended;  // a sound has been handed out to its end
    std::condition_variable work;   // there is something to hand out, or the device closes
    Voice current;
    Voice fading;
    std::size_t fadeLeft = 0;      // frames of `fading` still to hand out
    std::uint64_t playing = 0;     // number of the latest play() or stop()
    std::uint64_t finished = 0;    // number of the latest play() handed out to its end
    std::uint64_t finishedAt = 0;  // the frame after its last one
    std::uint64_t handed = 0;      // frames handed out so far: the output's time line

    // Called with the mutex held, or before the thread starts: logs, once, why this device
    // plays nothing (a later sound opens a new one).
    void tellSilent(const QString& why)
    {
        if (silenceTold)
            return;
        silenceTold = true;
        qCInfo(lcSound).noquote() << "no sound for now:" << why;
    }

    static QString lateOpen()
    {
        return QStringLiteral("the audio device did not open within %1 ms").arg(kDeadline.count());
    }

    // The device went away (the server ended, the card was unplugged): it plays nothing more,
    // and closes at once when it is given up.
    void gone()
    {
        state = State::Failed;
        tellSilent(QStringLiteral("the audio device stopped (sound server ended, unplugged)"));
    }

    // The opening thread: opens, keeps the device until the player goes, closes.
    static void run(const std::shared_ptr<Device>& d)
    {
        QString why;
        std::unique_ptr<sound::Output> out = d->openOutput(why);
        std::unique_lock starting(d->startMutex);
        std::unique_lock lock(d->mutex);
        const bool late = Clock::now() > d->openDeadline;
        if (!out)
            d->tellSilent(late ? lateOpen() : why);
        else if (!d->closeWanted && late)
            d->tellSilent(QStringLiteral("the audio device opened later than %1 ms after it was "
                                         "asked for")
                              .arg(kDeadline.count()));
        if (out && !d->closeWanted && !late) {
            d->output = std::move(out);
            d->format = d->output->format();
            d->fadeFrames = sound::fadeFrames(d->format.rate);
            d->state = State::Open;
            bool started = false;
            if (!d->pending.isEmpty()) {
                if (Sound* s = d->lookup(d->pending)) {
                    d->start(d->convert(*s));
                    started = true;
                }
            }
            d->pending.clear();
            d->changed.notify_all();
            if (started) {
                lock.unlock();
                d->output->wake();
                lock.lock();
            }
            starting.unlock();
            d->changed.wait(lock, [&] { return d->closeWanted; });
        } else {
            d->state = State::Failed;  // plays nothing, also when opened too late
            d->pending.clear();
            d->changed.notify_all();
            starting.unlock();
        }
        d->closing = true;
        d->work.notify_all();
        lock.unlock();
        if (d->output)
            d->output->close();
        else if (out)
            out->close();
        lock.lock();
        d->threadDone = true;
        d->changed.notify_all();
    }

    // Our own PulseAudio stream first; SDL when no PulseAudio server answers at once. Null
    // when neither opens.
    std::unique_ptr<sound::Output> openOutput(QString& why)
    {
        std::unique_ptr<sound::Output> pulse = sound::pulseOutput();
        QString pulseWhy;
        if (pulse->open(*this, openDeadline, pulseWhy)) {
            qCDebug(lcSound) << "playing through PulseAudio";
            return pulse;
        }
        if (Clock::now() > openDeadline) {
            why = pulseWhy;
            return nullptr;
        }
        qCDebug(lcSound).noquote() << "no PulseAudio server (" + pulseWhy + "); trying SDL";
        std::unique_ptr<sound::Output> sdl = sound::sdlOutput();
        QString sdlWhy;
        if (sdl->open(*this, openDeadline, sdlWhy)) {
            qCDebug(lcSound) << "playing through SDL";
            return sdl;
        }
        why = pulseWhy + "; " + sdlWhy;
        return nullptr;
    }

    std::chrono::nanoseconds frames(std::uint64_t count) const
    {
        return sound::frameTime(count, format.rate);
    }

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

    static std::unique_ptr<Sound> load(const QByteArray& file)
    {
        if (file.isEmpty())
            return nullptr;
        auto sound = std::make_unique<Sound>();
        sound->source = wave::read(file);
        if (sound->source.rate <= 0)
            return nullptr;
        return sound;
    }

    // The sound in the device's format, converted at its first use; only once the device is
    // open.
    const Samples& convert(Sound& sound)
    {
        std::lock_guard lock(cacheMutex);
        if (!sound.converted) {
            sound.converted = true;
            sound.samples = wave::convert(sound.source, format.rate, format.channels);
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

    // Called with the mutex held: the current sound has been handed out to its end, frame
    // `end` of the time line being the one after its last.
    void handedOut(std::uint64_t end)
    {
        finished = playing;
        finishedAt = end;
        current = {};
    }

    // ---- what the output pulls ----

    bool busy() override
    {
        std::lock_guard lock(mutex);
        return current.samples || fading.samples;
    }

    bool waitForWork() override
    {
        std::unique_lock lock(mutex);
        work.wait(lock, [&] { return closing || current.samples || fading.samples; });
        return !closing;
    }

    bool take(std::vector<float>& out, std::size_t lead, std::uint64_t& first) override
    {
        out.clear();
        bool done = false;
        {
            std::lock_guard lock(mutex);
            fading = {};  // the output ends what it holds of a sound cut off
            first = handed;
            if (current.samples) {
                const Samples& s = *current.samples;
                const auto channels = std::size_t(format.channels);
                out.assign(lead * channels, 0.0f);
                out.insert(out.end(), s.begin() + std::ptrdiff_t(current.at), s.end());
                handed += out.size() / channels;
                handedOut(handed);
                done = true;
            }
        }
        if (done)
            ended.notify_all();
        return done;
    }

    bool mix(float* out, std::size_t count, std::size_t lead) override
    {
        const auto channels = std::size_t(format.channels);
        std::fill(out, out + count * channels, 0.0f);
        bool sound = false;
        bool done = false;
        {
            std::lock_guard lock(mutex);
            lead = std::min(lead, count);
            float* o = out + lead * channels;
            const std::size_t samples = (count - lead) * channels;
            if (fading.samples) {
                const Samples& s = *fading.samples;
                for (std::size_t i = 0; i < samples && fading.at < s.size() && fadeLeft > 0;
                     i += channels) {
                    const float gain = sound::fadeGain(fadeLeft, fadeFrames);
                    for (std::size_t c = 0; c < channels; ++c)
                        o[i + c] += s[fading.at++] * gain;
                    --fadeLeft;
                }
                if (fading.at >= s.size() || fadeLeft == 0)
                    fading = {};
                sound = true;
            }
            if (current.samples) {
                const Samples& s = *current.samples;
                const std::size_t n = std::min(samples, s.size() - current.at);
                for (std::size_t i = 0; i < n; ++i)
                    o[i] += s[current.at + i];
                current.at += n;
                if (current.at >= s.size()) {
                    handedOut(handed + lead + n / channels);
                    done = true;
                }
                sound = true;
            }
            handed += count;
        }
        if (done)
            ended.notify_all();
        return sound;
    }
};

Speaker::Speaker(Opening opening) : device_(std::make_shared<Device>()), opening_(opening) {}

Speaker::~Speaker()
{
    if (retiredWorker_.joinable()) {
        // As below: a device that stopped taking sound does not close in time either.
        std::unique_lock lock(retired_->mutex);
        const bool done = retired_->threadDone ||
                          (!retired_->stalled && retired_->changed.wait_for(lock, kDeadline, [&] {
                              return retired_->threadDone;
                          }));
        lock.unlock();
        if (done)
            retiredWorker_.join();
        else
            retiredWorker_.detach();
    }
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

void Speaker::openDevice()
{
    Device& d = *device_;
    std::lock_guard lock(d.mutex);
    if (d.state != Device::State::Unopened)
        return;
    d.state = Device::State::Opening;
    d.openDeadline = Clock::now() + kDeadline;
    try {
        worker_ = std::thread([device = device_] { Device::run(device); });
    } catch (const std::system_error& e) {
        // No thread to open the device on (a limit on processes or memory): no sound.
        d.state = Device::State::Failed;
        d.tellSilent(QStringLiteral("no thread for the audio device: %1")
                         .arg(QString::fromLocal8Bit(e.what())));
    }
}

bool Speaker::reopenIfFailed()
{
    const Clock::time_point now = Clock::now();
    bool served = false;
    {
        std::lock_guard lock(device_->mutex);
        if (device_->state != Device::State::Failed || now < retryAt_)
            return false;
        served = device_->finished > 0;
    }
    if (retired_) {
        // Only one device closes at a time: a thread that hangs in a close is not joined by
        // another one for each sound.
        std::unique_lock lock(retired_->mutex);
        if (!retired_->threadDone)
            return false;
        lock.unlock();
        retiredWorker_.join();
        retired_.reset();
    }
    {
        std::lock_guard lock(device_->mutex);
        device_->closeWanted = true;
        device_->changed.notify_all();
    }
    // A device that played a sound to its end worked: after it, the first try comes soon.
    if (served)
        failedTries_ = 0;
    const int wait = kRetryFirstMs << std::min(failedTries_++, 4);
    retryAt_ = now + std::chrono::milliseconds(std::min(wait, kRetryMostMs));
    retired_ = std::exchange(device_, std::make_shared<Device>());
    retiredWorker_ = std::move(worker_);
    if (!retiredWorker_.joinable())
        retired_.reset();  // it never had a thread (none could be made): nothing to close
    qCDebug(lcSound) << "opening the audio device again";
    openDevice();
    return true;
}

void Speaker::play(const QString& name, bool wait)
{
    if (!device_->lookup(name)) {
        qCInfo(lcSound).noquote() << "sound" << name << "not played: no such sound, or unreadable";
        return;
    }
    if (wait || opening_ == Opening::AtFirstSound)
        openDevice();
    reopenIfFailed();
    Device& d = *device_;
    Device::Sound* sound = d.lookup(name);
    if (!sound)
        return;

    std::unique_lock lock(d.mutex);
    if (d.state == Device::State::Unopened || d.state == Device::State::Opening) {
        if (d.state == Device::State::Opening && Clock::now() > d.openDeadline) {
            // The open takes too long: it counts as failed.
            d.tellSilent(Device::lateOpen());
            return;
        }
        if (!wait) {
            d.pending = name;
            return;
        }
        d.pending.clear();
        d.changed.wait_until(
            lock, std::min(Clock::now() + lasting(sound->source.seconds()), d.openDeadline),
            [&] { return d.state != Device::State::Opening; });
    }
    if (d.state == Device::State::Opening) {
        d.tellSilent(Device::lateOpen());
        return;
    }
    if (d.state != Device::State::Open)
        return;
    sound::Output& out = *d.output;
    if (!out.alive()) {
        // The server has gone since the last sound; one that is back (restarted) plays this.
        d.gone();
        lock.unlock();
        if (reopenIfFailed())
            play(name, wait);
        return;
    }
    lock.unlock();
    const Samples& samples = d.convert(*sound);
    std::unique_lock starting(d.startMutex);
    lock.lock();
    if (samples.empty())
        qCInfo(lcSound).noquote() << "sound" << name
                                  << "not played: not convertible to the device's format";
    d.start(samples);
    const std::uint64_t mine = d.playing;
    lock.unlock();
    out.wake();
    starting.unlock();
    if (!wait || samples.empty())
        return;
    lock.lock();
    const auto length = d.frames(samples.size() / std::size_t(d.format.channels));
    const Clock::time_point deadline =
        Clock::now() + length + d.frames(sound::kBufferFrames) + kDeadline;
    const auto givesUp = [&] {
        // A device that went away meanwhile did not stall: it closes at once.
        if (!out.alive()) {
            d.gone();
            d.cutOff();
            return;
        }
        // The device has stopped taking sound (a sound server that does not answer).
        d.state = Device::State::Failed;
        d.stalled = true;
        d.tellSilent(QStringLiteral("the audio device stopped taking sound: a sound was not "
                                    "played out %1 ms after its end")
                         .arg(kDeadline.count()));
        d.cutOff();
    };
    const auto handedOut = [&] { return d.finished == mine || d.playing != mine; };
    const auto late = [&] {
        qCInfo(lcSound).noquote() << "sound" << name << "not yet heard at its deadline: "
                                  << "the audio device is slow to start; it plays on";
    };
    // Shortly before the deadline, a device that has not taken the whole sound yet is asked
    // whether it still answers. Should it not have taken it by the deadline, one that answered
    // is slow to start (a sink waking up, say): the call returns and the sound plays on by
    // itself. One that did not answer has stopped.
    if (!d.ended.wait_until(lock, deadline - kAnswer, handedOut)) {
        lock.unlock();
        const bool answers = out.answers(deadline);
        lock.lock();
        if (!d.ended.wait_until(lock, deadline, handedOut)) {
            if (!answers) {
                givesUp();
                return;
            }
            late();
            return;
        }
    }
    if (d.finished != mine)
        return;
    // Wait out what the device still holds. The output's estimate of when the last frame is
    // heard is checked with the device before the call returns; should the device have
    // fallen behind meanwhile (a gap), the end moves later and the wait goes on.
    const std::uint64_t last = d.finishedAt;
    lock.unlock();
    for (;;) {
        const Clock::time_point end = out.heardAt(last);
        if (Clock::now() < end) {
            if (end >= deadline) {
                // The device will play it, later than the call may wait.
                std::this_thread::sleep_until(deadline);
                late();
                break;
            }
            std::this_thread::sleep_until(end);
            continue;
        }
        // Asked with less time left than a device that answers takes at most, a device that
        // has answered so far (it told where the sound ends) may answer after the deadline:
        // it is slow, not stopped.
        const Clock::time_point asked = Clock::now();
        if (!out.refresh(deadline)) {
            if (out.alive() && deadline - asked < kAnswer) {
                late();
                break;
            }
            lock.lock();
            givesUp();
            return;
        }
        if (Clock::now() >= out.heardAt(last))
            break;
    }
}

void Speaker::stop()
{
    Device& d = *device_;
    {
        std::lock_guard lock(d.mutex);
        d.pending.clear();
        if (d.state != Device::State::Open)
            return;
        d.cutOff();
    }
    d.output->wake();  // the fade is still to be handed out
}

}  // namespace quorvex
