#pragma once

#include "platform/Sound.h"

#include <chrono>
#include <memory>
#include <thread>

namespace quorvex {

// Plays the embedded sounds (res::wave) on the default output: a PulseAudio stream of its
// own where a PulseAudio server answers (PipeWire's included), else SDL's audio subsystem.
// Neither library is loaded before the device opens.
//
// - play(name, false) starts the sound and returns at once; a sound still playing is cut off
//   (faded out over a few milliseconds, so the cut does not click).
// - play(name, true) returns when the sound has been played out to its end, including the
//   time the device still holds it after it has been handed over.
// - stop() cuts off whatever plays.
// - A name without a sound does nothing (a sound still playing goes on).
//
// The device is opened and closed on a thread of its own, so a sound server that does not
// answer holds up no caller: an open that has not succeeded within kDeadlineMs, a device that
// stops taking sound and answering while a call waits for it, a device that went away (the
// server ended) or a failed open leave the player silent for now: every call returns at once.
// A later sound opens the device anew (a server restarted, or one that came up after the
// start, is found again), at the earliest kRetryFirstMs after the try before; while tries
// fail, the time between them doubles up to kRetryMostMs, and a new try waits until the
// device before it has closed. A device that
// still answers but is slow to start a sound releases a waiting call kDeadlineMs after the
// sound's end and plays it when it comes to it. The destructor waits for the close at most
// kDeadlineMs (not at all after an open that did not succeed in time or a device that stopped
// taking sound). Until the device is open, a sound started without waiting plays
// once it is (unless another call came first), and a waiting call waits for the open at most
// the sound's own length.
//
// While nothing plays, nothing is handed to the device: each sound has a PulseAudio stream of
// its own, which goes once the sound has been heard, so an idle program costs neither itself
// nor the sound server anything.
//
// The sounds are mixed by a sound::Mixer; this class keeps the device's life around it and
// the waits of its callers. Calls come from one thread (the GUI thread); the output's own
// thread takes the sound.
class Speaker final : public SoundPlayer {
public:
    enum class Opening {
        AtFirstSound,  // the first play() opens the device
        WhenAsked,     // openDevice() does; a waiting play() before it does too
    };
    static constexpr int kDeadlineMs = 400;
    static constexpr int kRetryFirstMs = 1000;
    static constexpr int kRetryMostMs = 10000;

    explicit Speaker(Opening opening = Opening::AtFirstSound);
    ~Speaker() override;
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Starts opening the device in the background, unless that has already begun.
    void openDevice();

    void play(Sound sound, Wait wait) override;
    // The sound of resource `name` (any case); `wait`: until it has been heard to its end.
    void play(const QString& name, bool wait);
    void stop() override;

private:
    struct Device;
    // Opens a new device in place of one that failed, when a try is due; whether it did.
    bool reopenIfFailed();

    std::shared_ptr<Device> device_;
    Opening opening_;
    std::thread worker_;
    // The device given up for a new one, until its thread has closed it.
    std::shared_ptr<Device> retired_;
    std::thread retiredWorker_;
    std::chrono::steady_clock::time_point retryAt_{};
    int failedTries_ = 0;  // tries in a row whose device played nothing to its end
};

}  // namespace quorvex
