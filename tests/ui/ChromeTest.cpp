#include <gtest/gtest.h>

#include <QCursor>
#include <QTimer>
#include <QToolTip>

#include <climits>

#include "Program.h"
#include "controls/XButton.h"
#include "ui/TForm2.h"

using namespace testing_support;

namespace {

class ChromeTest : public ::testing::Test {
protected:
    void SetUp() override { program.showAndSettle(); }
    static TForm1& f() { return *Form1; }
    Program program;
};

void press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QCursor::setPos(w->mapToGlobal(at));
    QTest::mousePress(w, button, {}, at);
}

void release(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(w, button, {}, at);
}

// A double click as Qt delivers it: press, release, double click, release.
void doubleClick(QWidget* w, QPoint at = QPoint(5, 5))
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

}  // namespace

// The window moves by exactly the pointer's movement, and the open question follows it.
TEST_F(ChromeTest, DraggingByTheTitleStrip)
{
    const QPoint start = f().pos();
    press(f().Panel1, QPoint(200, 20));
    QCursor::setPos(f().Panel1->mapToGlobal(QPoint(200, 20)) + QPoint(-37, 55));
    QTest::mouseMove(f().Panel1, QPoint(163, 75));
    EXPECT_EQ(f().pos(), start + QPoint(-37, 55));
    release(f().Panel1, QPoint(163, 75));
    EXPECT_FALSE(f().drag.isdown);
    // Without a press, moves over the strip leave the window where it is.
    QTest::mouseMove(f().Panel1, QPoint(100, 10));
    EXPECT_EQ(f().pos(), start + QPoint(-37, 55));
}

// While the question is open, the dialog stays centred over the window being dragged.
TEST_F(ChromeTest, TheQuestionFollowsADrag)
{
    program.toBoard();
    program.start();
    QTimer::singleShot(30, [] {
        ASSERT_TRUE(Form3->isVisible());
        press(Form1->Panel1, QPoint(100, 20));
        QCursor::setPos(Form1->Panel1->mapToGlobal(QPoint(100, 20)) + QPoint(23, -41));
        QTest::mouseMove(Form1->Panel1, QPoint(123, -21));
        release(Form1->Panel1, QPoint(123, -21));
        EXPECT_EQ(Form3->pos(), Form1->pos() + QPoint(175, 379));
        QTest::keyClick(Form3, Qt::Key_Escape);
    });
    const QPoint start = f().pos();
    QTest::mouseClick(f().XButton1, Qt::LeftButton);
    EXPECT_EQ(f().pos(), start + QPoint(23, -41));
    EXPECT_TRUE(f().flow.lauf());
}

// Hints of the window show 15 pixels lower than Qt places them elsewhere.
TEST_F(ChromeTest, HintsShowFifteenPixelsLower)
{
    auto tipTop = [](QWidget* w, QPoint at) -> int {
        QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &help);
        int top = INT_MIN;
        for (QWidget* tip : QApplication::topLevelWidgets())
            if (tip->inherits("QTipLabel") && tip->isVisible())
                top = tip->y();
        QToolTip::hideText();
        QTest::qWait(600);  // the old hint is gone for good, not reused
        return top;
    };
    f().move(50, 100);  // a place where the hint fits on the screen, below the pointer
    QWidget other;
    other.setToolTip(QStringLiteral("Ton ein/aus"));
    other.resize(25, 25);
    other.move(f().laut->mapToGlobal(QPoint(0, 0)));
    other.show();
    QTest::qWait(20);
    // The platform may put a frame around the plain window: compare at the same spot.
    const int offset =
        f().laut->mapToGlobal(QPoint(0, 0)).y() - other.mapToGlobal(QPoint(0, 0)).y();
    const int plain = tipTop(&other, QPoint(5, 5));
    const int ours = tipTop(f().laut, QPoint(5, 5));
    ASSERT_NE(plain, INT_MIN);
    EXPECT_EQ(ours, plain + offset + 15);
}

TEST_F(ChromeTest, SoundSwitchTicksOnlyWhenSwitchedOn)
{
    const QPoint at = f().laut->pos();
    press(f().laut, QPoint(5, 5));
    EXPECT_EQ(f().laut->pos(), at + QPoint(1, 1));
    release(f().laut, QPoint(5, 5));
    EXPECT_EQ(f().laut->pos(), at);
    EXPECT_FALSE(f().game.ton);
    EXPECT_EQ(f().laut->picture(),
              quorvex::res::bitmap(u"aus").convertToFormat(QImage::Format_RGB32));
    // The second press of a double click has its pressed look too, and its release ends it.
    doubleClick(f().laut);
    EXPECT_EQ(f().laut->pos(), at);
    EXPECT_FALSE(f().game.ton);
    program.sound.calls.clear();
    QTest::keyClick(f().XButton3, Qt::Key_T);
    EXPECT_TRUE(f().game.ton);
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"tst/async"}));
    EXPECT_EQ(f().laut->picture(),
              quorvex::res::bitmap(u"an").convertToFormat(QImage::Format_RGB32));
}

