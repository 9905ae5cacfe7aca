#pragma once

// The D-Bus session bus as the program finds it at start.
//
// Qt's accessibility bridge and SDL's audio each ask libdbus for the session bus, from threads
// of their own. Where libdbus knows of none (no DBUS_SESSION_BUS_ADDRESS, no socket
// $XDG_RUNTIME_DIR/bus: ssh with X forwarding, a bare window manager, a kiosk), it starts one
// ("autolaunch"): it forks the process, threads and all, and runs dbus-launch --autolaunch in
// the child. A child forked from a process with threads may hang for good before it reaches
// exec (it lists its open files first, allocating, and the allocator's lock may have been
// held by another thread at the fork), with every signal blocked; and a dbus-launch that
// succeeds leaves a dbus-daemon running for the X display. So the program tells libdbus,
// while it still has one thread, which bus there is, or that there is none.

#include <string>

namespace quorvex::bus {

// What a process finds as its session bus without starting one, in libdbus's order.
enum class Source {
    Environment,  // DBUS_SESSION_BUS_ADDRESS is set, not empty (libdbus takes "" for unset)
    RuntimeDir,   // $XDG_RUNTIME_DIR/bus is a socket of the user's (systemd's user bus)
    Display,      // one that dbus-launch --autolaunch published on the X display for this user
    None,
};

struct Found {
    Source source = Source::None;
    std::string address;           // for Display: the address published there
    std::string accessibilityBus;  // for None: the AT-SPI bus on the root window (AT_SPI_BUS)
};

// The address given to libdbus where there is no bus: a transport libdbus (1.14) does not
// have, so a connection fails at once, quietly, and nothing is started.
inline constexpr const char* kNoBus = "disabled:";

// Looks, in the order libdbus does: the variable, the runtime folder's socket, then the X
// display named by $DISPLAY (the selection _DBUS_SESSION_BUS_SELECTION_<user>_<machine id>
// that dbus-launch owns, and the address on its window), which libdbus would find only by
// starting dbus-launch. Without a session bus, and without AT_SPI_BUS_ADDRESS, it also reads
// the accessibility bus that the desktop's AT-SPI publishes on the root window for programs
// that have no session bus of the desktop's (one run as root on a user's desktop): Qt looks
// for that only once it is connected to a session bus.
Found find();

// First thing in main(), while the process has a single thread (it changes the environment):
// a bus published on the display becomes DBUS_SESSION_BUS_ADDRESS, and without any bus
// kNoBus does, and the root window's accessibility bus, if any, AT_SPI_BUS_ADDRESS (which Qt
// takes without a session bus, so a screen reader on that desktop still reads the program).
// Nothing changes where the variable or the socket is there. The program starts no process
// of its own that would inherit the variables. A library may start one: libpulse, under SDL,
// autospawns the PulseAudio server where the system lets it (Debian without systemd); that
// server then finds no bus, as it would have anyway, and starts none either.
void settleAtStart();

}  // namespace quorvex::bus
