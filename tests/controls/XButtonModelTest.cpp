// The button's model: construction defaults, colour tables, setters, direction and fonts.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "ButtonTesting.h"

using namespace button_testing;

namespace {

// A platform colour value 0x00BBGGRR as the colour it stands for.
QRgb fromTColor(unsigned v)
{
    // The lowest byte is red and the third is blue, the reverse of QRgb, so the bytes are swapped
    // here. 7458556 is 0x71CEFC and becomes qRgb(252, 206, 113). Bits above the third byte are
    // dropped, and qRgb makes the result opaque.
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

TEST(XButtonModel, NewButtonHasTheConstructionDefaults)
{
    // Qt needs a QApplication before a widget is constructed, so this call has to come ahead of
    // the button.
    app();
    TXButton b;
    EXPECT_EQ(b.size(), QSize(75, 25));
    EXPECT_EQ(b.minimumSize(), QSize(10, 10));
    EXPECT_EQ(b.fontColor(), QColor(0, 0, 0));
    EXPECT_EQ(b.Shading(), xbtnGray);
    EXPECT_EQ(b.Kind(), xbtnHorizontal);
    EXPECT_TRUE(b.TextMoving() && b.Bright() && b.FocusFrame() && b.CaptureFrame());
    EXPECT_TRUE(b.DefaultFrames());
    EXPECT_TRUE(b.ParentColor());
    EXPECT_EQ(b.shadingColour(), (TXArray{191, 191, 191}));
    // This is the capture frame's middle colour from the fixed set, not gray's own 9474192,
    // because DefaultFrames starts out true.
    EXPECT_EQ(b.frameColours().RCm, fromTColor(7458556));
    EXPECT_EQ(b.canvasFontAngle(), 0);
}

struct ShadingCase {
    TXShading shading;
    TXArray bright, dark;
    // focus frame light, middle, dark; capture frame light, middle, dark
    std::array<unsigned, 6> frames;
};

// In each row the dark triple is the bright one less 96 per channel, as in brown: 208, 176, 128
// against 112, 80, 32. The frame values are platform colours, blue byte highest, and go through
// expected() before they are compared.
const ShadingCase kShadings[] = {
    {xbtnBlue,
     {197, 197, 255},
     {101, 101, 159},
     {15784120, 15515296, 15630953, 16754085, 16744576, 15224912}},
    {xbtnBrown,
     {208, 176, 128},
     {112, 80, 32},
     {11583712, 10526912, 4474009, 7381184, 9474208, 5263488}},
    {xbtnGray,
     {191, 191, 191},
     {95, 95, 95},
     {13158600, 11842740, 9474192, 11579568, 9474192, 6710886}},
    {xbtnGreen, {165, 229, 165}, {69, 133, 69}, {8454016, 6742118, 49152, 61440, 49152, 32768}},
    {xbtnOrange,
     {255, 218, 149},
     {159, 122, 53},
     {11059199, 7903481, 554480, 6724095, 7373016, 26288}},
    {xbtnPurple,
     {232, 187, 232},
     {136, 91, 136},
     {15773936, 16744703, 12591808, 13670864, 14303450, 11023272}},
    {xbtnRed,
     {255, 174, 174},
     {159, 78, 78},
     {12237567, 10066431, 3355632, 10066431, 6711023, 3355568}},
    {xbtnYellow, {216, 216, 153}, {120, 120, 57}, {57568, 2277568, 39321, 49344, 41120, 26214}},
};

// The order must match ShadingCase::frames, focus trio first and then capture trio, because the
// arrays are compared element by element.
std::array<QRgb, 6> framesOf(const TXButton& b)
{
    const TXFrameColours f = b.frameColours();
    return {f.Rh, f.Rm, f.Rd, f.RCh, f.RCm, f.RCd};
}

std::array<QRgb, 6> expected(const std::array<unsigned, 6>& tcolors)
{
    std::array<QRgb, 6> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = fromTColor(tcolors[i]);
    }
    return out;
}

TEST(XButtonModel, ShadingGivesGradientAndFrameColours)
{
    app();
    // The first three values equal blue's own focus colours, so for xbtnBlue it is the capture
    // half that tells the fixed set from the shading's set.
    const auto fixedSet = expected({15784120, 15515296, 15630953, 13627647, 7458556, 38885});
    for (const ShadingCase& c : kShadings) {
        SCOPED_TRACE(int(c.shading));
        TXButton b;
        // For xbtnGray this stores the value the button already has, so that round checks the
        // colours set up by the constructor.
        b.setshd(c.shading);
        EXPECT_EQ(b.shadingColour(), c.bright);
        EXPECT_EQ(framesOf(b), fixedSet) << "DefaultFrames keeps the fixed set";

        // The switches are turned off one after the other and stay off. The frames change at this
        // step while the gradient holds; at the next the gradient changes while the frames hold.
        b.setStand(false);
        EXPECT_EQ(framesOf(b), expected(c.frames));
        EXPECT_EQ(b.shadingColour(), c.bright) << "DefaultFrames leaves the gradient alone";

        b.setBright(false);
        EXPECT_EQ(b.shadingColour(), c.dark);
        EXPECT_EQ(framesOf(b), expected(c.frames)) << "Bright leaves the frames alone";
    }
}

TEST(XButtonModel, ShadingOutsideTheRangeIsGray)
{
    app();
    TXButton b;
    b.setStand(false);
    // Gray is also the default, so red goes in first. Without it the checks below would pass even
    // if the out-of-range call were ignored.
    b.setshd(xbtnRed);
    b.setshd(static_cast<TXShading>(9));
    EXPECT_EQ(b.shadingColour(), (TXArray{191, 191, 191}));
    EXPECT_EQ(b.frameColours().RCm, fromTColor(9474192));
}

// Counts the paints a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
        }
        // Returning false lets the event go on to the widget, so counting does not stop the button
        // from painting.
        return false;
    }
};

