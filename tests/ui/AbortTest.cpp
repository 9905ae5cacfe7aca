/*
 * Checks what happens when a running game is interrupted by a yes/no question. The fixture brings
 * a real program to a game with one peg placed; each test then queues an answer on a timer and
 * triggers the question. The trigger does not return until the dialog is gone, so checks of the
 * open dialog have to run inside the timer callback, and checks of the outcome follow the trigger.
 * Forms are reached through the globals Form1 and Form3, and sounds through the log that the
 * Program object keeps.
 */
#include <gtest/gtest.h>

#include "support/TestNames.h"

#include <QTimer>

#include <functional>

#include "Program.h"
#include "controls/XButton.h"
#include "ui/Screen.h"

using namespace testing_support;
using quorvex::res::bitmap;

namespace {

// Dismissed: the dialog closed through the window manager, without an answer.
enum class Answer { Yes, No, Escape, Dismissed };

// While a question is open, answers it `after` ms from now.
void answerLater(Answer answer, int after = 30)
{
    // The answer is captured by value because this function returns long before the timer fires. A
    // failed ASSERT leaves only the lambda, so the test itself goes on.
    QTimer::singleShot(after, [answer] {
        ASSERT_TRUE(Form3->isVisible());
        switch (answer) {
            case Answer::Yes: QTest::mouseClick(Form3->XButton1, Qt::LeftButton); break;
            case Answer::No: QTest::mouseClick(Form3->XButton2, Qt::LeftButton); break;
            // Escape goes to the yes button, yet the cases below expect it to count as a no.
            case Answer::Escape: QTest::keyClick(Form3->XButton1, Qt::Key_Escape); break;
            case Answer::Dismissed: Form3->close(); break;
        }
    });
}

class AbortTest : public ::testing::Test {
protected:
    // The order matters: window, board, then a started game. If the game is not running, the fatal
    // assertion keeps the test body from running at all.
    void SetUp() override
    {
        program.showAndSettle();
        program.toBoard();
        program.start();
        ASSERT_TRUE(f().flow.lauf());
        // One peg of four leaves row 1 unfinished, so an abort has something to keep or wipe, and
        // spalte stands at 1.
        program.place(f().game.gitter[0][1]);
        // Drops the sounds made by the setup, so that the log holds only what the question causes.
        program.sound.calls.clear();
    }
    static TForm1& f() { return *Form1; }
    Program program;
};

struct AbortCase {
    const char* name;
    std::function<void()> ask;
    Answer answer;
    bool gameEnds;
    const char* screenAfter;  // "board", "settings" or "closed"
};

// AbortTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class AbortPaths : public AbortTest, public ::testing::WithParamInterface<AbortCase> {};

}  // namespace

TEST_P(AbortPaths, AnswerDecides)
{
    const auto& p = GetParam();
    const auto before = f().game.gitter;
    // Must be queued before the question is asked, because ask() blocks until the dialog closes.
    answerLater(p.answer);
    p.ask();
    EXPECT_FALSE(Form3->isVisible());
    // As a std::string the comparisons below compare text, not pointers.
    const std::string screen = p.screenAfter;
    // A close does not end the game; the program ends with it.
    if (screen != "closed") {
        EXPECT_EQ(f().flow.lauf(), !p.gameEnds) << p.name;
    }
    // While the question is open the hint lacks its key, as DialogPlaceAndLook checks, so this
    // shows it was restored.
    EXPECT_EQ(f().aus->toolTip(), QStringLiteral("Programm beenden {Esc}"));
    if (screen != "closed") {
        EXPECT_TRUE(f().XButton1->isEnabled());
        EXPECT_TRUE(f().XButton2->isEnabled());
    }
    if (!p.gameEnds) {
        EXPECT_EQ(f().game.gitter, before);
        EXPECT_EQ(f().game.spalte, 1);
        EXPECT_EQ(f().XButton1->text(), QStringLiteral("&Abbruch"));
        // Fails only if all three pegs are hidden; one visible peg is enough.
        EXPECT_FALSE(f().rot->isHidden() && f().aqua->isHidden() && f().gelb->isHidden());
    } else if (screen == "board") {
        EXPECT_EQ(f().XButton1->text(), QStringLiteral("&Neu"));
        // The same height the lid has on a freshly built board.
        EXPECT_EQ(f().deckel->y(), -14);
        EXPECT_FALSE(f().no->isHidden());
        for (TImage* peg : f().pegs())
            EXPECT_TRUE(peg->isHidden());
        // The rows played so far stay.
        EXPECT_TRUE(onBoard(f().pegs()[before[1][0]]->picture(), 93, 155, true));
    } else if (screen == "settings") {
        EXPECT_FALSE(f().XButton3->isHidden());
        EXPECT_TRUE(f().XButton1->isHidden());
        // (90, 154) is the first hole of row 1; its picture must be gone because the settings
        // screen wipes the board.
        EXPECT_FALSE(onBoard(bitmap(u"gr"), 90, 154, false));
    } else {
        EXPECT_TRUE(Form1->flow.quitting());
    }
}

