// The scale factor rule: the desktop's scale, lowered in steps of 1/20 until the window fits
// the work area; a factor the user sets wins.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DisplayScale.h"

using namespace quorvex::scale;

namespace {

// Checks how a window scale factor is picked, from the raw desktop and user inputs to the final
// choice. The table-driven cases pass a desktop scale, a work area and an optional user factor to
// choose(), always for the same 565 x 900 window, and then test the result against fits(). The
// remaining tests cover the parsers that supply such inputs: the Xft resource text, the per-screen
// factor list and the user's own factor. One of them changes QT_SCALE_FACTOR, which is state of
// the whole process.
const QSize kWindow(565, 900);

struct Case {
    const char* name;
    double desktop;
    QRect workArea;
    // Empty means the user set no factor, so the desktop scale and work area decide.
    std::optional<double> chosen;
    double factor;
};

class Rule : public ::testing::TestWithParam<Case> {};

TEST_P(Rule, GivesTheFactor)
{
    const Case& c = GetParam();
    const double f = choose(Desktop{c.desktop, c.workArea}, c.chosen, kWindow);
    // Twentieths such as 0.85 have no exact binary form, so the comparison allows a few units in
    // the last place.
    EXPECT_DOUBLE_EQ(f, c.factor);
    // A fit is not promised in three cases: a user factor wins even where the window is too large,
    // a default QRect is invalid and gives nothing to measure against, and at kLowest the lowering
    // stops, where 0.5 still needs 450 rows of a 200-row screen.
    if (!c.chosen && c.workArea.isValid() && f > kLowest) {
        EXPECT_TRUE(fits(kWindow, f, c.workArea.size()));
    }
}

// For 768 rows, 0.9 would need 810 and 0.85 needs 765, hence 0.85. The names go to gtest
// unchanged, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, Rule,
    ::testing::Values(
        Case{"fits_at_1", 1, QRect(0, 0, 1280, 1024), {}, 1},
        Case{"laptop_1366x768", 1, QRect(0, 0, 1366, 768), {}, 0.85},
        Case{"hd_1280x720_exactly", 1, QRect(0, 0, 1280, 720), {}, 0.8},
        Case{"netbook_1024x600", 1, QRect(0, 0, 1024, 600), {}, 0.65},
        Case{"narrower_than_the_window", 1, QRect(0, 0, 500, 1024), {}, 0.85},
        Case{"a_panel_takes_rows", 1, QRect(0, 32, 1920, 1048), {}, 1},
        Case{"a_panel_makes_it_too_low", 1, QRect(0, 30, 1366, 738), {}, 0.8},
        Case{"uhd_at_200", 2, QRect(0, 0, 3840, 2160), {}, 2},
        Case{"wuxga_at_125_fits", 1.25, QRect(0, 0, 1920, 1200), {}, 1.25},
        Case{"fhd_at_125_is_lowered", 1.25, QRect(0, 0, 1920, 1080), {}, 1.2},
        Case{"odd_desktop_scale_steps_to_twentieths", 1.3020833, QRect(0, 0, 1920, 1080), {}, 1.2},
        Case{"user_factor_1_wins_where_it_does_not_fit", 1, QRect(0, 0, 1366, 768), 1.0, 1},
        Case{"user_factor_wins_over_the_desktop", 2, QRect(0, 0, 3840, 2160), 1.5, 1.5},
        Case{"unknown_work_area_keeps_the_desktop_scale", 1.5, QRect(), {}, 1.5},
        Case{"a_tiny_screen_stops_at_the_lowest", 1, QRect(0, 0, 200, 200), {}, kLowest}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fits, MeasuresTheWindowAsQtSizesItInScreenPixels)
{
    // The quarter pixel of the width is dropped, so 706 columns are enough while 705 are not.
    EXPECT_TRUE(fits(kWindow, 1.25, QSize(706, 1125)));  // 706.25 x 1125
    EXPECT_FALSE(fits(kWindow, 1.25, QSize(706, 1124)));
    EXPECT_FALSE(fits(kWindow, 1.25, QSize(705, 1125)));
}

TEST(DesktopScale, ReadsXftDpiFromTheResources)
{
    // The factor is the dpi over 96: 192 gives 2 and 120 gives 1.25.
    EXPECT_EQ(xftScale("Xft.dpi:\t192\n"), 2.0);
    EXPECT_EQ(xftScale("Xft.antialias:\t1\nXft.dpi: 120\nXft.hinting:\t1\n"), 1.25);
    EXPECT_EQ(xftScale("Xft.antialias:\t1\n"), std::nullopt);
    EXPECT_EQ(xftScale("Xft.dpi:\tlots\n"), std::nullopt);
    EXPECT_EQ(xftScale("Xft.dpi:\t0\n"), std::nullopt);
    EXPECT_EQ(xftScale(""), std::nullopt);
}

TEST(DesktopScale, ScreenFactorsByNameOrFirstOfAList)
{
    EXPECT_EQ(screenFactor("1.5", QStringLiteral("screen")), 1.5);
    // An entry without a name counts for whichever screen is asked about, while a list of named
    // entries gives nothing for a screen it lacks.
    EXPECT_EQ(screenFactor("2;1", QStringLiteral("HDMI-1")), 2.0);
    EXPECT_EQ(screenFactor("DP-1=1.25;HDMI-1=2", QStringLiteral("HDMI-1")), 2.0);
    EXPECT_EQ(screenFactor("DP-1=1.25", QStringLiteral("HDMI-1")), std::nullopt);
    EXPECT_EQ(screenFactor("", QStringLiteral("screen")), std::nullopt);
    EXPECT_EQ(screenFactor("-1", QStringLiteral("screen")), std::nullopt);
}

// The factor of --scale (read by the command line) wins over QT_SCALE_FACTOR, which counts
// when no factor is given and it holds one within the range; any other value is left out.
TEST(UserFactor, FromTheSwitchOrQtScaleFactor)
{
    struct Run {
        std::optional<double> given;
        // Null leaves the variable unset, which is a different case from setting it to an empty
        // string.
        const char* env;
        std::optional<double> factor;
    };
    // Both ends of the range are accepted: 0.5 and 4 count, 0.4 and 4.5 do not.
    const Run runs[] = {
        {{}, nullptr, {}},   {{}, "", {}},          {{}, "1", 1.0},   {1.5, "1", 1.5},
        {2.0, nullptr, 2.0}, {{}, " 1.25\n", 1.25}, {{}, "0.5", 0.5}, {{}, "4", 4.0},
        {{}, "junk", {}},    {{}, "0", {}},         {{}, "10", {}},   {{}, "4.5", {}},
        {{}, "0.4", {}},     {{}, "-1", {}},        {{}, "inf", {}},  {3.0, "junk", 3.0},
    };
    for (const Run& run : runs) {
        if (run.env)
            setenv("QT_SCALE_FACTOR", run.env, 1);
        else
            unsetenv("QT_SCALE_FACTOR");
        EXPECT_EQ(userFactor(run.given), run.factor) << (run.env ? run.env : "(unset)");
    }
    // Later tests in the same process would otherwise see the last run's value.
    unsetenv("QT_SCALE_FACTOR");
}

TEST(UserFactor, TheRangeIsHalfToFourTimes)
{
    EXPECT_EQ(kLowest, 0.5);
    EXPECT_EQ(kHighest, 4.0);
    EXPECT_EQ(userFactorFrom("1.5"), 1.5);
    // Surrounding white space is skipped, but a plus sign, a hex prefix or a second number rejects
    // the whole text.
    EXPECT_EQ(userFactorFrom("\t2\r\n"), 2.0);
    EXPECT_EQ(userFactorFrom("+2"), std::nullopt);
    EXPECT_EQ(userFactorFrom("0x2"), std::nullopt);
    EXPECT_EQ(userFactorFrom("2 2"), std::nullopt);
    EXPECT_EQ(userFactorFrom(""), std::nullopt);
    EXPECT_EQ(userFactorFrom("   "), std::nullopt);
}

}  // namespace
