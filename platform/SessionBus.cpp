#include "platform/SessionBus.h"

#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvex::bus {

namespace {

// The machine's id as libdbus reads it: 32 hex digits, from D-Bus's own file or systemd's.
// Read with the system's calls: the C++ streams would set up the library's locales first, the
// one use of them in the program.
std::string machineId()
{
    for (const char* file : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char text[64];
        const ssize_t n = ::read(fd, text, sizeof text);
        ::close(fd);
        // The first word of the file, as a stream reads it.
        std::string_view word(text, n > 0 ? std::size_t(n) : 0);
        const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
        while (!word.empty() && space(word.front()))
            word.remove_prefix(1);
        std::size_t end = 0;
        while (end < word.size() && !space(word[end]))
            ++end;
        const std::string id(word.substr(0, end));
        if (id.size() != 32)
            continue;
        bool hex = true;
        for (const char c : id)
            hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (hex)
            return id;
    }
    return {};
}

// libdbus's user bus: $XDG_RUNTIME_DIR/bus, a socket (not a link to one) of this user.
bool runtimeSocket()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir)
        return false;
    struct stat st {};
    const std::string path = std::string(dir) + "/bus";
    return ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::getuid() && S_ISSOCK(st.st_mode);
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// String property `property` of `window`, as C reads it (to its first NUL); "" without one.
// Read as dbus-launch reads its own: up to 1024 longs, nothing longer.
std::string stringProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    if (window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> value(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_ATOM_STRING, 0, 1024), nullptr),
        &std::free);
    if (!value || value->type != XCB_ATOM_STRING || value->format != 8 || value->bytes_after != 0)
        return {};
    const std::string text(static_cast<const char*>(xcb_get_property_value(value.get())),
                           std::size_t(xcb_get_property_value_length(value.get())));
    return text.substr(0, text.find('\0'));
}

struct OnDisplay {
    std::string sessionBus;        // published by dbus-launch --autolaunch
    std::string accessibilityBus;  // AT_SPI_BUS on the root window
};

// What the display named by $DISPLAY tells of buses: the session bus as dbus-launch
// --autolaunch looks it up before it starts one (the owner of the selection
// _DBUS_SESSION_BUS_SELECTION_<user>_<machine id>, and its property _DBUS_SESSION_BUS_ADDRESS);
// without one, and if `accessibility`, the AT-SPI bus on the root window (AT_SPI_BUS).
OnDisplay busesOnDisplay(bool accessibility)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return {};
    int screen = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display, &screen), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return {};
    const std::string machine = machineId();
    const passwd* user = ::getpwuid(::getuid());
    const std::string selection =
        machine.empty() || !user || !user->pw_name
            ? std::string()
            : "_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" + machine;
    // Atoms that do not exist yet mean nothing was published; none is made here.
    const auto ask = [c](std::string_view name) {
        return xcb_intern_atom(c, 1, name.size(), name.data());
    };
    const auto atomOf = [c](xcb_intern_atom_cookie_t cookie) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                   &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    xcb_intern_atom_cookie_t selectionCookie{};
    if (!selection.empty())
        selectionCookie = ask(selection);
    const auto addressCookie = ask("_DBUS_SESSION_BUS_ADDRESS");
    const auto accessibilityCookie = ask("AT_SPI_BUS");
    const xcb_atom_t selectionAtom =
        selection.empty() ? xcb_atom_t(XCB_ATOM_NONE) : atomOf(selectionCookie);
    const xcb_atom_t addressAtom = atomOf(addressCookie);
    const xcb_atom_t accessibilityAtom = atomOf(accessibilityCookie);

    OnDisplay found;
    if (selectionAtom != XCB_ATOM_NONE) {
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selectionAtom), nullptr),
            &std::free);
        if (owner)
            found.sessionBus = stringProperty(c, owner->owner, addressAtom);
    }
    if (found.sessionBus.empty() && accessibility) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem)
            found.accessibilityBus = stringProperty(c, it.data->root, accessibilityAtom);
    }
    return found;
}

bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

Found find()
{
    if (isSet("DBUS_SESSION_BUS_ADDRESS"))
        return {Source::Environment, {}, {}};
    if (runtimeSocket())
        return {Source::RuntimeDir, {}, {}};
    OnDisplay onDisplay = busesOnDisplay(!isSet("AT_SPI_BUS_ADDRESS"));
    if (!onDisplay.sessionBus.empty())
        return {Source::Display, std::move(onDisplay.sessionBus), {}};
    return {Source::None, {}, std::move(onDisplay.accessibilityBus)};
}

void settleAtStart()
{
    const Found found = find();
    if (found.source == Source::Display)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", found.address.c_str(), 1);
    if (found.source != Source::None)
        return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
    if (!found.accessibilityBus.empty())
        ::setenv("AT_SPI_BUS_ADDRESS", found.accessibilityBus.c_str(), 1);
}

}  // namespace quorvex::bus
