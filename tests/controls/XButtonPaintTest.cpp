// Painting: gradient, corner squares, decorations, caption and outline, pixel for pixel.
#include <gtest/gtest.h>

#include <QTest>

#include "ButtonTesting.h"

using namespace button_testing;

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kOutline = qRgb(72, 72, 72);

TEST(XButtonGradient, LinesBetweenTheEndsRoundHalvesToEven)
{
    struct Case {
        TXArray top, bottom;
        int line, n;
        TXArray colour;
    };
    const TXArray white{255, 255, 255};
    const Case cases[] = {
        {white, {197, 197, 255}, 0, 24, {255, 255, 255}},
        {white, {197, 197, 255}, 6, 24, {240, 240, 255}},  // 240.5
        {white, {197, 197, 255}, 12, 24, {226, 226, 255}},
        {white, {197, 197, 255}, 24, 24, {197, 197, 255}},
        {white, {208, 176, 128}, 12, 24, {232, 216, 192}},
        {{208, 176, 128}, white, 0, 24, {208, 176, 128}},
        {{208, 176, 128}, white, 12, 24, {232, 216, 192}},  // 231.5, 215.5, 191.5
        {{208, 176, 128}, white, 24, 24, {255, 255, 255}},
        {white, {176, 176, 176}, 12, 24, {216, 216, 216}},
        {{0, 0, 0}, {3, 5, 7}, 1, 2, {2, 2, 4}},  // 1.5, 2.5, 3.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(xbtnGradientColour(c.top, c.bottom, c.line, c.n), c.colour);
    }
}

TEST(XButtonCaption, OnlyTheFirstAmpersandIsRemovedUnlessItIsLast)
{
    // "A&&B" loses its first ampersand and keeps the second, so a doubled mark still shows one. In
    // "Start&" and "&" the first ampersand is also the last character, and it stays.
    const std::pair<const char*, const char*> cases[] = {
        {"&Start", "Start"},  {"&Einstellungen", "Einstellungen"},
        {"Start&", "Start&"}, {"A&&B", "A&B"},
        {"&A&B", "A&B"},      {"", ""},
        {"&", "&"},           {"Ja", "Ja"},
    };
    for (const auto& [caption, shown] : cases) {
        EXPECT_EQ(xbtnDisplayText(QString::fromUtf8(caption)), QString::fromUtf8(shown)) << caption;
    }
}

// Column x = 3 shows the bare gradient in rows `from`..`to` for these looks.
void expectGradientColumn(const QImage& img, TXArray top, TXArray bottom, int from, int to)
{
    // The last row's index is the divisor, 24 for a height of 25, as in the gradient table above.
    // The rows passed in must leave out those covered by the outline or the pressed ring.
    const int n = img.height() - 1;
    for (int y = from; y <= to; ++y) {
        EXPECT_EQ(img.pixel(3, y), rgb(xbtnGradientColour(top, bottom, y, n))) << "row " << y;
    }
}

TEST(XButtonPaint, BrightBlueGradientAtHeight25)
{
    TXButtonProps p;
    p.Shading = xbtnBlue;
    Screen screen;
    TXButton* b = screen.add(p);
    const QImage img = look(b);
    // An assertion, because the pixel reads below are valid only inside an image of this size.
    ASSERT_EQ(img.size(), QSize(75, 25));
    EXPECT_EQ(img.pixel(3, 6), qRgb(240, 240, 255));
    EXPECT_EQ(img.pixel(3, 12), qRgb(226, 226, 255));
    // Rows 0 and 24 belong to the outline, so the bare gradient runs from 1 to 23.
    expectGradientColumn(img, {255, 255, 255}, {197, 197, 255}, 1, 23);
    EXPECT_EQ(img.pixel(3, 0), kOutline);
    EXPECT_EQ(img.pixel(3, 24), kOutline);
}

