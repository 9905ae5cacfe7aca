/*
 * Checks the main window's geometry, its start values and the switch between its screens on real
 * widgets. Each test builds its own Program first and then reads the window through the global
 * Form1. One test looks controls up by object name from a table, the others use the form's members
 * directly. Only the last test shows the window; the rest read places and values while it is still
 * as created.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "Program.h"
#include "controls/XButton.h"

using namespace testing_support;

namespace {

struct Place {
    const char* control;
    // Left and top count from the parent widget, or from the screen for Form1 itself. Since -1
    // switches a check off, a real coordinate of -1 can't be tested here.
    int left, top, width, height;  // -1: not checked
};

QWidget* control(const char* name)
{
    // findChild searches descendants only, so the form itself needs this case.
    if (QString::fromLatin1(name) == QLatin1String("Form1"))
        return Form1;
    return Form1->findChild<QWidget*>(QString::fromLatin1(name));
}

}  // namespace

// The window after creation: every place the creation steps compute.
TEST(MainWindowLayout, ControlsStandWhereCreationPutsThem)
{
    Program program;
    const Place places[] = {
        {"Form1", -565, -1, 565, 900},   {"Panel1", 0, 0, 565, 39},
        {"hig", 0, 39, 565, 861},        {"sm", 13, 3, 32, 32},
        {"aus", 527, 7, 25, 25},         {"min", 501, 7, 25, 25},
        {"laut", 475, 7, 25, 25},        {"Image1", 68, 159, 428, 275},
        {"XButton3", 224, 809, 116, 36}, {"r8", 152, 541, 23, 23},
        {"r6", 152, 570, 23, 23},        {"r4", 152, 599, 23, 23},
        {"rd", 152, 647, 23, 23},        {"r12", 152, 694, 23, 23},
        {"l8", 175, 542, -1, -1},        {"l6", 175, 571, -1, -1},
        {"l4", 175, 600, -1, -1},        {"ld", 175, 648, -1, -1},
        {"l12", 181, 695, -1, -1},       {"Label2", 182, 492, -1, -1},
        {"Label3", 175, 742, -1, -1},    {"herz", 376, -1, 139, 119},
        {"kopf", 401, -1, 85, 123},      {"pfeil", 40, -1, 13, 26},
        {"pfeil2", 338, -1, 13, 26},     {"Label1", 410, 840, 85, -1},
        {"deckel", -1, -1, 237, 53},     {"XButton1", -1, -1, 113, 29},
        {"XButton2", -1, -1, 113, 29},
    };
    for (const Place& p : places) {
        QWidget* w = control(p.control);
        // Stops the test at a name that isn't found, before the null pointer is used below.
        ASSERT_NE(w, nullptr) << p.control;
        if (p.left != -1) {
            EXPECT_EQ(w->x(), p.left) << p.control;
        }
        if (p.top != -1) {
            EXPECT_EQ(w->y(), p.top) << p.control;
        }
        if (p.width != -1) {
            EXPECT_EQ(w->width(), p.width) << p.control;
        }
        if (p.height != -1) {
            EXPECT_EQ(w->height(), p.height) << p.control;
        }
    }
}

// Places that follow the width of a label come from the label's own measured text.
TEST(MainWindowLayout, LabelDependentPlacesFollowTheText)
{
    Program program;
    TForm1& f = *Form1;
    const QFontMetrics title(f.Label8->font());
    EXPECT_EQ(f.Label8->width(), title.horizontalAdvance(QStringLiteral("Quorvex")));
    // Integer division drops the half pixel: a label 100 wide stands at 465 / 2 = 232.
    EXPECT_EQ(f.Label8->x(), (565 - f.Label8->width()) / 2);
    EXPECT_EQ(f.Label6->x(), f.Label3->x() + f.Label3->width());
    EXPECT_EQ(f.Label4->x(), f.Label3->x() + (f.Label3->width() - f.Label4->width()) / 2);
    EXPECT_EQ(f.gewonnen->x(), (f.herz->width() - f.gewonnen->width()) / 2 + f.herz->x());
    // The first test leaves the top of herz unchecked, so this place is tested only relative to
    // it.
    EXPECT_EQ(f.gewonnen->y(), f.herz->y() + f.herz->height() + 10);
    EXPECT_EQ(f.verloren->x(), (f.kopf->width() - f.verloren->width()) / 2 + f.kopf->x());
    EXPECT_EQ(f.kopf->y(), f.herz->y());
    EXPECT_EQ(f.Label7->x(), (f.deckel->width() - f.Label7->width()) / 2 + 78);
    EXPECT_EQ(f.Label7->y(), 56);
    // The difficulty number for the defaults: 6 colours, no duplicates, 12 rows.
    EXPECT_EQ(f.Label6->caption(), QStringLiteral("3"));
}

TEST(MainWindowLayout, CreationValues)
{
    Program program;
    TForm1& f = *Form1;
    EXPECT_EQ(f.h, 25);
    // qRgb gives an opaque colour, so the alpha bits are set on the left side too and only red,
    // green and blue decide.
    EXPECT_EQ(f.c | 0xff000000u, qRgb(167, 107, 73));
    EXPECT_EQ(f.unten, 821);
    EXPECT_TRUE(f.doku.endsWith("/Qvrx_Stg.ini"));
    EXPECT_EQ(f.llp, -565);
    EXPECT_EQ(f.Timer1.interval(), 10);
    // The rounded window region leaves out the corner pixels only.
    const QRegion region = f.mask();
    // A window without a mask returns an empty region, which would pass both corner checks; the
    // three points expected inside rule that out.
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(564, 899)));
    EXPECT_TRUE(region.contains(QPoint(17, 0)));
    EXPECT_TRUE(region.contains(QPoint(0, 17)));
    EXPECT_TRUE(region.contains(QPoint(282, 450)));
}

// The settings screen as the program starts, and the switch to the board and back.
TEST(MainWindowScreens, VisvAndVisi)
{
    Program program;
    TForm1& f = *Form1;
    // isVisible is false for every child of a window that isn't shown, so this must come before
    // the checks.
    program.showAndSettle();
    EXPECT_TRUE(f.Label8->isVisible());
    EXPECT_TRUE(f.XButton3->isVisible());
    EXPECT_FALSE(f.XButton1->isVisible());
    EXPECT_FALSE(f.Label1->isVisible());
    EXPECT_EQ(f.Panel1->caption(), QString());

    f.visv(false);
    EXPECT_FALSE(f.Label8->isVisible());
    EXPECT_FALSE(f.r8->isVisible());
    EXPECT_TRUE(f.Label1->isVisible());
    EXPECT_EQ(f.Panel1->caption(), QStringLiteral("             Quorvex"));

    struct Case {
        int acht;
        std::array<bool, 8> shown;
    };
    for (const Case& c : {Case{4, {1, 1, 1, 1, 0, 0, 0, 0}}, Case{6, {1, 1, 1, 1, 1, 1, 0, 0}},
                          Case{8, {1, 1, 1, 1, 1, 1, 1, 1}}}) {
        // Set before visi, which picks the pegs by it: with 6, colours 0 to 5 show and 6 and 7
        // stay hidden.
        f.game.acht = static_cast<std::uint8_t>(c.acht);
        f.visi(true);
        for (int colour = 0; colour < 8; ++colour)
            EXPECT_EQ(f.pegs()[colour]->isVisible(), c.shown[colour])
                << "acht " << c.acht << " colour " << colour;
    }
    // acht is still 8 from the last case, so all eight pegs were showing and each must really be
    // hidden.
    f.visi(false);
    for (TImage* peg : f.pegs())
        EXPECT_FALSE(peg->isVisible());
}
