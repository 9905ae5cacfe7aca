#include <gtest/gtest.h>

#include <QTimer>

#include "Program.h"
#include "controls/XButton.h"

using namespace testing_support;
using quorvex::res::bitmap;

// Input that arrives while a peg slides or the lid drops: the animation never works on
// for a game that has ended.
namespace {

class ReentryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.showAndSettle();
        program.toBoard();
    }
    static TForm1& f() { return *Form1; }
    // Input is timed into the animations: real speed.
    Program program{1};
};

// Clicks `button` after `ms` and answers the question that follows with yes.
void clickAndConfirm(QWidget* button, int ms)
{
    QTimer::singleShot(ms, [button] {
        QTimer::singleShot(30, [] {
            if (Form3->isVisible())
                QTest::mouseClick(Form3->XButton1, Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

}  // namespace

TEST_F(ReentryTest, AbortDuringASlidePaintsAndScoresNothing)
{
    program.start();
    clickAndConfirm(f().XButton1, 40);
    program.place(f().game.gitter[0][0]);
    EXPECT_FALSE(f().flow.lauf());
    EXPECT_FALSE(f().flow.akt());
    EXPECT_EQ(f().game.spalte, 0);
    EXPECT_EQ(f().game.erlaubt, (std::array<std::int32_t, 8>{}));
    EXPECT_TRUE(onBoard(bitmap(u"gr"), 90, 154, false));
    EXPECT_TRUE(f().XButton1->isEnabled());
    EXPECT_TRUE(f().XButton2->isEnabled());
    EXPECT_EQ(f().XButton1->text(), QStringLiteral("&Neu"));
    for (TImage* peg : f().pegs())
        EXPECT_TRUE(peg->isHidden());
    // The next game plays normally.
    program.start();
    program.place(f().game.gitter[0][0]);
    EXPECT_EQ(f().game.spalte, 1);
}

TEST_F(ReentryTest, SettingsScreenDuringASlide)
{
    program.start();
    clickAndConfirm(f().XButton2, 40);
    program.place(f().game.gitter[0][2]);
    EXPECT_FALSE(f().XButton3->isHidden());
    EXPECT_FALSE(f().flow.akt());
    for (TImage* peg : f().pegs())
        EXPECT_TRUE(peg->isHidden());
    // The wiped board got no peg: the spot of the first hole shows the background.
    EXPECT_FALSE(onBoard(f().pegs()[f().game.gitter[0][2]]->picture(), 93, 155, true));
    EXPECT_TRUE(f().XButton1->isEnabled());
}

// A question declined while the lid drops leaves the game buttons off until it is down.
TEST_F(ReentryTest, DeclinedCloseDuringTheLidDrop)
{
    QTimer::singleShot(100, [] {
        QTimer::singleShot(30, [] { QTest::mouseClick(Form3->XButton2, Qt::LeftButton); });
        Form1->close();
        EXPECT_FALSE(Form1->XButton1->isEnabled());
        EXPECT_FALSE(Form1->XButton2->isEnabled());
    });
    program.start();
    EXPECT_TRUE(f().flow.lauf());
    EXPECT_EQ(f().deckel->y(), 122);
    EXPECT_TRUE(f().XButton1->isEnabled());
    EXPECT_EQ(f().XButton1->text(), QStringLiteral("&Abbruch"));
    EXPECT_FALSE(f().rot->isHidden());
}

// The lid lands under an open question: the game buttons stay off until it is answered.
TEST_F(ReentryTest, LidLandsUnderTheQuestion)
{
    QTimer::singleShot(100, [] {
        QTimer::singleShot(600, [] {
            EXPECT_EQ(Form1->deckel->y(), 122);
            EXPECT_FALSE(Form1->XButton1->isEnabled());
            EXPECT_FALSE(Form1->XButton2->isEnabled());
            QTest::mouseClick(Form3->XButton2, Qt::LeftButton);
        });
        Form1->close();
    });
    program.start();
    EXPECT_TRUE(f().XButton1->isEnabled());
    EXPECT_TRUE(f().XButton2->isEnabled());
    EXPECT_EQ(f().XButton1->text(), QStringLiteral("&Abbruch"));
}

// A second close request while the close question waits ends the program.
TEST_F(ReentryTest, SecondCloseWhileTheQuestionWaits)
{
    program.start();
    QTimer::singleShot(30, [] {
        ASSERT_TRUE(Form3->isVisible());
        QTest::mouseClick(Form1->aus, Qt::LeftButton);
    });
    QTest::mouseClick(f().aus, Qt::LeftButton);
    EXPECT_TRUE(Form1->flow.quitting());
    EXPECT_FALSE(Form3->isVisible());
}

// A close confirmed while the lid drops: no code, no palette for that game.
TEST_F(ReentryTest, ConfirmedCloseDuringTheLidDrop)
{
    QTimer::singleShot(100, [] {
        QTimer::singleShot(30, [] { QTest::mouseClick(Form3->XButton1, Qt::LeftButton); });
        Form1->close();
    });
    program.start();
    EXPECT_TRUE(Form1->flow.quitting());
    EXPECT_EQ(f().game.gitter[0], (std::array<std::int32_t, 4>{}));
    EXPECT_TRUE(onBoard(bitmap(u"gr"), 90, 99, false));
    for (TImage* peg : f().pegs())
        EXPECT_TRUE(peg->isHidden());
}

TEST_F(ReentryTest, CloseDuringASlideEndsCleanly)
{
    program.start();
    QTimer::singleShot(40, [] {
        QTimer::singleShot(30, [] { QTest::mouseClick(Form3->XButton1, Qt::LeftButton); });
        Form1->close();
    });
    program.place(f().game.gitter[0][0]);
    EXPECT_TRUE(Form1->flow.quitting());
    EXPECT_FALSE(f().flow.akt());
    EXPECT_EQ(f().game.spalte, 0);
}

// Releases on the palette while a peg slides are ignored, not queued.
TEST_F(ReentryTest, SecondPegDuringASlideIsIgnored)
{
    program.start();
    const int first = f().game.gitter[0][0];
    const int second = f().game.gitter[0][1];
    QTimer::singleShot(40, [second] { QTest::mouseClick(Form1->pegs()[second], Qt::LeftButton); });
    program.sound.calls.clear();
    program.place(first);
    EXPECT_EQ(f().game.spalte, 1);
    EXPECT_EQ(program.sound.calls, (std::vector<QString>{"stn/async"}));
}