TEST(XButtonPaint, JaAtRestAndPressed)
{
    Screen screen;
    TXButton* b = screen.add(jaProps());
    screen.show();
    const QImage rest = look(b);
    EXPECT_EQ(rest.pixel(3, 12), qRgb(232, 216, 192));
    expectGradientColumn(rest, {255, 255, 255}, {208, 176, 128}, 1, 23);

    QTest::mouseMove(b, QPoint(30, 12));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(30, 12));
    // The look is taken between press and release, while the button is down; the checks can then
    // run after the release.
    const QImage pressed = look(b);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(30, 12));
    // Row 12 is the middle, where both directions give 232, 216, 192. It cannot show that the
    // gradient is reversed; the column check on the next line does that.
    EXPECT_EQ(pressed.pixel(3, 12), qRgb(232, 216, 192));
    // The pressed ring covers rows 1 and 23 as well, so the gradient shows one row less at either
    // end than at rest.
    expectGradientColumn(pressed, {208, 176, 128}, {255, 255, 255}, 2, 22);
    EXPECT_EQ(pressed.pixel(3, 1), kWhite) << "pressed ring";
    EXPECT_EQ(pressed.pixel(3, 0), kOutline);

    // TextMoving moves the caption one pixel right and down while pressed.
    const QRect ink = inkBox(rest);
    // Two empty boxes would tell nothing about the caption's movement, so there has to be ink
    // first.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(inkBox(pressed), ink.translated(1, 1));
}

TEST(XButtonPaint, CaptionStaysPutWhenPressedWithoutTextMoving)
{
    TXButtonProps p = jaProps();
    p.TextMoving = false;
    Screen screen;
    TXButton* b = screen.add(p);
    screen.show();
    // The box at rest is measured before the mouse goes near the button and serves as the
    // reference for the pressed look.
    const QRect ink = inkBox(look(b));
    QTest::mouseMove(b, QPoint(30, 12));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(inkBox(look(b)), ink);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(30, 12));
}

TEST(XButtonPaint, DisabledIsGreyEngravedAndFramelessEvenUnderThePointer)
{
    TXButtonProps p = jaProps();
    p.Caption = QStringLiteral("&Start");
    p.Bounds = QRect(10, 10, 75, 25);
    Screen screen;
    TXButton* b = screen.add(p);
    screen.show();
    QTest::mouseMove(b, QPoint(30, 12));
    // The pointer must already have brought up the frame, or its absence after disabling would
    // prove nothing. The colour is brown's light capture colour, 7381184 or 0x70A0C0, so these
    // properties use the shading's frames and not the fixed set.
    ASSERT_EQ(look(b).pixel(30, 1), qRgb(192, 160, 112)) << "capture frame while enabled";
    b->setEnabled(false);
    const QImage img = look(b);
    EXPECT_EQ(img.pixel(3, 12), qRgb(216, 216, 216));
    expectGradientColumn(img, {255, 255, 255}, {176, 176, 176}, 1, 23);
    const int n = 24;
    // This is the pixel that held the capture frame above. It must show the gradient again,
    // although the pointer has not moved.
    EXPECT_EQ(img.pixel(30, 1), rgb(xbtnGradientColour({255, 255, 255}, {176, 176, 176}, 1, n)));
    EXPECT_EQ(img.pixel(1, 10), rgb(xbtnGradientColour({255, 255, 255}, {176, 176, 176}, 10, n)))
        << "no strokes";
    // The outline turns from 72 to 128 grey when the button is disabled.
    EXPECT_EQ(img.pixel(3, 0), qRgb(128, 128, 128));
    EXPECT_EQ(img.pixel(0, 12), qRgb(128, 128, 128));
    // Engraved caption: white one pixel right and down, grey over it.
    int grey = 0;
    int white = 0;
    // The three pixels left out at the edges hold the outline, which has the same grey as the
    // caption and would be counted with it. From row 3 on the gradient is at most 245, so white
    // found here comes from the engraving.
    for (int y = 3; y < 22; ++y) {
        for (int x = 3; x < 72; ++x) {
            grey += img.pixel(x, y) == qRgb(128, 128, 128);
            white += img.pixel(x, y) == kWhite;
        }
    }
    // The limits are low so that they do not depend on exact glyph shapes. White has the lower one
    // because the grey text covers part of it.
    EXPECT_GT(grey, 10);
    EXPECT_GT(white, 3);
}

