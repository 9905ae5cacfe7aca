#pragma once

#include <QString>

namespace quorvex {

// The program's embedded sounds, each by the name of its resource.
enum class Sound {
    beg,    // the window has been built; closing begins
    tst,    // the click of a button or key
    stn,    // a palette peg starts to slide to its hole
    blub,   // a row has been scored and the game goes on
    no,     // the lid has come down over the code
    ende,   // the game is won
    bells,  // the game is lost
};

// The name of `sound`'s resource (res::wave()).
inline QString soundName(Sound sound)
{
    switch (sound) {
        case Sound::beg: return QStringLiteral("beg");
        case Sound::tst: return QStringLiteral("tst");
        case Sound::stn: return QStringLiteral("stn");
        case Sound::blub: return QStringLiteral("blub");
        case Sound::no: return QStringLiteral("no");
        case Sound::ende: return QStringLiteral("ende");
        case Sound::bells: return QStringLiteral("bells");
    }
    return {};
}

// How a call to play a sound returns.
enum class Wait {
    UntilEnd,  // once the sound has been heard to its end: the caller stands still meanwhile
    No,        // at once, the sound playing on
};

// Plays the program's embedded sounds. A new sound cuts off one still playing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(Sound sound, Wait wait) = 0;
    // Stops whatever plays.
    virtual void stop() = 0;
};

// Plays nothing; for a machine without sound.
class SilentSound final : public SoundPlayer {
public:
    void play(Sound, Wait) override {}
    void stop() override {}
};

}  // namespace quorvex