TEST(XButtonModel, SetterWithTheStoredValueDoesNothingAndANewValueRepaints)
{
    // `same` stores the value the button already holds; `changed` must store a different one.
    // Where `changed` uses a constant, such as xbtnBlue or xbtnVertical, that constant has to
    // differ from what jaProps() gives, or no repaint follows.
    struct Setter {
        const char* name;
        std::function<void(TXButton&)> same, changed;
    };
    const Setter setters[] = {
        {"TextMoving", [](TXButton& b) { b.setFTM(b.TextMoving()); },
         [](TXButton& b) { b.setFTM(!b.TextMoving()); }},
        {"Shading", [](TXButton& b) { b.setshd(b.Shading()); },
         [](TXButton& b) { b.setshd(xbtnBlue); }},
        {"Bright", [](TXButton& b) { b.setBright(b.Bright()); },
         [](TXButton& b) { b.setBright(!b.Bright()); }},
        {"Kind", [](TXButton& b) { b.setDirection(b.Kind()); },
         [](TXButton& b) { b.setDirection(xbtnVertical); }},
        {"FocusFrame", [](TXButton& b) { b.setFFRect(b.FocusFrame()); },
         [](TXButton& b) { b.setFFRect(!b.FocusFrame()); }},
        {"CaptureFrame", [](TXButton& b) { b.setFCRect(b.CaptureFrame()); },
         [](TXButton& b) { b.setFCRect(!b.CaptureFrame()); }},
        {"DefaultFrames", [](TXButton& b) { b.setStand(b.DefaultFrames()); },
         [](TXButton& b) { b.setStand(!b.DefaultFrames()); }},
        {"Color", [](TXButton& b) { b.setColor(b.Color()); },
         [](TXButton& b) { b.setColor(QColor(1, 2, 3)); }},
        {"font colour", [](TXButton& b) { b.setFontColor(b.fontColor()); },
         [](TXButton& b) { b.setFontColor(QColor(0, 0, 128)); }},
    };
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        // A new window and button for each setter keep one setter's change out of the next round.
        Screen screen;
        TXButton* b = screen.add(jaProps());
        screen.show();
        const TXArray colour = b->shadingColour();
        const QSize size = b->size();
        PaintCounter counter;
        // The filter goes on after show(), so paints delivered while the window comes up are not
        // counted.
        b->installEventFilter(&counter);
        s.same(*b);
        // Repaints requested with update() arrive through the event loop. Without this call the
        // zero below would hold even for a setter that asked for one.
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, 0);
        EXPECT_EQ(b->shadingColour(), colour);
        EXPECT_EQ(b->size(), size);
        s.changed(*b);
        QCoreApplication::processEvents();
        // At least one, not exactly one: how many paint events a change leads to is not part of
        // the check.
        EXPECT_GE(counter.paints, 1);
    }
}

