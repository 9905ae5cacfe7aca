// At factor 2 the window is drawn at the screen's density, not enlarged from its own pixels:
// an enlarged picture is of one colour in every 2 x 2 block of device pixels.

#include <gtest/gtest.h>

#include "Program.h"
#include "controls/XButton.h"

using namespace testing_support;

namespace {

// Qt takes the factor when the application object is made, before the first test.
const bool kAtFactor2 = qputenv("QT_SCALE_FACTOR", "2");

// The share of the aligned 2 x 2 blocks of `area` (device pixels) that hold more than one
// colour.
double detailShare(const QImage& shot, const QRect& area)
{
    int blocks = 0, mixed = 0;
    for (int y = area.top() & ~1; y + 1 <= area.bottom(); y += 2) {
        for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) {
            const QRgb c = shot.pixel(x, y);
            ++blocks;
            mixed += shot.pixel(x + 1, y) != c || shot.pixel(x, y + 1) != c ||
                     shot.pixel(x + 1, y + 1) != c;
        }
    }
    return blocks ? double(mixed) / blocks : 0;
}

QRect device(const QRect& r)
{
    return QRect(r.topLeft() * 2, r.size() * 2);
}

class DensityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kAtFactor2);
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
        program.showAndSettle();
    }
    Program program;
};

}  // namespace

TEST_F(DensityTest, BoardTextAndPicturesHaveDetailInEveryPart)
{
    // The row is not the code: a won row would open the lid behind the title strip.
    program.setCode({4, 5, 0, 1});
    program.toBoard();
    program.start();
    program.placeRow({0, 1, 2, 3});
    ASSERT_TRUE(Form1->flow.lauf());
    const QImage shot = Form1->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1130, 1800));
    // The board with its holes, pegs, dots and frames; the palette; the title strip's text and
    // pictures; the parchment around the board.
    struct Part {
        const char* what;
        QRect area;  // window pixels
        double least;
    };
    const Part parts[] = {
        {"board", QRect(60, 98, 274, 762), 0.2},     {"palette", QRect(375, 298, 144, 80), 0.2},
        {"title strip", QRect(0, 0, 565, 39), 0.05}, {"parchment", QRect(5, 300, 50, 400), 0.5},
        {"lid", Form1->deckel->geometry(), 0.5},
    };
    for (const Part& p : parts)
        EXPECT_GT(detailShare(shot, device(p.area)), p.least) << p.what;
}

TEST_F(DensityTest, SettingsTextHasDetail)
{
    const QImage shot = Form1->grab().toImage();
    for (QWidget* w : std::initializer_list<QWidget*>{Form1->Label8, Form1->l8, Form1->Label3,
                                                      Form1->Image1, Form1->r6})
        EXPECT_GT(detailShare(shot, device(w->geometry())), 0.05) << qPrintable(w->objectName());
}

// The gradient is drawn per device line: the first device line of every pixel line has the
// colour of that line exactly, and the lines between take values between.
TEST_F(DensityTest, ButtonGradientLinesAtTheirRows)
{
    program.toBoard();
    TXButton* b = Form1->XButton1;
    const QImage shot = b->grab().toImage();
    ASSERT_EQ(shot.size(), b->size() * 2);
    const int n = b->height() - 1;
    const TXArray top{255, 255, 255};
    int between = 0;
    // Column 6 lies inside the plain strokes (x 1 and W-2) and left of the caption; lines 0
    // and n carry the outline.
    for (int y = 1; y < n; ++y) {
        const TXArray c = xbtnGradientColour(top, b->shadingColour(), y, n);
        EXPECT_EQ(shot.pixel(12, 2 * y) | 0xff000000u, qRgb(c[0], c[1], c[2])) << "line " << y;
        between += shot.pixel(12, 2 * y + 1) != shot.pixel(12, 2 * y);
    }
    EXPECT_GT(between, n / 2) << "device lines between the pixel lines";
    EXPECT_GT(detailShare(shot, shot.rect()), 0.1) << "caption and outline";
}

// The picture of a peg on the screen is its 2x picture.
TEST_F(DensityTest, PicturesShowTheirTwiceAsDenseVariant)
{
    program.toBoard();
    TImage* peg = Form1->rot;
    ASSERT_FALSE(peg->detail().isNull());
    EXPECT_EQ(peg->detail().size(), peg->picture().size() * 2);
    const QImage shot = peg->grab().toImage();
    const QImage detail = quorvex::res::keyed(peg->detail());
    int same = 0, drawn = 0;
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x)
            if (qAlpha(detail.pixel(x, y)) == 255) {
                ++drawn;
                same += shot.pixel(x, y) == detail.pixel(x, y);
            }
    EXPECT_EQ(same, drawn);
}