// Minimising ticks first and waits for it; during a game it asks nothing. While the close
// image's question is open, it leaves that question no longer the close image's.
TEST_F(ChromeTest, MinimiseImage)
{
    program.toBoard();
    program.start();
    QTimer::singleShot(30, [] {
        ASSERT_TRUE(Form3->askedByCloseImage());
        press(Form1->min, QPoint(5, 5), Qt::RightButton);
        release(Form1->min, QPoint(5, 5), Qt::RightButton);
        EXPECT_FALSE(Form3->askedByCloseImage());
        QTest::mouseClick(Form3->XButton2, Qt::LeftButton);
    });
    QTest::mouseClick(f().aus, Qt::LeftButton);
    f().showNormal();
    QTest::qWait(20);  // the restore ticks
    program.sound.calls.clear();
    press(f().min, QPoint(5, 5), Qt::RightButton);
    release(f().min, QPoint(5, 5), Qt::RightButton);
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_TRUE(f().isMinimized());
    EXPECT_TRUE(f().flow.lauf());
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"tst/sync"}));
}

// A press on the close image and a release anywhere closes: no question without a game,
// then the farewell and the slide-out to the left of the screen.
TEST_F(ChromeTest, CloseImageEndsTheProgram)
{
    program.sound.calls.clear();
    press(f().aus, QPoint(5, 5));
    release(f().aus, QPoint(-40, 60));  // released outside the picture
    EXPECT_TRUE(Form1->flow.quitting());
    EXPECT_TRUE(f().eingeleitet);
    EXPECT_TRUE(Form3->closeUnderWay());
    EXPECT_LE(f().x() + f().width(), 0);
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"beg/async"}));
    // Once the close is under way, the strip's images no longer move and a second close
    // starts nothing.
    const QPoint at = f().aus->pos();
    press(f().aus, QPoint(5, 5));
    EXPECT_EQ(f().aus->pos(), at);
    const int x = f().x();
    f().close();
    EXPECT_EQ(f().x(), x);
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"beg/async"}));
}

// During the farewell and the slide-out the sound image still switches sound.
TEST_F(ChromeTest, SoundSwitchDuringTheFarewell)
{
    QTimer::singleShot(0, [] {
        press(Form1->laut, QPoint(5, 5));
        release(Form1->laut, QPoint(5, 5));
    });
    QTest::keyClick(f().XButton3, Qt::Key_Escape);
    EXPECT_TRUE(f().eingeleitet);
    EXPECT_FALSE(f().game.ton);
}

// Hints name the key of their command and change while the question shows.
TEST_F(ChromeTest, Hints)
{
    EXPECT_EQ(f().laut->toolTip(), QStringLiteral("Ton ein/aus {T}"));
    EXPECT_EQ(f().min->toolTip(), QStringLiteral("Minimieren {M}"));
    EXPECT_EQ(f().aus->toolTip(), QStringLiteral("Programm beenden {Esc}"));
    EXPECT_EQ(f().sm->toolTip(), f().Label1->caption());
}

// A change of the display settings: the window goes, the notice shows until clicked,
// then the program ends; an open question is closed and the game given up without asking.
TEST_F(ChromeTest, DisplayChangeWithAnOpenQuestion)
{
    program.toBoard();
    program.start();
    QTimer::singleShot(30, [] {
        ASSERT_TRUE(Form3->isVisible());
        QTimer::singleShot(30, [] {
            EXPECT_FALSE(Form1->isVisible());
            EXPECT_FALSE(Form3->isVisible());
            ASSERT_TRUE(Form2->isVisible());
            EXPECT_EQ(Form2->size(), QSize(395, 154));
            EXPECT_TRUE(Form2->windowFlags() & Qt::WindowStaysOnTopHint);
            // Anywhere on the picture, not only on its cross.
            QTest::mouseClick(Form2->Image1, Qt::LeftButton, {}, QPoint(40, 120));
        });
        Form1->WMDisplayChange();
    });
    program.sound.calls.clear();
    QTest::mouseClick(f().XButton1, Qt::LeftButton);  // the abort question
    EXPECT_TRUE(f().beiende);
    EXPECT_TRUE(Form1->flow.quitting());
    EXPECT_FALSE(Form2->isVisible());
    // Ending after a display change: no click ticks, only the farewell.
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"tst/sync", "beg/async"}));
}

// Option marks and their labels take presses of any mouse button; the same colour count
// again does nothing, a double click on the duplicates mark switches twice.
TEST_F(ChromeTest, OptionMarksAndLabels)
{
    program.sound.calls.clear();
    QTest::mouseClick(f().r8, Qt::LeftButton);
    EXPECT_EQ(f().game.acht, 8);
    QTest::mouseClick(f().l4, Qt::RightButton);
    EXPECT_EQ(f().game.acht, 4);
    QTest::mouseClick(f().l4, Qt::LeftButton);
    EXPECT_EQ(program.sound.calls.size(), 2u);
    // A double click as Qt delivers it: press, release, double click, release.
    doubleClick(f().rd);
    EXPECT_FALSE(f().game.doppelt);
    EXPECT_EQ(program.sound.calls.size(), 4u);
    doubleClick(f().ld);
    EXPECT_FALSE(f().game.doppelt);
    EXPECT_EQ(program.sound.calls.size(), 6u);
    QTest::mouseClick(f().l12, Qt::MiddleButton);
    EXPECT_EQ(f().game.letzte, 11);
    EXPECT_EQ(f().Label6->caption(), QStringLiteral("5"));
    EXPECT_EQ(f().r12->picture(),
              quorvex::res::bitmap(u"unten").convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(f().r4->picture(),
              quorvex::res::bitmap(u"unten").convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(f().r8->picture(),
              quorvex::res::bitmap(u"oben").convertToFormat(QImage::Format_RGB32));
}
