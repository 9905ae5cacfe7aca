#include "app/Platform.h"

#include <cstdlib>
#include <string_view>

namespace quorvex::platform {

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The first of the platforms a QT_QPA_PLATFORM lists, in the order Qt tries them.
std::string_view firstListed(std::string_view platforms)
{
    return platforms.substr(0, platforms.find(';'));
}

}  // namespace

std::optional<std::string> choose(const Session& session,
                                  const std::optional<std::string>& commandLine)
{
    if (commandLine)
        return commandLine;
    const bool wayland = session.sessionType == "wayland" || !session.waylandDisplay.empty();
    if (!wayland || session.display.empty())
        return std::nullopt;
    if (!session.qpaPlatform.empty() && !firstListed(session.qpaPlatform).starts_with("wayland"))
        return std::nullopt;
    return "xcb";
}

Session fromEnvironment()
{
    return {variable("XDG_SESSION_TYPE"), variable("WAYLAND_DISPLAY"), variable("DISPLAY"),
            variable("QT_QPA_PLATFORM")};
}

void applyAtStart(const std::optional<std::string>& commandLine)
{
    if (const auto chosen = choose(fromEnvironment(), commandLine))
        setenv("QT_QPA_PLATFORM", chosen->c_str(), 1);
    // The windows are frameless: on Wayland Qt would load the EGL driver as the first window
    // shows, only to learn whether it could draw window decorations.
    setenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1", 0);
}

}  // namespace quorvex::platform
