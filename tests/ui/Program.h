#pragma once

// The three windows as the program creates them, with a sound recorder in place of the
// speaker, for widget tests on the offscreen platform.

#include <QApplication>
#include <QImage>
#include <QString>
#include <QTest>

#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "game/RandomSource.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace testing_support {

// Records every sound request as "name/sync" or "name/async".
class RecordingSound final : public quorvex::SoundPlayer {
public:
    void play(quorvex::Sound sound, quorvex::Wait wait) override
    {
        calls.push_back(quorvex::soundName(sound) + (wait == quorvex::Wait::UntilEnd
                                                         ? QStringLiteral("/sync")
                                                         : QStringLiteral("/async")));
    }
    void stop() override { calls.push_back(QStringLiteral("stop")); }
    std::vector<QString> calls;
};

QApplication& app();

// Draws the given colours in turn, over and over: a code known in advance.
class FixedRandom final : public quorvex::RandomSource {
public:
    explicit FixedRandom(std::vector<int> draws) : draws_(std::move(draws)) {}
    void reseed() override {}
    int below(int) override { return draws_[i_++ % draws_.size()]; }

private:
    std::vector<int> draws_;
    std::size_t i_ = 0;
};

class Program {
public:
    // The animations and waits run `speedUp` times faster than in the program; tests that
    // look at timing, or time their input into an animation, run at real speed (1).
    explicit Program(int speedUp = kFast);
    static constexpr int kFast = 8;
    ~Program();
    // Shows the main window and lets its slide-in finish.
    void showAndSettle();
    // Leaves the settings screen for the board ("Weiter").
    void toBoard();
    // Starts a game and waits until the lid is down.
    void start();
    // Clicks the palette peg of `colour` and lets it slide into its hole.
    void place(int colour);
    void placeRow(const std::array<std::int32_t, 4>& row);
    // The codes of the following games are `code` (colours that may stand together in a code
    // at the current settings), not drawn at random: a test that places a row of its own
    // knows whether the row wins.
    void setCode(const std::array<std::int32_t, 4>& code);

    RecordingSound sound;
    TForm1* form1 = nullptr;

private:
    std::optional<FixedRandom> code_;
};

// The colour of the board surface at a board point.
inline QRgb boardPixel(int x, int y)
{
    return Form1->hig->picture().pixel(x, y) | 0xff000000u;
}

// True when `picture` appears on the board with its top-left corner at (x, y): every
// pixel that is not its key colour (when keyed) matches.
bool onBoard(const QImage& picture, int x, int y, bool keyed);

}  // namespace testing_support
