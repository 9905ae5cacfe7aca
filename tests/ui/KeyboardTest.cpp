/*
 * Sends single keys to the window in each of its screen states and checks the state they leave
 * behind. A table pairs a state and a key with a check; the parameterised test brings a fresh
 * Program to that state, sends the key to whichever widget has the focus, then runs the check on
 * Form1. A plain test at the end covers the ticks of setting changes.
 */
#include <gtest/gtest.h>

#include "support/TestNames.h"

#include <QTimer>

#include <functional>

#include "Program.h"
#include "controls/XButton.h"

using namespace testing_support;

namespace {

// Listed in the order the program passes through them, which is the order reach() walks.
enum class State { Settings, BoardReady, Playing, Finished };

// A key of 27 stands for Escape, which is sent as a key code; other keys are typed as text, so
// upper and lower case are separate cases.
struct KeyCase {
    const char* name;
    State state;
    char key;
    std::function<void(TForm1&)> check;
};

class KeyboardTest : public ::testing::TestWithParam<KeyCase> {
protected:
    // Stops at the first state that matches. It must return void, because ASSERT_FALSE leaves the
    // function with a plain return.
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
            // Row 0 of gitter holds the code, so placing it as the first guess wins and ends the
            // game at once.
            program.placeRow(Form1->game.gitter[0]);
            ASSERT_FALSE(Form1->flow.lauf());
        }
    }
    Program program;
};

}  // namespace

// Plain characters reach the window's commands before the focused button sees them.
TEST_P(KeyboardTest, KeyInState)
{
    const auto& p = GetParam();
    reach(p.state);
    TForm1& f = *Form1;
    const auto before = f.game;
    program.sound.calls.clear();
    // The timer must be armed before the key goes out: the key call returns only after the open
    // question has been answered.
    if (p.key == 'A' || p.key == 'a') {
        // The abort question opens; decline it.
        QTimer::singleShot(30, [] {
            // In a finished game A opens no question, and an Escape must not be sent then.
            if (Form3->isVisible())
                QTest::keyClick(Form3, Qt::Key_Escape);
        });
    }
    // Without a focused widget the window gets the key itself.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
    if (p.key == 27)
        QTest::keyClick(target, Qt::Key_Escape);
    else
        QTest::keyClicks(target, QString(QChar(p.key)));
    (void)before;
    p.check(f);
}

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
                      KeyCase{"8 on the board", State::BoardReady, '8',
                              [](TForm1& f) { EXPECT_EQ(f.game.acht, 6); }},
                      KeyCase{"D on the board", State::BoardReady, 'D',
                              [](TForm1& f) { EXPECT_FALSE(f.game.doppelt); }},
                      KeyCase{"S on settings", State::Settings, 'S',
                              [](TForm1& f) { EXPECT_FALSE(f.flow.lauf()); }},
                      KeyCase{"s on the ready board", State::BoardReady, 's',
                              [](TForm1& f) {
                                  EXPECT_TRUE(f.flow.lauf());
                                  // The lid is fully down by the time the key call returns: from
                                  // -14, 34 steps of 4 pixels end at 122.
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
                                  // Guesses start at row 1 again, as row 0 is taken by the code.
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
    // Drops sounds made during start-up, leaving only those of the keys.
    program.sound.calls.clear();
    // The colour count is already 6, so both 6s are silent; the first d turns duplicates on and
    // the second turns them off, which makes two ticks.
    QTest::keyClicks(Form1->XButton3, QStringLiteral("66dd"));
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"tst/async", "tst/async"}));
    EXPECT_FALSE(Form1->game.doppelt);
}
