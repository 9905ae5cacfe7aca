/*
 * Drives the main window with typed characters and checks their effect in four situations:
 * settings, ready board, running game and finished game. A shared helper brings a fresh program to
 * one of them, then parameterised cases send keys and look at the game's fields, the buttons and
 * the recorded sounds. Digits have their own cases, because 4, 6 and 8 choose the colour count on
 * the settings while digits place pegs on the board. The last test sends digits from timers while
 * an earlier key is still being handled, so it relies on the window running an event loop during
 * slides, questions and the lid drop.
 */
#include <gtest/gtest.h>

#include "support/TestNames.h"

#include <QTimer>

#include <algorithm>
#include <functional>

#include "Program.h"
#include "controls/XButton.h"

using namespace testing_support;

namespace {

// In the order a program passes through them: reach() walks through the earlier states to get to a
// later one.
enum class State { Settings, BoardReady, Playing, Finished };

struct KeyCase {
    const char* name;
    State state;
    char key;
    std::function<void(TForm1&)> check;
};

// A program brought to one of the states above.
class InState {
protected:
    // A failed ASSERT in here leaves this function but not the test body that called it.
    void reach(State state)
    {
        program.showAndSettle();
        if (state == State::Settings)
            return;
        program.toBoard();
        if (state == State::BoardReady)
            return;
        program.start();
        if (state == State::Finished) {
            // Row 0 of the grid holds the code, so placing it wins at the first attempt and ends
            // the game.
            program.placeRow(Form1->game.gitter[0]);
            ASSERT_FALSE(Form1->flow.lauf());
        }
    }
    // Built with the fixture, before the test body runs, so a test may use Form1 and set options
    // before it calls reach().
    Program program;
};

// InState is no gtest class itself, which lets fixtures with different parameter types share it.
class KeyboardTest : public InState, public ::testing::TestWithParam<KeyCase> {};

}  // namespace

// Plain characters reach the window's commands before the focused button sees them.
TEST_P(KeyboardTest, KeyInState)
{
    const auto& p = GetParam();
    reach(p.state);
    TForm1& f = *Form1;
    const auto before = f.game;
    program.sound.calls.clear();
    // The timer has to be set before the key goes out, because the key is not done until the
    // question is answered. In a finished game no question opens, hence the visibility check.
    if (p.key == 'A' || p.key == 'a') {
        // The abort question opens; decline it.
        QTimer::singleShot(30, [] {
            if (Form3->isVisible())
                QTest::keyClick(Form3, Qt::Key_Escape);
        });
    }
    // Without a focused control the window itself takes the key.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
    // 27 is the character code of Escape, sent as a key press rather than as text.
    if (p.key == 27)
        QTest::keyClick(target, Qt::Key_Escape);
    else
        QTest::keyClicks(target, QString(QChar(p.key)));
    (void)before;
    p.check(f);
}

// gtest takes letters, digits and underscores in a case name, so the readable names go through
// testName().
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardTest,
    ::testing::Values(KeyCase{"8 on settings", State::Settings, '8',
                              [](TForm1& f) {
                                  EXPECT_EQ(f.game.acht, 8);
                                  EXPECT_EQ(f.Label6->caption(), "6");
                              }},
                      KeyCase{"4 on settings", State::Settings, '4',
                              [](TForm1& f) { EXPECT_EQ(f.game.acht, 4); }},
                      KeyCase{"6 again does nothing", State::Settings, '6',
                              [](TForm1& f) { EXPECT_EQ(f.game.acht, 6); }},
                      KeyCase{"d on settings", State::Settings, 'd',
                              [](TForm1& f) {
                                  EXPECT_TRUE(f.game.doppelt);
                                  EXPECT_EQ(f.Label6->caption(), "7");
                              }},
                      KeyCase{"B on settings", State::Settings, 'B',
                              [](TForm1& f) { EXPECT_EQ(f.game.letzte, 11); }},
                      KeyCase{"1 on settings does nothing", State::Settings, '1',
                              [](TForm1& f) {
                                  EXPECT_EQ(f.game.acht, 6);
                                  // The board's button is still hidden, so the digit has not left
                                  // the settings.
                                  EXPECT_TRUE(f.XButton1->isHidden());
                              }},
                      KeyCase{"8 on the board", State::BoardReady, '8',
                              [](TForm1& f) { EXPECT_EQ(f.game.acht, 6); }},
                      KeyCase{"D on the board", State::BoardReady, 'D',
                              [](TForm1& f) { EXPECT_FALSE(f.game.doppelt); }},
                      KeyCase{"S on settings", State::Settings, 'S',
                              [](TForm1& f) { EXPECT_FALSE(f.flow.lauf()); }},
                      KeyCase{"s on the ready board", State::BoardReady, 's',
                              [](TForm1& f) {
                                  EXPECT_TRUE(f.flow.lauf());
                                  // 122 is the closed position, 34 steps of 4 pixels below -14.
                                  // Reading it right after the key shows that the key returns
                                  // after the drop has finished.
                                  EXPECT_EQ(f.deckel->y(), 122);
                              }},
                      KeyCase{"N on the ready board", State::BoardReady, 'N',
                              [](TForm1& f) { EXPECT_FALSE(f.flow.lauf()); }},
                      KeyCase{"N during a game", State::Playing, 'N',
                              [](TForm1& f) { EXPECT_EQ(f.XButton1->text(), "&Abbruch"); }},
                      KeyCase{"S during a game", State::Playing, 'S',
                              [](TForm1& f) { EXPECT_TRUE(f.flow.lauf()); }},
                      KeyCase{"a during a game asks", State::Playing, 'a',
                              [](TForm1& f) {
                                  EXPECT_TRUE(f.flow.lauf());
                                  EXPECT_EQ(f.XButton1->text(), "&Abbruch");
                              }},
                      KeyCase{"A in a finished game", State::Finished, 'A',
                              [](TForm1& f) { EXPECT_EQ(f.XButton1->text(), "&Neu"); }},
                      KeyCase{"n in a finished game", State::Finished, 'n',
                              [](TForm1& f) {
                                  EXPECT_TRUE(f.flow.lauf());
                                  // Rows of guesses count from 1, since row 0 is the code.
                                  EXPECT_EQ(f.game.zeile, 1);
                              }},
                      KeyCase{"t switches sound", State::Playing, 't',
                              [](TForm1& f) { EXPECT_FALSE(f.game.ton); }},
                      KeyCase{"x does nothing", State::Settings, 'x',
                              [](TForm1& f) {
                                  EXPECT_EQ(f.game.acht, 6);
                                  EXPECT_FALSE(f.flow.lauf());
                              }},
                      KeyCase{"Esc closes", State::BoardReady, 27,
                              [](TForm1& f) { EXPECT_TRUE(f.flow.quitting()); }}),
    [](const auto& info) { return testName(info.param.name); });

