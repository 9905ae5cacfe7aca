// Interaction through real mouse and key events: hover, press, release, keyboard clicks, and
// the window's Enter target.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ButtonTesting.h"

using namespace button_testing;

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBrownCaptureLight = qRgb(192, 160, 112);

// What the "&Ja" button shows, read from a few pixels.
enum class Seen { Rest, Capture, Pressed };

// Tells the three looks apart by pixels that fit only the size and colours of jaProps(): row 23 is
// the last one inside the outline of a button 25 high. The capture colour is tested first, then
// the white ring. Anything else counts as Rest, with a non-fatal check that reports a look
// matching none of them.
Seen seen(TXButton* b)
{
    const QImage img = look(b);
    if (img.pixel(30, 1) == kBrownCaptureLight) {
        return Seen::Capture;
    }
    // Pressed: white ring inside the outline, the gradient's light end at the bottom.
    if (img.pixel(3, 1) == kWhite && img.pixel(3, 23) == kWhite) {
        return Seen::Pressed;
    }
    EXPECT_EQ(img.pixel(1, 10), kWhite) << "plain strokes";
    return Seen::Rest;
}

const char* name(Seen s)
{
    return s == Seen::Rest ? "rest" : s == Seen::Capture ? "capture" : "pressed";
}

// A macro rather than a function, so a failure names the line of the test and further text can be
// streamed onto it. Comparing names makes the message show words instead of numbers.
#define EXPECT_SEEN(b, s) EXPECT_STREQ(name(seen(b)), name(s))

// Both points are in the button's own coordinates; x = 100 lies beyond its width of 64 but still
// inside the 300-wide window.
const QPoint kInside(30, 12);
const QPoint kOutside(100, 12);