TEST(XButtonPaint, CornerSquaresShowColourWhereNothingCoversThem)
{
    for (TXDirection kind : {xbtnHorizontal, xbtnVertical}) {
        SCOPED_TRACE(int(kind));
        TXButtonProps p = jaProps();
        // Without a caption no glyph can reach the pixels that are compared.
        p.Caption.clear();
        p.Kind = kind;
        // The bounds are given already turned, since a stored Kind does not swap them.
        p.Bounds = kind == xbtnHorizontal ? QRect(0, 0, 75, 25) : QRect(0, 0, 25, 75);
        Screen screen;
        const QImage img = look(screen.add(p));
        const QRgb colour = qRgb(187, 103, 11);
        const int r = img.width() - 1;
        const int d = img.height() - 1;
        // Each corner: the corner pixel and its diagonal neighbour keep Color, the two
        // pixels beside the corner pixel belong to the outline.
        const struct {
            QPoint corner, inside, alongX, alongY;
        } corners[] = {
            {{0, 0}, {1, 1}, {1, 0}, {0, 1}},
            {{r, 0}, {r - 1, 1}, {r - 1, 0}, {r, 1}},
            {{0, d}, {1, d - 1}, {1, d}, {0, d - 1}},
            {{r, d}, {r - 1, d - 1}, {r - 1, d}, {r, d - 1}},
        };
        // Checking all four corners by name of their role catches a square that is shifted by one
        // pixel at the right or bottom edge, where the last index is width - 1 or height - 1.
        for (const auto& c : corners) {
            EXPECT_EQ(img.pixel(c.corner), colour) << c.corner.x() << "," << c.corner.y();
            EXPECT_EQ(img.pixel(c.inside), colour) << c.inside.x() << "," << c.inside.y();
            EXPECT_EQ(img.pixel(c.alongX), kOutline);
            EXPECT_EQ(img.pixel(c.alongY), kOutline);
        }
    }
}

enum class Look { Plain, Capture, Focus, Pressed };

// One look of one direction, with the pixels to probe. Points count from the button's own top left
// corner, not from the window's.
struct DecorationCase {
    const char* name;
    TXDirection kind;
    Look look;
    std::vector<std::pair<QPoint, QRgb>> pixels;
};

// Frame colours of the fixed set.
constexpr QRgb kRh = qRgb(184, 216, 240), kRm = qRgb(160, 190, 236), kRd = qRgb(105, 130, 238);
// These are the fixed set's capture colours with the bytes already in QRgb order: 38885 is
// 0x0097E5 and so red 229, green 151, blue 0.
constexpr QRgb kRCh = qRgb(255, 240, 207), kRCm = qRgb(252, 206, 113), kRCd = qRgb(229, 151, 0);
constexpr QRgb kColour = qRgb(187, 103, 11);
// The value 1 has alpha 0, while colours made by qRgb are opaque, so it cannot be mistaken for a
// real colour in the table.
constexpr QRgb kGradient = 1;  // placeholder: the bare gradient colour of that pixel