// A setting change ticks without waiting; the same colour count again is silent.
TEST(SettingsKeys, TickOnChangeOnly)
{
    Program program;
    program.showAndSettle();
    program.sound.calls.clear();
    // Six is the count at the start, so both 6s are silent; the first d switches duplicates on and
    // the second off, giving two ticks.
    QTest::keyClicks(Form1->XButton3, QStringLiteral("66dd"));
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"tst/async", "tst/async"}));
    EXPECT_FALSE(Form1->game.doppelt);
}

namespace {

struct DigitCase {
    const char* name;
    int colours;
    bool duplicates;
    State state;
    const char* keys;
    // Colour indices are one less than the digit: key 1 places colour 0.
    std::vector<int> placed;  // the colours the keys put into the row being filled
};

class DigitKeys : public InState, public ::testing::TestWithParam<DigitCase> {};

// The code of every game: no row the keys below type wins.
constexpr std::array<std::int32_t, 4> kCode = {3, 2, 1, 0};

}  // namespace

// On the board the digit keys place the colours in colour order, each peg sliding into its
// hole with the click's sound; where a click on the peg would place nothing (no such peg in
// play, the peg used up in the row, no row open), the key places nothing either.
TEST_P(DigitKeys, PlaceAsAClickOnThePeg)
{
    const auto& p = GetParam();
    TForm1& f = *Form1;
    // The options must be in place before reach() starts the game. The fixed code uses colours 0
    // to 3, which exist even with 4 colours.
    f.game.acht = static_cast<std::uint8_t>(p.colours);
    f.game.doppelt = p.duplicates;
    program.setCode(kCode);
    reach(p.state);
    // A copy taken after reach(), since a finished game does not stand at row 1, column 0.
    const quorvex::Game before = f.game;
    program.sound.calls.clear();
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(p.keys));

    const int row = before.zeile;
    const int placedBefore = before.spalte;
    const std::size_t n = p.placed.size();
    // The keys 4, 6 and 8 must not change the colour count once the board shows.
    EXPECT_EQ(f.game.acht, p.colours);
    // Counts pegs across a row change: "1234" moves from row 1, column 0 to row 2, column 0, so 1
    // * 4 + 0 - 0 = 4.
    EXPECT_EQ((f.game.zeile - row) * 4 + f.game.spalte - placedBefore, static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const int colour = p.placed[i];
        EXPECT_EQ(f.game.gitter[row][i], colour) << "column " << i;
        // Holes are indexed column first, the grid row first.
        const QPoint hole = f.board.st[i][row];
        EXPECT_TRUE(onBoard(f.pegs()[colour]->picture(), hole.x() + 3, hole.y() + 1, true))
            << "column " << i;
    }
    for (std::size_t i = n; i < 4; ++i)
        EXPECT_EQ(f.game.gitter[row][i], before.gitter[row][i]) << "column " << i;
    // Counts the slide's sound alone, because a completed row adds a sound of its own.
    EXPECT_EQ(std::count(program.sound.calls.begin(), program.sound.calls.end(),
                         QStringLiteral("stn/async")),
              static_cast<long>(n));
    // Every slid peg is back on its palette place.
    for (int c = 0; c < p.colours; ++c)
        EXPECT_EQ(f.pegs()[c]->pos(), f.board.posi(f.game.acht)[c]) << "colour " << c;
}