// Each way of asking is paired with answers that end or keep the game. A refused settings request
// stays on the board. Test names may hold only letters, digits and underscores, hence testName for
// names with spaces.
INSTANTIATE_TEST_SUITE_P(
    Questions, AbortPaths,
    ::testing::Values(
        AbortCase{"game button yes", [] { QTest::mouseClick(Form1->XButton1, Qt::LeftButton); },
                  Answer::Yes, true, "board"},
        AbortCase{"game button no", [] { QTest::mouseClick(Form1->XButton1, Qt::LeftButton); },
                  Answer::No, false, "board"},
        AbortCase{"key A escape", [] { QTest::keyClick(Form1->XButton1, Qt::Key_A); },
                  Answer::Escape, false, "board"},
        AbortCase{"settings yes", [] { QTest::mouseClick(Form1->XButton2, Qt::LeftButton); },
                  Answer::Yes, true, "settings"},
        AbortCase{"settings no", [] { QTest::mouseClick(Form1->XButton2, Qt::LeftButton); },
                  Answer::No, false, "board"},
        AbortCase{"settings escape", [] { QTest::mouseClick(Form1->XButton2, Qt::LeftButton); },
                  Answer::Escape, false, "board"},
        AbortCase{"game button escape", [] { QTest::mouseClick(Form1->XButton1, Qt::LeftButton); },
                  Answer::Escape, false, "board"},
        AbortCase{"close no", [] { Form1->close(); }, Answer::No, false, "board"},
        AbortCase{"close yes", [] { Form1->close(); }, Answer::Yes, true, "closed"},
        AbortCase{"close escape", [] { Form1->close(); }, Answer::Escape, false, "board"}),
    [](const auto& info) { return testName(info.param.name); });

TEST_F(AbortTest, DialogPlaceAndLook)
{
    // Runs while the click below is still blocked. It has to end by answering, or that click would
    // not return.
    QTimer::singleShot(30, [] {
        EXPECT_EQ(Form3->size(), QSize(214, 141));
        EXPECT_EQ(Form3->pos(), Form1->pos() + QPoint(175, 379));
        EXPECT_EQ(Form3->XButton1->geometry(), QRect(33, 85, 64, 25));
        EXPECT_EQ(Form3->XButton2->geometry(), QRect(118, 85, 64, 25));
        EXPECT_EQ(Form3->Label1->caption(), QStringLiteral("Spiel abbrechen?"));
        EXPECT_EQ(Form3->Label1->pos(), QPoint(33, 28));
        EXPECT_EQ(Form1->aus->toolTip(), QStringLiteral("Programm beenden"));
        EXPECT_FALSE(Form1->XButton1->isEnabled());
        EXPECT_TRUE(Form3->XButton1->hasFocus());
        // Equal cache keys mean both pixmaps share the same contents, which avoids comparing
        // pixels.
        EXPECT_EQ(Form1->rot->cursor().pixmap().cacheKey(),
                  quorvex::screen::cursor(quorvex::screen::crPointer).pixmap().cacheKey());
        // Enter answers yes: "&Ja" is the dialog's default button.
        QTest::keyClick(Form3->XButton2, Qt::Key_N);
    });
    QTest::mouseClick(Form1->XButton1, Qt::LeftButton);
    EXPECT_TRUE(f().flow.lauf());
    EXPECT_EQ(Form1->rot->cursor().pixmap().cacheKey(),
              quorvex::screen::cursor(quorvex::screen::crHand).pixmap().cacheKey());
}

TEST_F(AbortTest, EnterAnswersYes)
{
    // The key goes to the dialog itself, not to a button, so the default button has to take it.
    QTimer::singleShot(30, [] { QTest::keyClick(Form3, Qt::Key_Return); });
    QTest::mouseClick(Form1->XButton1, Qt::LeftButton);
    EXPECT_FALSE(f().flow.lauf());
}

// The click sounds of a question: the button ticks and waits; "&Ja" ticks unless the
// question came from the close image, which ticks (without waiting) as the dialog opens.
TEST_F(AbortTest, ClickSounds)
{
    // The no comes first because it keeps the game running, so the second click can ask again
    // without a new start.
    answerLater(Answer::No);
    QTest::mouseClick(Form1->XButton1, Qt::LeftButton);
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"tst/sync", "tst/sync"}));

    program.sound.calls.clear();
    answerLater(Answer::Yes);
    QTest::mouseClick(Form1->XButton1, Qt::LeftButton);
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"tst/sync", "tst/sync"}));
}

// After an earlier "Ja", a question closed without an answer (through the window manager)
// means "Nein".
TEST_F(AbortTest, ClosedWithoutAnAnswerMeansNo)
{
    answerLater(Answer::Yes);
    QTest::mouseClick(f().XButton1, Qt::LeftButton);
    ASSERT_FALSE(f().flow.lauf());
    // The yes ended the game, and only a running game raises the question again.
    program.start();
    ASSERT_TRUE(f().flow.lauf());
    answerLater(Answer::Dismissed);
    QTest::mouseClick(f().XButton1, Qt::LeftButton);
    EXPECT_TRUE(f().flow.lauf());
    EXPECT_EQ(f().XButton1->text(), QStringLiteral("&Abbruch"));
}

TEST_F(AbortTest, CloseImageQuestionTicksOnOpenNotOnYes)
{
    answerLater(Answer::Yes);
    QTest::mouseClick(f().aus, Qt::LeftButton);
    // The question ticks as it opens; "Ja" adds none; then the farewell.
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"tst/async", "beg/async"}));
    EXPECT_TRUE(Form1->flow.quitting());
}

TEST_F(AbortTest, NoClearsDoch)
{
    // The flag is read before the click, since answering no clears it.
    QTimer::singleShot(30, [] {
        EXPECT_TRUE(Form3->askedByCloseImage());
        QTest::mouseClick(Form3->XButton2, Qt::LeftButton);
    });
    QTest::mouseClick(f().aus, Qt::LeftButton);
    EXPECT_FALSE(Form3->askedByCloseImage());
    // One tick without waiting as the dialog opens, then a waiting one from the no button, where a
    // yes would add none.
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"tst/async", "tst/sync"}));
}
