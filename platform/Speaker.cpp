#include "platform/Speaker.h"

#include "platform/Log.h"
#include "platform/Mixer.h"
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

// The stored sounds of one device, by lower-case name, each read at its first use and
// converted to the device's format at its first use once the device is open. The cache only
// grows: a sound found stays, and so do its samples, which the mixer plays. Its lock is taken
// after the device's when both are held.
class SoundCache {
public:
    // A sound as stored, and once the device is open, in its format.
    struct Sound {
        wave::Pcm source;
        bool converted = false;
        Samples samples;
    };

    // The stored sound `name`, read at its first use; null when there is none.
    Sound* lookup(const QString& name)
    {
        const QString key = name.toLower();
        std::lock_guard lock(mutex_);
        auto found = sounds_.find(key);
        if (found == sounds_.end())
            found = sounds_.emplace(key, load(res::wave(key))).first;
        return found->second.get();
    }

    // `sound` in `format`, converted at its first use.
    const Samples& convert(Sound& sound, const sound::Format& format)
    {
        std::lock_guard lock(mutex_);
        if (!sound.converted) {
            sound.converted = true;
            sound.samples = wave::convert(sound.source, format.rate, format.channels);
        }
        return sound.samples;
    }

private:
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

    std::mutex mutex_;
    std::map<QString, std::unique_ptr<Sound>> sounds_;  // null: no such sound
};

}  // namespace

struct Speaker::Device final : sound::Feed {
    enum class State { Unopened, Opening, Open, Failed };

    // Written by the opening thread before `state` becomes Open; read-only afterwards.
    std::unique_ptr<sound::Output> output;
    sound::Format format;

    // What this device plays.
    using Sound = SoundCache::Sound;
    SoundCache sounds;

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

