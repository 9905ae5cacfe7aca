/*
 * Turns the command line into either an exit status or the settings the program runs with. One
 * pass over argv fills a Parsed and, in the same pass, packs the options meant for Qt to the front
 * of argv. handle() then acts on the result: it prints and returns a status, or sets the
 * environment and hands back the scale. It has to run before Qt starts, because Qt reads both that
 * environment and the shortened argv.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/Platform.h"
#include "platform/FactorRange.h"

#ifndef QUORVEX_VERSION
#error "QUORVEX_VERSION (the CMake project version) must be defined"
#endif

namespace quorvex::cli {

namespace {

// Qt's options that go on to it, each with a value, in the one-dash spelling Qt reads.
constexpr const char* kForQt[] = {"-name", "-session", "-style"};

constexpr const char* kSeeHelp = " (see quorvex --help)";

std::string quoted(std::string_view s)
{
    return "'" + std::string(s) + "'";
}

// "from 0.5 to 4"
std::string range()
{
    char text[64];
    std::snprintf(text, sizeof text, "from %g to %g", scale::kLowest, scale::kHighest);
    return text;
}

}  // namespace

// An early return for help, version or an error leaves argc as it was, though pairs for Qt may
// already have moved forward in argv.
Parsed parse(int& argc, char** argv)
{
    Parsed p;
    const auto refuse = [&p](std::string error) {
        p.action = Parsed::Action::Refuse;
        p.error = std::move(error);
        return p;
    };
    // Next free slot in argv, after the program name. It never overtakes i, since a kept option
    // writes two slots after reading two. With "--scale 2 --style fusion", slots 1 and 2 end as
    // "-style" and "fusion", and argc becomes 3.
    int out = 1;
    bool operands = false;  // after "--"
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // After "--" even "--help" is refused here; a lone "--" is accepted and dropped. The empty
        // test must precede arg[0].
        if (operands || arg.empty() || arg[0] != '-' || arg == "-")
            return refuse("unexpected argument " + quoted(arg) + kSeeHelp);
        if (arg == "--") {
            operands = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            p.action = Parsed::Action::Help;
            return p;
        }
        if (arg == "--version") {
            p.action = Parsed::Action::Version;
            return p;
        }
        if (arg == "--scale" || arg.starts_with("--scale=")) {
            const bool joined = arg != "--scale";
            if (!joined && i + 1 == argc)
                return refuse("option '--scale' needs a factor, such as --scale 1.5");
            // "--scale=" is 8 characters long, so "--scale=1.5" leaves "1.5"; the split form also
            // steps i past its value.
            const std::string_view value = joined ? arg.substr(8) : std::string_view(argv[++i]);
            p.scale = scale::userFactorFrom(value);
            if (!p.scale)
                return refuse("bad factor " + quoted(value) + " for --scale: give a number " +
                              range() + ", such as 1.5");
            continue;
        }
        // Qt reads -option and --option alike.
        const std::string_view single = arg.starts_with("--") ? arg.substr(1) : arg;
        // Points at the field to fill, so a repeated option overwrites the earlier value.
        std::optional<std::string>* own = single == "-display"    ? &p.display
                                          : single == "-platform" ? &p.platform
                                                                  : nullptr;
        const char* forQt = nullptr;
        for (const char* name : kForQt)
            if (single == name)
                forQt = name;
        if (!own && !forQt)
            return refuse("unknown option " + quoted(arg) + kSeeHelp);
        // An empty value counts as missing, but one starting with a dash is accepted.
        if (i + 1 == argc || !*argv[i + 1])
            return refuse("option " + quoted(arg) + " needs a value" + kSeeHelp);
        char* value = argv[++i];
        if (own) {
            *own = value;
        } else {
            // This slot now points at a string literal, which must not be written through.
            argv[out++] = const_cast<char*>(forQt);
            argv[out++] = value;
        }
    }
    argc = out;
    argv[argc] = nullptr;
    return p;
}

std::string helpText()
{
    return std::string(
               "Usage: quorvex [--scale FACTOR]\n"
               "A code-breaking game with coloured pegs, in German.\n"
               "\n"
               "  --scale FACTOR, --scale=FACTOR\n"
               "                 draw the window at FACTOR screen pixels for each of its\n"
               "                 own pixels, ") +
           range() +
           " (such as 1.5), whether it fits\n"
           "                 the screen or not; without it, the desktop's scale,\n"
           "                 lowered until the window fits\n"
           "  -h, --help     show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Of the toolkit's options, -display DISPLAY, -platform NAME, -name NAME,\n"
           "-session ID and -style STYLE are taken too. See quorvex(6).\n";
}

std::string versionText()
{
    return "Quorvex " QUORVEX_VERSION "\n";
}

std::optional<int> handle(int& argc, char** argv, std::optional<double>& scale)
{
    const Parsed p = parse(argc, argv);
    switch (p.action) {
        case Parsed::Action::Help:
            std::fputs(helpText().c_str(), stdout);
            // Flushing here turns a failed write, such as to a full disk, into status 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        case Parsed::Action::Version:
            std::fputs(versionText().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case Parsed::Action::Refuse:
            std::fprintf(stderr, "quorvex: %s\n", p.error.c_str());
            return 2;
        case Parsed::Action::Run: break;
    }
    // With "-display :1" in a Wayland session that had no DISPLAY or QT_QPA_PLATFORM, the platform
    // choice now finds an X server and picks xcb.
    if (p.display)
        setenv("DISPLAY", p.display->c_str(), 1);
    // After DISPLAY: -display names the X server the program may run through.
    platform::applyAtStart(p.platform);
    scale = p.scale;
    return std::nullopt;
}

}  // namespace quorvex::cli