// In "332" the second 3 finds its peg used up and places nothing, so 2 goes into the second
// column. With duplicates, "3331" loses just the third 3.
INSTANTIATE_TEST_SUITE_P(
    Keys, DigitKeys,
    ::testing::Values(
        DigitCase{
            "1 to 4 fill a row in colour order", 6, false, State::Playing, "1234", {0, 1, 2, 3}},
        DigitCase{"8 and 7, not 9, with 8 colours", 8, false, State::Playing, "987", {7, 6}},
        DigitCase{"5 to 9 and 0 with 4 colours", 4, false, State::Playing, "5678904", {3}},
        DigitCase{"7 to 9 and 0 with 6 colours", 6, false, State::Playing, "78906", {5}},
        DigitCase{"a colour used up in the row", 6, false, State::Playing, "332", {2, 1}},
        DigitCase{
            "with duplicates twice, not three times", 6, true, State::Playing, "3331", {2, 2, 0}},
        DigitCase{"before Start", 6, false, State::BoardReady, "123", {}},
        DigitCase{"after the end", 6, false, State::Finished, "123", {}}),
    [](const auto& info) { return testName(info.param.name); });

// A digit that comes while a peg slides, while the abort question is open or while the lid
// drops places nothing, as a click then would.
TEST(DigitKeysTimed, NothingDuringASlideTheQuestionOrTheLidDrop)
{
    Program program;
    program.setCode(kCode);
    program.showAndSettle();
    program.toBoard();
    program.start();
    TForm1& f = *Form1;
    // Keys go to the focused control of the main window, as typed there.
    const auto typeInto = [&f](QWidget* w, const char* keys) {
        // While the question is open the focus may lie in its window; the key must still reach the
        // main one.
        if (!w || w->window() != &f)
            w = &f;
        QTest::keyClicks(w, QString::fromLatin1(keys));
    };

    bool sliding = false;
    // Fires inside the event loop that the slide of key 1 runs, so the 2 arrives before that slide
    // is over. The flag proves that it did.
    QTimer::singleShot(0, [&] {
        sliding = f.flow.akt();
        typeInto(&f, "2");
    });
    typeInto(QApplication::focusWidget(), "1");
    EXPECT_TRUE(sliding);
    EXPECT_EQ(f.game.spalte, 1);
    EXPECT_EQ(f.game.gitter[1][0], 0);

    bool asked = false;
    QTimer::singleShot(30, [&] {
        asked = Form3->isVisible();
        typeInto(&f, "3");
        // Declines the question; without an answer the key "a" below would not return.
        QTest::keyClick(Form3, Qt::Key_Escape);
    });
    typeInto(QApplication::focusWidget(), "a");
    EXPECT_TRUE(asked);
    ASSERT_TRUE(f.flow.lauf());
    EXPECT_EQ(f.game.spalte, 1);
    typeInto(QApplication::focusWidget(), "3");  // the question closed: the key places again
    EXPECT_EQ(f.game.spalte, 2);
    EXPECT_EQ(f.game.gitter[1][1], 2);

    // Completes the row as 0, 2, 4, 5, which differs from the code 3, 2, 1, 0, so the game goes
    // on.
    program.place(4);  // the row is complete
    program.place(5);
    QTimer poll;
    bool dropping = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (f.flow.phase() == GameFlow::Phase::LidDrop && !dropping) {
            // Set before typing, so that a later tick does not type the digits again.
            dropping = true;
            typeInto(&f, "456");
        }
    });
    // This button confirms giving up, where Escape declined it before.
    QTimer::singleShot(30, [] { QTest::mouseClick(Form3->XButton1, Qt::LeftButton); });
    typeInto(QApplication::focusWidget(), "a");  // given up; N starts anew, the keys come as
                                                 // the lid drops
    ASSERT_FALSE(f.flow.lauf());
    // The lid drops while "n" is being handled, so polling has to run before the key is sent.
    poll.start(1);
    typeInto(QApplication::focusWidget(), "n");
    poll.stop();
    EXPECT_TRUE(dropping);
    ASSERT_TRUE(f.flow.lauf());
    EXPECT_EQ(f.game.zeile, 1);
    EXPECT_EQ(f.game.spalte, 0);
    // The four are keys 1 and 3 and the two pegs placed directly; the digits sent at the wrong
    // moment made no slide sound.
    EXPECT_EQ(std::count(program.sound.calls.begin(), program.sound.calls.end(),
                         QStringLiteral("stn/async")),
              4L);
}
