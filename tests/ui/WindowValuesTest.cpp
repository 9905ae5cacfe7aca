// The values the main window keeps, without a window: the board geometry, the drag.
#include <gtest/gtest.h>

#include "support/TestNames.h"

#include "ui/BoardGeometry.h"
#include "ui/TitleDrag.h"

using namespace quorvex;

namespace {

// The hole picture "gr" is 27 x 25.
constexpr int kHoleW = 27;
constexpr int kHoleH = 25;

struct PaletteCase {
    const char* name;
    int acht;
    int agw, ag;
    QPoint red, blue, braun;  // where three of the pegs stand
};

class PaletteTest : public ::testing::TestWithParam<PaletteCase> {};

}  // namespace

// Holes 42 pixels apart across, 55 down; the code row first; key holes 20 apart.
TEST(BoardGeometry, HoleAndKeyTables)
{
    BoardGeometry g;
    g.gitterg(kHoleW, kHoleH, 12);
    g.gitterk(kHoleW, kHoleH);
    EXPECT_EQ(g.st[0][0], QPoint(90, 99));
    EXPECT_EQ(g.st[3][1], QPoint(216, 154));
    EXPECT_EQ(g.st[1][12], QPoint(132, 759));
    EXPECT_EQ(g.karr[0][0][0], QPoint(266, 146));
    EXPECT_EQ(g.karr[11][1][1], QPoint(286, 771));
}

// The next peg comes to rest 3 right of its hole and 40 below it (the strip and a pixel);
// after the last row the target stays where it was.
TEST(BoardGeometry, TargetFollowsRowAndColumn)
{
    BoardGeometry g;
    g.gitterg(kHoleW, kHoleH, 11);
    g.makeziel(1, 0, 11);
    EXPECT_EQ(g.ziel, QPoint(93, 194));
    g.makeziel(11, 3, 11);
    EXPECT_EQ(g.ziel, QPoint(219, 744));
    g.makeziel(12, 0, 11);
    EXPECT_EQ(g.ziel, QPoint(219, 744));
}

TEST(BoardGeometry, LidOpensBehindTheStrip)
{
    BoardGeometry g;
    g.lid(39, 53);
    EXPECT_EQ(g.dcklo, -14);
    EXPECT_EQ(g.dcklu, 122);
}

TEST_P(PaletteTest, PegPlaces)
{
    const auto& p = GetParam();
    BoardGeometry g;
    g.palette(390, p.acht);
    EXPECT_EQ(g.li, 390);
    EXPECT_EQ(g.agw, p.agw);
    EXPECT_EQ(g.ag, p.ag);
    const auto at = g.posi(p.acht);
    EXPECT_EQ(at[rot], p.red);
    EXPECT_EQ(at[blau], p.blue);
    EXPECT_EQ(at[braun], p.braun);
}

// With 4 colours blue moves under aqua; 8 colours shift the palette left, 4 right.
INSTANTIATE_TEST_SUITE_P(
    ColourCounts, PaletteTest,
    ::testing::Values(PaletteCase{"four", 4, 17, 3, {417, 309}, {450, 342}, {516, 342}},
                      PaletteCase{"six", 6, 0, 1, {400, 309}, {466, 309}, {499, 342}},
                      PaletteCase{"eight", 8, -15, 0, {385, 309}, {451, 309}, {484, 342}}),
    [](const auto& info) { return testName(info.param.name); });

// The window moves by exactly the pointer's movement since the press.
TEST(TitleDrag, WindowFollowsThePointer)
{
    TitleDrag d;
    d.festlegen(QPoint(300, 120), QPoint(100, 100));
    EXPECT_TRUE(d.isdown);
    EXPECT_EQ(d.verschieben(QPoint(263, 175)), QPoint(63, 155));
    d.release();
    EXPECT_FALSE(d.isdown);
}
