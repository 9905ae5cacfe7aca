#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>

#include "Program.h"
#include "controls/XButton.h"
#include "ui/Slide.h"

using namespace testing_support;
using quorvex::res::bitmap;
using Row = std::array<std::int32_t, 4>;

namespace {

// A game on the board screen, lid down, code known.
class GameTest : public ::testing::Test {
protected:
    void begin(int acht = 6, bool doppelt = false, int letzte = 12)
    {
        program.showAndSettle();
        f().game.acht = static_cast<std::uint8_t>(acht);
        f().game.doppelt = doppelt;
        f().game.letzte = letzte;
        program.toBoard();
        program.start();
        ASSERT_TRUE(f().flow.lauf());
        ASSERT_EQ(f().deckel->y(), 122);
        program.sound.calls.clear();
    }
    static TForm1& f() { return *Form1; }
    Row code() const { return f().game.gitter[0]; }

    // A row that is not the code: columns `keep` as in the code, the others rotated
    // among themselves (no colour twice).
    Row wrongRow(std::array<bool, 4> keep) const
    {
        Row r = code();
        std::vector<int> moving;
        for (int i = 0; i < 4; ++i)
            if (!keep[i])
                moving.push_back(i);
        for (size_t k = 0; k < moving.size(); ++k)
            r[moving[k]] = code()[moving[(k + 1) % moving.size()]];
        return r;
    }

    // The dots of row `row` as painted: "G", "Y" or "-" for each slot.
    static std::string dotsOf(int row)
    {
        std::string s;
        const QPoint base = f().board.karr[row - 1][0][0];
        for (int k = 0; k < 4; ++k) {
            const int x = base.x() + 20 * (k % 2) + 2;
            const int y = base.y() + 20 * (k / 2) + 1;
            if (onBoard(bitmap(u"sw"), x, y, true))
                s += 'G';
            else if (onBoard(bitmap(u"ws"), x, y, true))
                s += 'Y';
            else
                s += '-';
        }
        return s;
    }

    // The dots the rules give for `guess` against the code, in slot order.
    std::string expectedDots(const Row& guess) const
    {
        std::string greens, yellows;
        for (int i = 0; i < 4; ++i) {
            if (guess[i] == code()[i])
                greens += 'G';
            else if (std::find(code().begin(), code().end(), guess[i]) != code().end())
                yellows += 'Y';
        }
        std::string s = greens + yellows;
        return s + std::string(4 - s.size(), '-');
    }

    Program program;
};

const QRgb kLossRing = qRgb(255, 128, 128);

}  // namespace

TEST_F(GameTest, WonGame)
{
    begin();
    const Row wrong = wrongRow({true, false, false, true});
    program.placeRow(wrong);
    EXPECT_EQ(dotsOf(1), expectedDots(wrong));
    EXPECT_EQ(f().game.zeile, 2);
    EXPECT_TRUE(f().flow.lauf());

    program.placeRow(code());
    EXPECT_EQ(dotsOf(2), "GGGG");
    EXPECT_FALSE(f().flow.lauf());
    EXPECT_EQ(f().XButton1->text(), QStringLiteral("&Neu"));
    EXPECT_EQ(f().deckel->y(), -14);
    EXPECT_FALSE(f().smil->isHidden());
    EXPECT_FALSE(f().schluss->isHidden());
    EXPECT_FALSE(f().herz->isHidden());
    EXPECT_FALSE(f().gewonnen->isHidden());
    EXPECT_EQ(f().leucht1->pos(), QPoint(84, 133 + 55 * 2));
    for (TImage* peg : f().pegs())
        EXPECT_TRUE(peg->isHidden());
    // Each placed peg is painted into its hole.
    for (int x = 0; x < 4; ++x)
        EXPECT_TRUE(onBoard(f().pegs()[code()[x]]->picture(), 93 + 42 * x, 100 + 110, true));
    const std::vector<QString> expected = {"stn/async", "stn/async", "stn/async", "stn/async",
                                           "blub/sync", "stn/async", "stn/async", "stn/async",
                                           "stn/async", "ende/async"};
    EXPECT_EQ(program.sound.calls, expected);
}

struct LossCase {
    int letzte;
    std::array<bool, 4> keep;  // columns of the last row that are right
};

class LostGameTest : public GameTest, public ::testing::WithParamInterface<LossCase> {};

