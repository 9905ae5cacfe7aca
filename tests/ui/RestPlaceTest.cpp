// Where the main window comes to rest after its slide-in, in the window's own pixels as Qt
// gives screens and work areas to the program.

#include <gtest/gtest.h>

#include <string>

#include "ui/Screen.h"

namespace {

struct Case {
    const char* name;
    QRect screen;
    QRect work;
    QSize window;
    QPoint rest;
};

class Rest : public ::testing::TestWithParam<Case> {};

TEST_P(Rest, IsWhereTheTableSays)
{
    const Case& c = GetParam();
    EXPECT_EQ(quorvex::screen::restPlace(c.screen, c.work, c.window), c.rest);
}

const QSize kWindow(565, 900);

INSTANTIATE_TEST_SUITE_P(
    All, Rest,
    ::testing::Values(
        Case{"centred", QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024), kWindow, {357, 62}},
        Case{"kept_off_a_panel_below",
             QRect(0, 0, 1280, 1024),
             QRect(0, 0, 1280, 924),
             kWindow,
             {357, 24}},
        Case{"kept_off_a_panel_above",
             QRect(0, 0, 1280, 1024),
             QRect(0, 100, 1280, 924),
             kWindow,
             {357, 100}},
        Case{"centred_where_the_panel_is_not_in_the_way",
             QRect(0, 0, 1280, 1024),
             QRect(0, 30, 1280, 994),
             kWindow,
             {357, 62}},
        Case{"kept_off_a_panel_at_the_left",
             QRect(0, 0, 1000, 1024),
             QRect(300, 0, 700, 1024),
             kWindow,
             {300, 62}},
        // --scale 1.5 on 1280 x 1024: 853 x 683 of the window's pixels. Centred, its top
        // stood at -108 (-162 on the screen), title strip and all out of reach.
        Case{"taller_than_the_work_area_has_its_top_at_the_top",
             QRect(0, 0, 853, 683),
             QRect(0, 0, 853, 683),
             kWindow,
             {144, 0}},
        Case{"taller_than_the_work_area_under_a_panel_above",
             QRect(0, 0, 853, 683),
             QRect(0, 32, 853, 651),
             kWindow,
             {144, 32}},
        Case{"taller_than_the_work_area_only",
             QRect(0, 0, 1280, 1024),
             QRect(0, 0, 1280, 874),
             kWindow,
             {357, 0}},
        // Wider than the work area: centred on the screen, as before.
        Case{"wider_than_the_screen_stays_centred",
             QRect(0, 0, 500, 1024),
             QRect(0, 0, 500, 1024),
             kWindow,
             {-32, 62}},
        Case{"a_screen_right_of_another",
             QRect(1280, 0, 1280, 1024),
             QRect(1280, 0, 1280, 1024),
             kWindow,
             {1637, 62}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