TEST(XButtonModel, TurningExchangesWidthAndHeightAndTurnsTheFont)
{
    app();
    TXButton b;
    // A change of direction at run time swaps width and height, 75 x 25 to 25 x 75, and turns the
    // canvas font by a quarter, angle 900. The way back must undo both.
    b.setDirection(xbtnVertical);
    EXPECT_EQ(b.size(), QSize(25, 75));
    EXPECT_EQ(b.canvasFontAngle(), 900);
    b.setDirection(xbtnHorizontal);
    EXPECT_EQ(b.size(), QSize(75, 25));
    EXPECT_EQ(b.canvasFontAngle(), 0);
}

TEST(XButtonModel, StoredKindKeepsTheStoredSize)
{
    app();
    TXButtonProps tall;
    // A Kind that comes with the properties does not swap the size, unlike setDirection(). Bounds
    // of 25 x 75 are already those of the upright button, and a swap would lay it flat at 75 x 25.
    tall.Bounds = QRect(0, 0, 25, 75);
    tall.Kind = xbtnVertical;
    TXButton a(tall);
    EXPECT_EQ(a.size(), QSize(25, 75));
    EXPECT_EQ(a.canvasFontAngle(), 900);

    // With no Bounds given, the default 75 x 25 stays although the button is vertical.
    TXButtonProps unsized;
    unsized.Kind = xbtnVertical;
    TXButton b(unsized);
    EXPECT_EQ(b.size(), QSize(75, 25));
    EXPECT_EQ(b.Kind(), xbtnVertical);
}

TEST(XButtonModel, StoredColourClearsParentColour)
{
    Screen screen;
    QPalette p = screen.window->palette();
    p.setColor(QPalette::Window, QColor(222, 198, 27));
    screen.window->setPalette(p);
    // The window is the parent and deletes this button, so the bare pointer needs no delete. No
    // colour is set on it, so ParentColor stays true and it takes the window's colour.
    auto* follows = new TXButton(screen.window.get());
    EXPECT_EQ(follows->Color(), QColor(222, 198, 27));
    TXButton* own = screen.add(jaProps());
    EXPECT_FALSE(own->ParentColor());
    EXPECT_EQ(own->Color(), QColor(187, 103, 11));

    // The second palette change reaches the following button without a call on it, while the
    // button with a stored colour keeps that colour.
    p.setColor(QPalette::Window, QColor(10, 20, 30));
    screen.window->setPalette(p);
    EXPECT_EQ(follows->Color(), QColor(10, 20, 30));
    EXPECT_EQ(own->Color(), QColor(187, 103, 11));
}

TEST(XButtonModel, FontChangeReachesTheCanvasAndStaysTurned)
{
    app();
    TXButton b;
    // The direction is set before the font: the new font replaces one that was already turned, and
    // the angle must be applied to it again.
    b.setDirection(xbtnVertical);
    QFont f = narrow16();
    f.setPixelSize(20);
    b.setFont(f);
    EXPECT_EQ(b.canvasFont().pixelSize(), 20);
    EXPECT_EQ(b.canvasFont().family(), QStringLiteral("Liberation Sans Narrow"));
    EXPECT_EQ(b.canvasFontAngle(), 900);
}

}  // namespace