// Horizontal buttons are 75 x 25, vertical ones 25 x 75.
const DecorationCase kDecorations[] = {
    {"plain strokes",
     xbtnHorizontal,
     Look::Plain,
     {{{1, 3}, kWhite},
      {{1, 22}, kWhite},
      {{73, 3}, kWhite},
      {{73, 22}, kWhite},
      {{1, 2}, kGradient},
      {{1, 23}, kColour},
      {{2, 10}, kGradient},
      {{40, 1}, kGradient}}},
    {"plain strokes",
     xbtnVertical,
     Look::Plain,
     {{{2, 1}, kWhite},
      {{22, 1}, kWhite},
      {{2, 73}, kWhite},
      {{22, 73}, kWhite},
      {{1, 1}, kColour},
      {{10, 2}, kGradient},
      {{1, 40}, kGradient}}},
    {"capture frame",
     xbtnHorizontal,
     Look::Capture,
     {{{1, 1}, kRCh},
      {{73, 1}, kRCh},
      {{1, 2}, kRCm},
      {{73, 22}, kRCm},
      {{1, 10}, kRCm},
      {{40, 22}, kRCm},
      {{2, 23}, kRCd},
      {{73, 23}, kRCd},
      {{1, 23}, kColour},
      {{2, 3}, kRCm},
      {{72, 21}, kRCm},
      {{3, 10}, kGradient}}},
    {"capture frame",
     xbtnVertical,
     Look::Capture,
     {{{2, 1}, kRCm},
      {{22, 73}, kRCm},
      {{2, 40}, kRCm},
      {{1, 2}, kRCh},
      {{1, 72}, kRCh},
      {{1, 1}, kColour},
      {{23, 2}, kRCd},
      {{23, 72}, kRCd},
      {{23, 73}, kColour},
      {{3, 2}, kRCm},
      {{21, 72}, kRCm},
      {{10, 3}, kGradient}}},
    {"focus frame",
     xbtnHorizontal,
     Look::Focus,
     {{{1, 1}, kRh}, {{1, 2}, kRm}, {{2, 23}, kRd}, {{2, 3}, kWhite}, {{72, 21}, kWhite}}},
    {"focus frame",
     xbtnVertical,
     Look::Focus,
     {{{1, 2}, kRh}, {{2, 1}, kRm}, {{23, 2}, kRd}, {{3, 2}, kWhite}, {{21, 72}, kWhite}}},
    {"pressed ring",
     xbtnHorizontal,
     Look::Pressed,
     {{{1, 1}, kColour},
      {{2, 1}, kWhite},
      {{1, 2}, kWhite},
      {{72, 1}, kWhite},
      {{73, 1}, kColour},
      {{73, 2}, kWhite},
      {{2, 23}, kWhite},
      {{73, 22}, kWhite},
      {{73, 23}, kColour}}},
    {"pressed ring",
     xbtnVertical,
     Look::Pressed,
     {{{2, 1}, kWhite},
      {{1, 2}, kWhite},
      {{22, 1}, kWhite},
      {{23, 2}, kWhite},
      {{1, 72}, kWhite},
      {{2, 73}, kWhite},
      {{23, 73}, kColour}}},
};

TEST(XButtonPaint, DecorationLinesLieAtTheirCoordinates)
{
    for (const DecorationCase& c : kDecorations) {
        SCOPED_TRACE(std::string(c.name) + (c.kind == xbtnVertical ? " vertical" : ""));
        TXButtonProps p = jaProps();
        p.Caption.clear();
        p.Kind = c.kind;
        // The table lists the fixed set's colours, while jaProps() leaves the button with those of
        // its shading.
        p.DefaultFrames = true;
        // The focus frame is allowed in the focus case alone, so it cannot cover the strokes,
        // capture frame or ring in the others.
        p.FocusFrame = c.look == Look::Focus;
        p.Bounds = c.kind == xbtnHorizontal ? QRect(5, 5, 75, 25) : QRect(5, 5, 25, 75);
        Screen screen;
        TXButton* b = screen.add(p);
        screen.show();
        const QPoint mid(b->width() / 2, b->height() / 2);
        // Focus is given without moving the pointer onto the button, which would bring up the
        // capture frame. The pressed case needs the move as well as the press that follows.
        if (c.look == Look::Focus) {
            b->setFocus();
        } else if (c.look != Look::Plain) {
            QTest::mouseMove(b, mid);
        }
        if (c.look == Look::Pressed) {
            QTest::mousePress(b, Qt::LeftButton, {}, mid);
        }
        const QImage img = look(b);
        const bool down = c.look == Look::Pressed;
        // Pressing exchanges the gradient's two ends, so the expected colours are exchanged with
        // it.
        const TXArray top = down ? TXArray{208, 176, 128} : TXArray{255, 255, 255};
        const TXArray bottom = down ? TXArray{255, 255, 255} : TXArray{208, 176, 128};
        for (const auto& [pt, colour] : c.pixels) {
            const int line = c.kind == xbtnHorizontal ? pt.y() : pt.x();
            const int n = (c.kind == xbtnHorizontal ? img.height() : img.width()) - 1;
            const QRgb want =
                colour == kGradient ? rgb(xbtnGradientColour(top, bottom, line, n)) : colour;
            EXPECT_EQ(img.pixel(pt), want) << pt.x() << "," << pt.y();
        }
        // The button is let go before Screen is destroyed, so no press is carried into the next
        // case.
        if (down) {
            QTest::mouseRelease(b, Qt::LeftButton, {}, mid);
        }
    }
}

