#pragma once

#include <optional>
#include <string>

// The command line, read before anything else: before the single-instance start, the
// settings and Qt, so that it answers without a display and without waking a running copy.
// Plain C++.
//
// The program's own options are --scale F (--scale=F), --help (-h) and --version. Of the
// toolkit's options those a Linux user may need are taken, with one dash or two:
// -display D and -platform P (which the program sets as DISPLAY and QT_QPA_PLATFORM, so that
// the scale is read from the same display Qt then opens), and -name N, -session ID (with which
// a session manager restarts a program) and -style S, which are left in argv for Qt. Anything
// else is refused: an unknown option, an argument that is no option, a missing or bad value.
namespace quorvex::cli {

struct Parsed {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::optional<double> scale;          // --scale, checked against the factor range
    std::optional<std::string> display;   // -display
    std::optional<std::string> platform;  // -platform
    std::string error;                    // for Refuse: what is wrong, one line, no newline
};

// Reads argv. Options are read in order; --help and --version answer at once, as does the
// first error. What the program itself handles comes out of argv (argc and argv[argc] are
// kept right); Qt's -name, -session and -style stay, each in its one-dash spelling.
Parsed parse(int& argc, char** argv);

// What main does first: parses, prints the help or the version on stdout (status 0) or the
// error as one line on stderr (status 2), and returns that status for the program to end
// with. When the program is to run, sets DISPLAY as given and QT_QPA_PLATFORM as
// platform::applyAtStart decides (-platform, or X11 in a Wayland session; Platform.h), puts
// the factor of --scale into `scale` and returns nothing.
std::optional<int> handle(int& argc, char** argv, std::optional<double>& scale);

// The texts printed for --help and --version.
std::string helpText();
std::string versionText();

}  // namespace quorvex::cli