TEST(XButtonInput, PressMoveOffMoveBackReleaseOutsideGivesNoClick)
{
    Screen screen;
    TXButton* b = screen.add(jaProps());
    screen.show();
    QSignalSpy clicks(b, &QPushButton::clicked);

    EXPECT_SEEN(b, Seen::Rest);
    QTest::mouseMove(b, kInside);
    EXPECT_SEEN(b, Seen::Capture);
    QTest::mousePress(b, Qt::LeftButton, {}, kInside);
    EXPECT_SEEN(b, Seen::Pressed);
    // Moving off with the button held must give the capture look, not rest; rest returns only with
    // the release outside.
    QTest::mouseMove(b, kOutside);
    EXPECT_SEEN(b, Seen::Capture) << "held press outside shows the capture frame";
    QTest::mouseMove(b, kInside);
    EXPECT_SEEN(b, Seen::Pressed);
    QTest::mouseMove(b, kOutside);
    QTest::mouseRelease(b, Qt::LeftButton, {}, kOutside);
    EXPECT_SEEN(b, Seen::Rest);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(XButtonInput, ReleaseOverTheButtonClicksAfterTheReleaseLook)
{
    Screen screen;
    TXButton* b = screen.add(jaProps());
    screen.show();
    std::vector<const char*> looksAtClick;
    // The look is recorded inside the handler, because the order of repaint and signal cannot be
    // seen once mouseRelease has returned.
    QObject::connect(b, &QPushButton::clicked, [&] { looksAtClick.push_back(name(seen(b))); });

    QTest::mouseMove(b, kInside);
    QTest::mousePress(b, Qt::LeftButton, {}, kInside);
    QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
    // Fatal on failure, since the next line reads the first element.
    ASSERT_EQ(looksAtClick.size(), 1u);
    EXPECT_STREQ(looksAtClick[0], "capture");
    EXPECT_SEEN(b, Seen::Capture);
    QTest::mouseMove(b, kOutside);
    EXPECT_SEEN(b, Seen::Rest);
}

TEST(XButtonInput, SpaceClicksWithoutAPressedLook)
{
    Screen screen;
    TXButton* b = screen.add(jaProps());
    screen.show();
    b->setFocus();
    QSignalSpy clicks(b, &QPushButton::clicked);
    // Holding the space bar must leave the resting look unchanged, unlike a mouse press.
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_SEEN(b, Seen::Rest);
    QTest::keyRelease(b, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_SEEN(b, Seen::Rest);
}

TEST(XButtonInput, AltLetterClicksAtOncePlainLetterDoesNot)
{
    Screen screen;
    TXButton* ja = screen.add(jaProps());
    TXButtonProps p = jaProps();
    p.Caption = QStringLiteral("&Nein");
    p.Bounds.moveLeft(100);
    TXButton* nein = screen.add(p);
    screen.show();
    ja->setFocus();
    QSignalSpy jaClicks(ja, &QPushButton::clicked);
    QSignalSpy neinClicks(nein, &QPushButton::clicked);

    // Neither letter may click without Alt, not even J while "&Ja" has the focus; the sum covers
    // both buttons at once.
    QTest::keyClick(screen.window.get(), Qt::Key_N);
    QTest::keyClick(screen.window.get(), Qt::Key_J);
    EXPECT_EQ(neinClicks.count() + jaClicks.count(), 0);
    QTest::keyClick(screen.window.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(neinClicks.count(), 1);
    EXPECT_EQ(jaClicks.count(), 0);
    EXPECT_SEEN(nein, Seen::Rest);
}

// A window with the buttons "&Ja" (the default) and "&Nein" and a focusable non-button.
struct Dialog {
    Dialog()
    {
        ja = screen.add(jaProps());
        TXButtonProps p = jaProps();
        p.Caption = QStringLiteral("&Nein");
        p.Bounds.moveLeft(100);
        // Only this button draws a focus frame, which makes its pixels show whether Enter would
        // reach it.
        p.FocusFrame = true;  // shows Fdef
        nein = screen.add(p);
        other = new QWidget(screen.window.get());
        other->setGeometry(10, 100, 40, 20);
        other->setFocusPolicy(Qt::StrongFocus);
        ja->setFocusPolicy(Qt::StrongFocus);
        screen.show();
    }
    Screen screen;
    TXButton* ja;
    TXButton* nein;
    QWidget* other;
};

// Nein's focus frame shows whether Enter would press it (FocusFrame True, at rest).
bool showsEnterMark(TXButton* b)
{
    return look(b).pixel(1, 1) == qRgb(224, 192, 176);  // brown focus frame, light line
}

// A focused button takes Enter even when the other one is the default; with the focus on something
// else, the default button takes it. Each case checks this three ways: by enterTarget, by the
// painted mark and by the clicks that follow.
TEST(XButtonInput, EnterPressesTheFocusedButtonElseTheDefaultOne)
{
    struct Case {
        const char* focus;
        bool neinDefault;
        const char* pressed;  // by Enter
    };
    const Case cases[] = {
        {"other", false, "ja"},  {"nein", false, "nein"}, {"ja", false, "ja"},
        {"other", true, "nein"}, {"ja", true, "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.neinDefault ? ", nein default" : ""));
        // A new window for each case, so neither focus nor default carries over from the one
        // before.
        Dialog d;
        (c.neinDefault ? d.nein : d.ja)->setDefault(true);
        QWidget* focus = std::string(c.focus) == "other" ? d.other
                         : std::string(c.focus) == "ja"  ? static_cast<QWidget*>(d.ja)
                                                         : d.nein;
        focus->setFocus();
        // Lets events still pending after the focus change be handled before the target and the
        // mark are compared.
        QCoreApplication::processEvents();
        TXButton* expected = std::string(c.pressed) == "ja" ? d.ja : d.nein;
        EXPECT_EQ(TXButton::enterTarget(d.screen.window.get()), expected);
        EXPECT_EQ(showsEnterMark(d.nein), expected == d.nein);

        QSignalSpy jaClicks(d.ja, &QPushButton::clicked);
        QSignalSpy neinClicks(d.nein, &QPushButton::clicked);
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(jaClicks.count(), expected == d.ja ? 1 : 0);
        EXPECT_EQ(neinClicks.count(), expected == d.nein ? 1 : 0);
    }
}

TEST(XButtonInput, EnterWithoutADefaultButtonPressesNothing)
{
    Dialog d;
    d.other->setFocus();
    QSignalSpy jaClicks(d.ja, &QPushButton::clicked);
    QSignalSpy neinClicks(d.nein, &QPushButton::clicked);
    // The keypad's Enter is a different key code from the Return used in the test above. No button
    // was made the default here, so there must be no target either.
    QTest::keyClick(d.other, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(jaClicks.count() + neinClicks.count(), 0);
    EXPECT_EQ(TXButton::enterTarget(d.screen.window.get()), nullptr);
}

TEST(XButtonInput, DisablingDuringAPressEndsIt)
{
    Screen screen;
    TXButton* b = screen.add(jaProps());
    screen.show();
    QTest::mouseMove(b, kInside);
    QTest::mousePress(b, Qt::LeftButton, {}, kInside);
    b->setEnabled(false);
    // Enabled again before looking, so the pixels compared are those of an enabled button and the
    // only thing left to show is whether the press survived.
    b->setEnabled(true);
    EXPECT_SEEN(b, Seen::Capture) << "pointer still over it, no press held";
}

}  // namespace
