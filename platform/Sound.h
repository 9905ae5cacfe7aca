#pragma once

#include <QString>

namespace quorvex {

// Plays the program's embedded sounds. A new sound cuts off one still playing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // `wait`: return only when the sound has ended; else return at once.
    virtual void play(const QString& name, bool wait) = 0;
    // Stops whatever plays.
    virtual void stop() = 0;
};

// Plays nothing; for a machine without sound.
class SilentSound final : public SoundPlayer {
public:
    void play(const QString&, bool) override {}
    void stop() override {}
};

}  // namespace quorvex
