#include <gtest/gtest.h>

#include "Program.h"
#include "controls/XButton.h"

using namespace testing_support;
using quorvex::res::bitmap;

namespace {

struct BoardCase {
    int acht;
    int letzte;
    int pegLeft;     // Left of the first palette peg
    int frameLeft;   // palette frame, board surface
    int frameRight;  // first x past the palette frame
};

class BoardTest : public ::testing::TestWithParam<BoardCase> {
protected:
    void SetUp() override
    {
        Form1->game.acht = static_cast<std::uint8_t>(GetParam().acht);
        Form1->game.letzte = GetParam().letzte;
        Form1->teil2();
    }
    Program program;
};

const QRgb kBlack = qRgb(0, 0, 0);

}  // namespace

TEST_P(BoardTest, StaticBoard)
{
    const auto& p = GetParam();
    TForm1& f = *Form1;
    const QRgb board = f.c | 0xff000000u;

    // Board colour where nothing is drawn, inside the frame.
    EXPECT_EQ(boardPixel(70, 400), board);
    EXPECT_EQ(boardPixel(330 - 8, 60 + 30), board);

    // Every hole of the code row and the guess rows. (The outermost pixels of the last
    // row's holes lie under the erased loss rings, so the hole is compared within them.)
    const QImage hole = bitmap(u"gr").copy(2, 2, 23, 21);
    for (int r = 0; r <= p.letzte; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_TRUE(onBoard(hole, 92 + 42 * col, 101 + 55 * r, false))
                << "row " << r << " col " << col;
    EXPECT_EQ(f.board.st[0][1], QPoint(90, 154));
    EXPECT_EQ(f.board.st[3][p.letzte], QPoint(216, 99 + 55 * p.letzte));

    // Key holes for every guess row; the twelfth only with 12 rows.
    for (int r = 0; r < 12; ++r) {
        const bool painted = r < p.letzte;
        EXPECT_EQ(onBoard(bitmap(u"kl"), 266, 146 + 55 * r, false), painted) << "row " << r + 1;
        EXPECT_EQ(onBoard(bitmap(u"kl"), 286, 166 + 55 * r, false), painted) << "row " << r + 1;
    }

    // One row frame per row, the code row included: its line shows, its inside does not.
    const QImage ra = bitmap(u"ra");
    for (int r = 0; r <= 12; ++r) {
        const bool painted = r <= p.letzte;
        EXPECT_EQ(onBoard(ra, 80, 86 + 55 * r, true), painted) << "frame " << r;
    }

    // Board frame: black at its left edge and along its bottom line.
    const int bottom = p.letzte == 11 ? 766 : 821;
    EXPECT_EQ(boardPixel(60, 400) | 0xff000000u, kBlack);
    EXPECT_EQ(boardPixel(200, bottom - 1), kBlack);
    EXPECT_NE(boardPixel(200, bottom + 2), kBlack);

    // Palette frame and one ring per peg place.
    EXPECT_EQ(boardPixel(p.frameLeft, 299), kBlack);
    EXPECT_EQ(boardPixel(p.frameRight - 1, 299), kBlack);
    EXPECT_NE(boardPixel(p.frameLeft - 1, 299), kBlack);
    EXPECT_NE(boardPixel(p.frameRight, 299), kBlack);
    const QRgb ring = f.deckel->picture().pixel(50, 0) | 0xff000000u;
    for (int k = 0; k < p.acht / 2; ++k) {
        const int left = p.pegLeft + 33 * k;
        EXPECT_EQ(boardPixel(left + 11, 270), ring) << "upper ring " << k;
        EXPECT_EQ(boardPixel(left + 11, 303), ring) << "lower ring " << k;
    }

    // Palette pegs above their rings.
    EXPECT_EQ(f.rot->pos(), QPoint(p.pegLeft, 309));
    EXPECT_EQ(f.aqua->pos(), QPoint(p.pegLeft + 33, 309));
    EXPECT_EQ(f.gelb->pos(), QPoint(p.pegLeft, 342));
    EXPECT_EQ(f.blau->pos(),
              p.acht == 4 ? QPoint(p.pegLeft + 33, 342) : QPoint(p.pegLeft + 66, 309));

    // Moving parts.
    EXPECT_EQ(f.board.ziel, QPoint(93, 194));
    EXPECT_EQ(f.deckel->pos(), QPoint(80, -14));
    EXPECT_EQ(f.board.dcklu, 122);
    EXPECT_EQ(f.smil->pos(), QPoint(267, 129));
    EXPECT_EQ(f.no->geometry(), f.smil->geometry());
    EXPECT_EQ(f.schluss->pos(), QPoint(80, 125));
    EXPECT_EQ(f.XButton1->geometry(), QRect(390, 98, 113, 29));
    EXPECT_EQ(f.XButton2->geometry(), QRect(390, 147, 113, 29));
    EXPECT_EQ(f.Label5->pos(), QPoint(370, 276));
    EXPECT_EQ(f.pfeil->y(), 194);
}

INSTANTIATE_TEST_SUITE_P(
    ColoursAndRows, BoardTest,
    ::testing::Values(BoardCase{8, 12, 385, 375, 519}, BoardCase{8, 11, 385, 375, 519},
                      BoardCase{6, 12, 400, 390, 499}, BoardCase{6, 11, 400, 390, 499},
                      BoardCase{4, 12, 417, 407, 482}, BoardCase{4, 11, 417, 407, 482}),
    [](const auto& info) {
        return std::to_string(info.param.acht) + "colours_" + std::to_string(info.param.letzte) +
               "rows";
    });

// The rules paint code pegs into row 0 and dots into the key block, slot by slot.
TEST(BoardPainting, CodePegsAndDots)
{
    Program program;
    TForm1& f = *Form1;
    f.game.acht = 8;
    f.teil2();
    program.setCode({5, 2, 7, 0});
    f.game.vorgabe();
    for (int x = 0; x < 4; ++x) {
        const TImage* peg = f.pegs()[f.game.gitter[0][x]];
        EXPECT_TRUE(onBoard(peg->picture(), 93 + 42 * x, 100, true)) << "code peg " << x;
    }

    // Row 1: one green (column 3) and two yellows; row 2: four yellows.
    f.game.gitter[1] = {2, 5, 1, 0};
    f.game.schwarz();
    f.game.weiss();
    EXPECT_TRUE(onBoard(bitmap(u"sw"), 268, 147, true));
    EXPECT_TRUE(onBoard(bitmap(u"ws"), 288, 147, true));
    EXPECT_TRUE(onBoard(bitmap(u"ws"), 268, 167, true));
    EXPECT_TRUE(onBoard(bitmap(u"kl"), 286, 166, false));
    f.game.zeile = 2;
    f.game.gitter[2] = {7, 0, 2, 5};
    f.game.schwarz();
    f.game.weiss();
    for (const QPoint at : {QPoint(268, 202), QPoint(288, 202), QPoint(268, 222), QPoint(288, 222)})
        EXPECT_TRUE(onBoard(bitmap(u"ws"), at.x(), at.y(), true)) << at.x() << "," << at.y();

    // A new board covers pegs and dots again.
    f.leerg();
    f.leerk();
    EXPECT_TRUE(onBoard(bitmap(u"gr"), 90, 99, false));
    EXPECT_TRUE(onBoard(bitmap(u"kl"), 266, 146, false));
}

TEST(BoardPainting, GlowRingsAroundAWinInRowOne)
{
    Program program;
    TForm1& f = *Form1;
    f.teil2();
    f.game.zeile = 2;
    f.wo();
    const TImage* rings[] = {f.leucht1, f.leucht2, f.leucht3, f.leucht4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rings[k]->pos(), QPoint(84 + 42 * k, 188));
        EXPECT_FALSE(rings[k]->isHidden());
    }
    EXPECT_FALSE(f.herz->isHidden());
    EXPECT_FALSE(f.gewonnen->isHidden());
    f.leuchtv(false);
    EXPECT_TRUE(f.leucht3->isHidden());
}