TEST(XButtonPaint, CaptionIsDrawnWithoutItsAmpersandAndUnderline)
{
    TXButtonProps p = jaProps();
    Screen screen;
    TXButton* withMark = screen.add(p);
    p.Caption = QStringLiteral("Ja");
    TXButton* plain = screen.add(p);
    // The whole images are compared, so an underline or a gap left by the ampersand would show up
    // as a difference.
    EXPECT_EQ(look(withMark), look(plain));
    p.Caption.clear();
    // The counter-check: if captions were not drawn at all, the comparison above would pass too.
    EXPECT_NE(look(withMark), look(screen.add(p)));
}

TEST(XButtonPaint, CaptionIsCentredAndReadsUpwardWhenVertical)
{
    TXButtonProps p = jaProps();
    p.Caption = QStringLiteral("&Start");
    p.Bounds = QRect(0, 0, 75, 25);
    Screen screen;
    const QImage across = look(screen.add(p));
    p.Kind = xbtnVertical;
    // Kind and Bounds are changed together, because the constructor takes the size as given.
    p.Bounds = QRect(0, 0, 25, 75);
    const QImage up = look(screen.add(p));

    const QRect a = inkBox(across);
    const QRect u = inkBox(up);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(u.isEmpty());
    // Centred within a couple of pixels of glyph bearing.
    EXPECT_LE(std::abs(a.left() - (74 - a.right())), 2);
    // The two margins are compared: a.top() above the ink and 24 - a.bottom() below it. The
    // allowance is wider across the text than along it because "Start" has no descenders, so its
    // ink need not sit in the middle of the line height.
    EXPECT_LE(std::abs(a.top() - (24 - a.bottom())), 4);
    // For the upward caption the axes change places, and the two allowances go with them.
    EXPECT_LE(std::abs(u.top() - (74 - u.bottom())), 2);
    EXPECT_LE(std::abs(u.left() - (24 - u.right())), 4);

    // The upward caption is the horizontal one turned a quarter counter-clockwise.
    const QImage turned = across.copy(a).transformed(QTransform().rotate(-90));
    const QImage mine = up.copy(u);
    // The loops read the same coordinates from both images, which requires equal sizes.
    ASSERT_EQ(turned.size(), mine.size());
    int same = 0;
    int inked = 0;
    for (int y = 0; y < mine.height(); ++y) {
        for (int x = 0; x < mine.width(); ++x) {
            // Green separates ink from background: the brown gradient's green does not fall below
            // 176, while the font colour's is 0. Smoothed edge pixels count as ink once they are
            // dark enough.
            const bool t = qGreen(turned.pixel(x, y)) < 150;
            const bool m = qGreen(mine.pixel(x, y)) < 150;
            inked += t || m;
            same += t && m;
        }
    }
    // `inked` counts pixels dark in either image and `same` those dark in both. More than three
    // quarters must agree, so with 100 inked pixels at least 76 are needed. Edge smoothing and the
    // different gradient behind the text rule out an exact match.
    EXPECT_GT(same, inked * 3 / 4);
}

TEST(XButtonPaint, FontColourSetAtRunTimeReachesTheCaption)
{
    Screen screen;
    TXButton* b = screen.add(jaProps());
    // Finds the pixel with the lowest grey value inside a margin of 3, which leaves out outline
    // and strokes. Glyph edges blend with the gradient and are lighter, so the result is the pure
    // font colour as long as one pixel is fully covered.
    auto darkest = [](const QImage& img) {
        QRgb best = kWhite;
        for (int y = 3; y < img.height() - 3; ++y) {
            for (int x = 3; x < img.width() - 3; ++x) {
                if (qGray(img.pixel(x, y)) < qGray(best)) {
                    best = img.pixel(x, y);
                }
            }
        }
        return best;
    };
    EXPECT_EQ(darkest(look(b)), qRgb(128, 0, 0));
    b->setFontColor(QColor(0, 0, 128));
    EXPECT_EQ(darkest(look(b)), qRgb(0, 0, 128));
}

}  // namespace
