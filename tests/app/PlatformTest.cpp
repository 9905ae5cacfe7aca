// Which platform the program asks Qt for: the session's variables and the command line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Platform.h"

using quorvex::platform::Session;

namespace {

struct Case {
    const char* name;
    Session session;                        // XDG_SESSION_TYPE, WAYLAND_DISPLAY, DISPLAY, QT_QPA_PLATFORM
    std::optional<std::string> commandLine;  // -platform
    std::optional<std::string> chosen;       // QT_QPA_PLATFORM set to this; nothing: left alone
};

class Choice : public ::testing::TestWithParam<Case> {};

TEST_P(Choice, FollowsTheTable)
{
    const Case& c = GetParam();
    EXPECT_EQ(quorvex::platform::choose(c.session, c.commandLine), c.chosen);
}

const std::optional<std::string> kLeft;
const std::optional<std::string> kX11 = "xcb";

INSTANTIATE_TEST_SUITE_P(
    All, Choice,
    ::testing::Values(
        // A Wayland session with XWayland, told by either variable or both.
        Case{"wayland_session_with_x", {"wayland", "wayland-0", ":0", ""}, {}, kX11},
        Case{"session_type_only", {"wayland", "", ":0", ""}, {}, kX11},
        Case{"compositor_only", {"", "wayland-1", ":1", ""}, {}, kX11},
        Case{"compositor_in_x11_session", {"x11", "wayland-0", ":0", ""}, {}, kX11},
        // No X server: Qt's own choice (native Wayland).
        Case{"wayland_without_x", {"wayland", "wayland-0", "", ""}, {}, kLeft},
        Case{"session_type_without_x", {"wayland", "", "", ""}, {}, kLeft},
        // Not a Wayland session.
        Case{"x11_session", {"x11", "", ":0", ""}, {}, kLeft},
        Case{"no_session_type", {"", "", ":0", ""}, {}, kLeft},
        Case{"tty_session", {"tty", "", "", ""}, {}, kLeft},
        Case{"nothing_at_all", {}, {}, kLeft},
        // A session-wide QT_QPA_PLATFORM naming Wayland first gives way to XWayland.
        Case{"qpa_wayland", {"wayland", "wayland-0", ":0", "wayland"}, {}, kX11},
        Case{"qpa_wayland_egl", {"wayland", "wayland-0", ":0", "wayland-egl"}, {}, kX11},
        Case{"qpa_wayland_then_xcb", {"wayland", "wayland-0", ":0", "wayland;xcb"}, {}, kX11},
        Case{"qpa_wayland_without_x", {"wayland", "wayland-0", "", "wayland"}, {}, kLeft},
        Case{"qpa_wayland_outside_wayland", {"x11", "", ":0", "wayland"}, {}, kLeft},
        // Any other QT_QPA_PLATFORM stands.
        Case{"qpa_xcb", {"wayland", "wayland-0", ":0", "xcb"}, {}, kLeft},
        Case{"qpa_xcb_then_wayland", {"wayland", "wayland-0", ":0", "xcb;wayland"}, {}, kLeft},
        Case{"qpa_offscreen", {"wayland", "wayland-0", ":0", "offscreen"}, {}, kLeft},
        Case{"qpa_vnc", {"", "", "", "vnc"}, {}, kLeft},
        // The command line is an explicit wish, whatever the session.
        Case{"line_wayland", {"wayland", "wayland-0", ":0", ""}, "wayland", "wayland"},
        Case{"line_wayland_over_qpa_xcb", {"wayland", "wayland-0", ":0", "xcb"}, "wayland",
             "wayland"},
        Case{"line_xcb_over_qpa_wayland", {"wayland", "wayland-0", ":0", "wayland"}, "xcb", "xcb"},
        Case{"line_offscreen_in_x11", {"x11", "", ":0", ""}, "offscreen", "offscreen"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the program's start does with its environment: the command line is read, and Qt finds
// the platform in QT_QPA_PLATFORM.
class Start : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kNames)
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
    }
    void TearDown() override
    {
        for (const char* name : kNames)
            unsetenv(name);
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }
    // Runs the start's reading of `args` in a session of these variables; the QT_QPA_PLATFORM
    // it leaves, or nothing when unset.
    static std::optional<std::string> platformAfter(const Session& s, std::vector<std::string> args)
    {
        const std::pair<const char*, const std::string*> vars[] = {
            {"XDG_SESSION_TYPE", &s.sessionType},
            {"WAYLAND_DISPLAY", &s.waylandDisplay},
            {"DISPLAY", &s.display},
            {"QT_QPA_PLATFORM", &s.qpaPlatform}};
        for (const auto& [name, value] : vars) {
            if (value->empty())
                unsetenv(name);
            else
                setenv(name, value->c_str(), 1);
        }
        args.insert(args.begin(), "quorvex");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = int(args.size());
        std::optional<double> scale;
        EXPECT_EQ(quorvex::cli::handle(argc, argv.data(), scale), std::nullopt);
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        return platform ? std::optional<std::string>(platform) : std::nullopt;
    }

private:
    static constexpr const char* kNames[] = {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY",
                                             "QT_QPA_PLATFORM",
                                             "QT_WAYLAND_DISABLE_WINDOWDECORATION"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(Start, SetsThePlatformChosen)
{
    EXPECT_EQ(platformAfter({"wayland", "", ":0", ""}, {}), "xcb");
    EXPECT_EQ(platformAfter({"wayland", "wayland-0", ":0", "wayland"}, {}), "xcb");
    EXPECT_EQ(platformAfter({"wayland", "wayland-0", ":0", ""}, {"-platform", "wayland"}),
              "wayland");
    EXPECT_EQ(platformAfter({"x11", "", ":0", ""}, {}), std::nullopt);
    EXPECT_EQ(platformAfter({"wayland", "wayland-0", ":0", "offscreen"}, {}), "offscreen");
    // -display names the X server: without it there would be none to run through.
    EXPECT_EQ(platformAfter({"wayland", "wayland-0", "", ""}, {"-display", ":3"}), "xcb");
    EXPECT_EQ(platformAfter({"wayland", "wayland-0", "", ""}, {}), std::nullopt);
}

TEST_F(Start, AsksForNoWindowDecorationsUnlessTold)
{
    unsetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION");
    platformAfter({"wayland", "wayland-0", "", ""}, {});
    EXPECT_STREQ(std::getenv("QT_WAYLAND_DISABLE_WINDOWDECORATION"), "1");
    setenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "0", 1);
    platformAfter({"wayland", "wayland-0", "", ""}, {});
    EXPECT_STREQ(std::getenv("QT_WAYLAND_DISABLE_WINDOWDECORATION"), "0");
}

}  // namespace
