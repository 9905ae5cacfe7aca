// Publishes a session bus on the X display the way dbus-launch --autolaunch does: a window
// of its own carries the address as the string property _DBUS_SESSION_BUS_ADDRESS and owns
// the selection SELECTION. Prints "ready" once it does, then holds both until it is ended.
// Usage: xbusaddress SELECTION ADDRESS

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xbusaddress SELECTION ADDRESS\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xbusaddress: no display\n");
        return 1;
    }
    const Atom selection = XInternAtom(d, argv[1], False);
    const Atom address = XInternAtom(d, "_DBUS_SESSION_BUS_ADDRESS", False);
    const Window w = XCreateWindow(d, DefaultRootWindow(d), -20, -20, 10, 10, 0, CopyFromParent,
                                   InputOnly, CopyFromParent, 0, nullptr);
    XChangeProperty(d, w, address, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(argv[2]), int(std::strlen(argv[2])));
    XSetSelectionOwner(d, selection, w, CurrentTime);
    if (XGetSelectionOwner(d, selection) != w) {
        std::fprintf(stderr, "xbusaddress: the selection is another's\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
