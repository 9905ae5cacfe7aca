#pragma once

#include <optional>
#include <string>

// Which of the toolkit's platforms the program runs on, decided before Qt starts. Plain C++.
//
// The main window places itself: it slides in and out, is dragged by its title strip, and
// the question "Spiel abbrechen?" stands centred over it; its corners are an X shape. A
// Wayland compositor lets no client place a window, so in a Wayland session that has an X
// server (XWayland, DISPLAY set) the program runs through it: the same game as on X11.
//
// A Wayland session is one whose XDG_SESSION_TYPE is "wayland" or which names its compositor
// in WAYLAND_DISPLAY (either may be missing: a terminal started by systemd, a program started
// over ssh, a script that cleared one of them). With no X server the program runs natively
// on Wayland, as it does when the command line asks for it: -platform wayland stands.
//
// A QT_QPA_PLATFORM that names Wayland first ("wayland", "wayland-egl", "wayland;xcb") is, in
// a Wayland session with an X server, taken as xcb too. It is how a Wayland desktop is told to
// run every Qt program natively (set in the session's environment, not for this program), and
// the player would get the lesser native game without having asked for it; whoever wants
// that all the same says so with -platform wayland. Any other value (xcb, offscreen, vnc, ...)
// stands.
namespace quorvex::platform {

// The environment the decision reads; an empty value counts as unset.
struct Session {
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string display;         // DISPLAY
    std::string qpaPlatform;     // QT_QPA_PLATFORM
};

// The value QT_QPA_PLATFORM is to take, or nothing to leave it as it is. `commandLine` is
// the platform of -platform, if given.
std::optional<std::string> choose(const Session& session,
                                  const std::optional<std::string>& commandLine);

// The session of this process's environment.
Session fromEnvironment();

// Decides with the environment and `commandLine` and sets QT_QPA_PLATFORM accordingly; tells
// Qt's Wayland client that the windows need no decorations (QT_WAYLAND_DISABLE_WINDOWDECORATION,
// unless set).
void applyAtStart(const std::optional<std::string>& commandLine);

}  // namespace quorvex::platform
