#include "platform/SessionBus.h"

#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvex::bus {

namespace {

// The machine's id as libdbus reads it: 32 hex digits, from D-Bus's own file or systemd's.
std::string machineId()
{
    for (const char* file : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        std::ifstream in(file);
        std::string id;
        if (!(in >> id) || id.size() != 32)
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

// What dbus-launch --autolaunch looks up before it starts a bus: the owner of the selection
// _DBUS_SESSION_BUS_SELECTION_<user>_<machine id> on the display, and its property
// _DBUS_SESSION_BUS_ADDRESS, a string.
std::string addressOnDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return {};
    const std::string machine = machineId();
    const passwd* user = ::getpwuid(::getuid());
    if (machine.empty() || !user || !user->pw_name)
        return {};
    const std::string selection =
        "_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" + machine;
    const std::string property = "_DBUS_SESSION_BUS_ADDRESS";

    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display, nullptr), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return {};
    // Atoms that do not exist yet mean no bus was published; none is made here.
    const auto selectionCookie = xcb_intern_atom(c, 1, selection.size(), selection.data());
    const auto propertyCookie = xcb_intern_atom(c, 1, property.size(), property.data());
    const auto atomOf = [c](xcb_intern_atom_cookie_t cookie) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t selectionAtom = atomOf(selectionCookie);
    const xcb_atom_t propertyAtom = atomOf(propertyCookie);
    if (selectionAtom == XCB_ATOM_NONE || propertyAtom == XCB_ATOM_NONE)
        return {};
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selectionAtom), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return {};
    // dbus-launch reads up to 1024 longs, and takes nothing longer.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> value(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, owner->owner, propertyAtom, XCB_ATOM_STRING, 0, 1024),
            nullptr),
        &std::free);
    if (!value || value->type != XCB_ATOM_STRING || value->format != 8 || value->bytes_after != 0)
        return {};
    const auto* text = static_cast<const char*>(xcb_get_property_value(value.get()));
    std::string address(text, std::size_t(xcb_get_property_value_length(value.get())));
    // The string as C reads it (dbus-launch copies it up to its first NUL).
    address.resize(address.find('\0') == std::string::npos ? address.size() : address.find('\0'));
    return address;
}

}  // namespace

Found find()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return {Source::Environment, {}};
    if (runtimeSocket())
        return {Source::RuntimeDir, {}};
    if (std::string address = addressOnDisplay(); !address.empty())
        return {Source::Display, std::move(address)};
    return {};
}

void settleAtStart()
{
    const Found found = find();
    if (found.source == Source::Display)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", found.address.c_str(), 1);
    else if (found.source == Source::None)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
}

}  // namespace quorvex::bus
