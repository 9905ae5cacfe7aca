#pragma once

#include "platform/Sound.h"

#include <memory>

namespace quorvex {

// Plays the embedded sounds (res::wave) on the default output of SDL's audio subsystem.
//
// - play(name, false) starts the sound and returns at once; a sound still playing is cut off
//   (faded out over a few milliseconds, so the cut does not click).
// - play(name, true) returns when the sound has been played out to its end, including the
//   time the device still holds it after it has been handed over.
// - stop() cuts off whatever plays.
// - A name without a sound does nothing (a sound still playing goes on).
// - The device is opened once, at the first play(). When it cannot be opened (no sound
//   server, no hardware) or is lost later, every call returns at once, and no new attempt
//   is made.
//
// Calls come from one thread (the GUI thread); SDL's own thread fills the device.
class SdlSound final : public SoundPlayer {
public:
    SdlSound();
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    void play(const QString& name, bool wait) override;
    void stop() override;

private:
    struct Device;
    std::unique_ptr<Device> device_;
};

}  // namespace quorvex