    // Guarded by `mutex`, shared with the output's thread. The mixer's sounds belong to the
    // cache, which only grows.
    std::condition_variable ended;  // a sound has been handed out to its end
    std::condition_variable work;   // there is something to hand out, or the device closes
    sound::Mixer mixer{sound::kRate, 1};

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
            d->mixer = sound::Mixer(d->format.rate, d->format.channels);
            d->state = State::Open;
            bool started = false;
            if (!d->pending.isEmpty()) {
                if (Sound* s = d->sounds.lookup(d->pending)) {
                    d->start(d->sounds.convert(*s, d->format));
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

    // Called with the mutex held: ends the current sound with a short fade.
    void cutOff()
    {
        mixer.cutOff();
        if (mixer.busy())
            work.notify_all();  // the fade is to be handed out
    }

    // Called with the mutex held.
    void start(const Samples& sound)
    {
        mixer.start(sound);
        if (mixer.busy())
            work.notify_all();
    }

    // Called with the mutex held, in `lock`: whether the device is open to play `sound`. Until
    // it is, a sound started without waiting is kept for the open, and a waiting one waits for
    // the open at most the sound's own length.
    bool awaitOpen(std::unique_lock<std::mutex>& lock, const QString& name, bool wait,
                   const Sound& sound)
    {
        if (state == State::Unopened || state == State::Opening) {
            if (state == State::Opening && Clock::now() > openDeadline) {
                // The open takes too long: it counts as failed.
                tellSilent(lateOpen());
                return false;
            }
            if (!wait) {
                pending = name;
                return false;
            }
            pending.clear();
            changed.wait_until(
                lock, std::min(Clock::now() + lasting(sound.source.seconds()), openDeadline),
                [&] { return state != State::Opening; });
        }
        if (state == State::Opening) {
            tellSilent(lateOpen());
            return false;
        }
        return state == State::Open;
    }

    // Called without the mutex, the device open: starts `sound`, cutting off what plays, and
    // has the output take it. `mine` becomes its number in the mixer. Its samples, empty when
    // it could not be converted (then it only cuts off).
    const Samples& begin(const QString& name, Sound& sound, std::uint64_t& mine)
    {
        const Samples& samples = sounds.convert(sound, format);
        std::unique_lock starting(startMutex);
        std::unique_lock lock(mutex);
        if (samples.empty())
            qCInfo(lcSound).noquote()
                << "sound" << name << "not played: not convertible to the device's format";
        start(samples);
        mine = mixer.playing();
        lock.unlock();
        output->wake();
        return samples;
    }

    // Called without the mutex: waits until sound `mine` of `count` frames, just started, has
    // been heard to its end, or until its deadline (its length, a device buffer and kDeadline)
    // has passed.
    void waitUntilHeard(const QString& name, std::size_t count, std::uint64_t mine)
    {
        std::unique_lock lock(mutex);
        const Clock::time_point deadline =
            Clock::now() + frames(count) + frames(sound::kBufferFrames) + kDeadline;
        const auto handedOut = [&] { return mixer.finished() == mine || mixer.playing() != mine; };
        // Shortly before the deadline, a device that has not taken the whole sound yet is asked
        // whether it still answers. Should it not have taken it by the deadline, one that
        // answered is slow to start (a sink waking up, say): the call returns and the sound
        // plays on by itself. One that did not answer has stopped.
        if (!ended.wait_until(lock, deadline - kAnswer, handedOut)) {
            lock.unlock();
            const bool answers = output->answers(deadline);
            lock.lock();
            if (!ended.wait_until(lock, deadline, handedOut)) {
                if (answers)
                    tellLate(name);
                else
                    giveUp();
                return;
            }
        }
        if (mixer.finished() != mine)
            return;
        const std::uint64_t last = mixer.finishedAt();
        lock.unlock();
        waitOutDevice(name, last, deadline);
    }

    // Called without the mutex: waits out what the device still holds up to frame `last` of
    // the time line. The output's estimate of when that frame is heard is checked with the
    // device before the call returns; should the device have fallen behind meanwhile (a
    // gap), the end moves later and the wait goes on.
    void waitOutDevice(const QString& name, std::uint64_t last, Clock::time_point deadline)
    {
        sound::Output& out = *output;
        for (;;) {
            const Clock::time_point end = out.heardAt(last);
            if (Clock::now() < end) {
                if (end >= deadline) {
                    // The device will play it, later than the call may wait.
                    std::this_thread::sleep_until(deadline);
                    tellLate(name);
                    return;
                }
                std::this_thread::sleep_until(end);
                continue;
            }
            // Asked with less time left than a device that answers takes at most, a device
            // that has answered so far (it told where the sound ends) may answer after the
            // deadline: it is slow, not stopped.
            const Clock::time_point asked = Clock::now();
            if (!out.refresh(deadline)) {
                if (out.alive() && deadline - asked < kAnswer) {
                    tellLate(name);
                    return;
                }
                std::lock_guard lock(mutex);
                giveUp();
                return;
            }
            if (Clock::now() >= out.heardAt(last))
                return;
        }
    }

    static void tellLate(const QString& name)
    {
        qCInfo(lcSound).noquote() << "sound" << name << "not yet heard at its deadline: "
                                  << "the audio device is slow to start; it plays on";
    }

    // Called with the mutex held: a sound waited for was not heard in time. The device plays
    // nothing more, and what it plays is cut off.
    void giveUp()
    {
        // A device that went away meanwhile did not stall: it closes at once.
        if (!output->alive()) {
            gone();
            cutOff();
            return;
        }
        // The device has stopped taking sound (a sound server that does not answer).
        state = State::Failed;
        stalled = true;
        tellSilent(QStringLiteral("the audio device stopped taking sound: a sound was not "
                                  "played out %1 ms after its end")
                       .arg(kDeadline.count()));
        cutOff();
    }

    // ---- what the output pulls ----

    bool busy() override
    {
        std::lock_guard lock(mutex);
        return mixer.busy();
    }

    bool waitForWork() override
    {
        std::unique_lock lock(mutex);
        work.wait(lock, [&] { return closing || mixer.busy(); });
        return !closing;
    }

    bool take(std::vector<float>& out, std::size_t lead, std::uint64_t& first) override
    {
        bool done = false;
        {
            std::lock_guard lock(mutex);
            done = mixer.take(out, lead, first);
        }
        if (done)
            ended.notify_all();
        return done;
    }

    bool mix(float* out, std::size_t count, std::size_t lead) override
    {
        sound::Mixer::Mixed mixed;
        {
            std::lock_guard lock(mutex);
            mixed = mixer.mix(out, count, lead);
        }
        if (mixed.ended)
            ended.notify_all();
        return mixed.sound;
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
        served = device_->mixer.finished() > 0;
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

void Speaker::play(Sound sound, Wait wait)
{
    play(soundName(sound), wait == Wait::UntilEnd);
}

void Speaker::play(const QString& name, bool wait)
{
    if (!device_->sounds.lookup(name)) {
        qCInfo(lcSound).noquote() << "sound" << name << "not played: no such sound, or unreadable";
        return;
    }
    if (wait || opening_ == Opening::AtFirstSound)
        openDevice();
    reopenIfFailed();
    Device& d = *device_;
    Device::Sound* sound = d.sounds.lookup(name);
    if (!sound)
        return;

    std::unique_lock lock(d.mutex);
    if (!d.awaitOpen(lock, name, wait, *sound))
        return;
    if (!d.output->alive()) {
        // The server has gone since the last sound; one that is back (restarted) plays this.
        d.gone();
        lock.unlock();
        if (reopenIfFailed())
            play(name, wait);
        return;
    }
    lock.unlock();
    std::uint64_t mine = 0;
    const Samples& samples = d.begin(name, *sound, mine);
    if (wait && !samples.empty())
        d.waitUntilHeard(name, samples.size() / std::size_t(d.format.channels), mine);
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