// A lost game rings in light red exactly the pegs of the last row that are wrong.
TEST_P(LostGameTest, RingsAroundTheWrongPegsOfTheLastRow)
{
    const auto& p = GetParam();
    begin(6, false, p.letzte);
    for (int r = 1; r <= p.letzte; ++r) {
        const Row guess =
            r == p.letzte ? wrongRow(p.keep) : wrongRow({r % 2 == 0, false, false, r % 3 == 0});
        program.placeRow(guess);
        ASSERT_EQ(dotsOf(r), expectedDots(guess)) << "row " << r;
    }
    EXPECT_FALSE(f().flow.lauf());
    EXPECT_EQ(f().game.zeile, p.letzte + 1);
    EXPECT_FALSE(f().kopf->isHidden());
    EXPECT_FALSE(f().verloren->isHidden());
    EXPECT_FALSE(f().schlussf->isHidden());
    EXPECT_FALSE(f().no->isHidden());
    EXPECT_EQ(f().deckel->y(), -14);
    EXPECT_EQ(program.sound.calls.back(), QStringLiteral("bells/async"));
    const QPoint last = f().board.st[0][p.letzte];
    for (int i = 0; i < 4; ++i) {
        // The ring passes left of the hole, at its vertical middle.
        const QRgb at = boardPixel(last.x() - 1 + 42 * i, last.y() + 12);
        EXPECT_EQ(at == kLossRing, !p.keep[i]) << "column " << i;
    }

    // A new game wipes the rings.
    program.start();
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(boardPixel(last.x() - 1 + 42 * i, last.y() + 12), kLossRing);
}

INSTANTIATE_TEST_SUITE_P(Rows, LostGameTest,
                         ::testing::Values(LossCase{11, {true, false, true, false}},
                                           LossCase{12, {false, true, true, false}}),
                         [](const auto& info) {
                             return std::to_string(info.param.letzte) + "rows";
                         });

// Without duplicates a colour goes after one use in the row, with them after two;
// after the row all colours in play return.
TEST_F(GameTest, PaletteRules)
{
    program.setCode({4, 5, 0, 1});  // the row below does not win
    begin(6, false);
    program.place(0);
    EXPECT_TRUE(f().rot->isHidden());
    EXPECT_FALSE(f().aqua->isHidden());
    program.place(1);
    program.place(2);
    EXPECT_TRUE(f().aqua->isHidden());
    program.place(3);
    for (int c = 0; c < 6; ++c)
        EXPECT_FALSE(f().pegs()[c]->isHidden()) << c;
    EXPECT_TRUE(f().grau->isHidden());
}

TEST_F(GameTest, PaletteRulesWithDuplicates)
{
    program.setCode({0, 1, 2, 3});  // the row below does not win
    begin(8, true);
    program.place(4);
    EXPECT_FALSE(f().gruen->isHidden());
    program.place(4);
    EXPECT_TRUE(f().gruen->isHidden());
    EXPECT_EQ(f().game.erlaubt[4], 2);
    program.place(7);
    program.place(7);
    EXPECT_EQ(f().game.gitter[1], (Row{4, 4, 7, 7}));
    for (TImage* peg : f().pegs())
        EXPECT_FALSE(peg->isHidden());
}

// Any mouse button releases a palette peg, and a peg takes the mouse over its whole
// square, the left-out key-coloured corners included.
TEST_F(GameTest, AnyButtonAnywhereOnThePegPlacesIt)
{
    begin();
    QTest::mouseClick(f().lila, Qt::RightButton);
    EXPECT_EQ(f().game.spalte, 1);
    EXPECT_EQ(f().game.gitter[1][0], 5);
    ASSERT_EQ(f().rot->picture().pixel(0, 0), f().rot->keyColor());
    QTest::mouseClick(f().rot, Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_EQ(f().game.spalte, 2);
    EXPECT_EQ(f().game.gitter[1][1], 0);
}

TEST(SlideSteps, StepsForDistances)
{
    struct Case {
        int distance;
        int steps;
        int first;
    };
    for (const Case& c : {Case{100, 8, 14}, Case{10, 10, 1}, Case{4, 4, 1}, Case{-4, 4, -1},
                          Case{7, 7, 1}, Case{-100, 8, -14}, Case{0, 0, 0}}) {
        const float step = quorvex::slide::stepFor(c.distance);
        int at = 0, steps = 0;
        std::vector<int> path;
        while (at != c.distance) {
            at = quorvex::slide::next(at, c.distance, step);
            path.push_back(at);
            ++steps;
        }
        EXPECT_EQ(steps, c.steps) << c.distance;
        if (!path.empty()) {
            EXPECT_EQ(path.front(), c.first) << c.distance;
        }
    }
}

TEST(LidDrop, ThirtyFourTicksEndExactlyClosed)
{
    Program program;
    program.showAndSettle();
    program.toBoard();
    int moves = 0;
    std::vector<int> tops;
    QObject guard;
    struct Counter : QObject {
        std::vector<int>* tops;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Move)
                tops->push_back(static_cast<QWidget*>(o)->y());
            return false;
        }
    } counter;
    counter.tops = &tops;
    Form1->deckel->installEventFilter(&counter);
    program.start();
    Form1->deckel->removeEventFilter(&counter);
    moves = int(tops.size());
    EXPECT_EQ(moves, 34);
    EXPECT_EQ(tops.back(), 122);
    for (size_t i = 1; i < tops.size(); ++i)
        EXPECT_EQ(tops[i] - tops[i - 1], 4);
    EXPECT_TRUE(Form1->XButton1->isEnabled());
    EXPECT_EQ(Form1->XButton1->text(), QStringLiteral("&Abbruch"));
    EXPECT_EQ(Form1->XButton1->Shading(), xbtnRed);
}
