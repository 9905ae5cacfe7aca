// Small X client for the end-to-end tests: acts on a window from outside the program.
//   xpoke destroy WINDOW      destroys the window (as another client may)
//   xpoke ping WINDOW [MS]    sends _NET_WM_PING and waits up to MS (2000) for the answer;
//                             exit status 0 when answered
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

int usage()
{
    std::fprintf(stderr, "usage: xpoke destroy WINDOW | ping WINDOW [MS]\n");
    return 2;
}

// Waits up to `ms` for an event, true when one is queued.
bool waitEvent(Display* d, int ms)
{
    if (XPending(d) > 0)
        return true;
    const int fd = ConnectionNumber(d);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return select(fd + 1, &set, nullptr, nullptr, &tv) > 0 && XPending(d) > 0;
}

}  // namespace

// True when `window` answers a ping within `ms`.
bool ping(Display* d, Window window, int ms)
{
    static long serial = 1000;
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom netPing = XInternAtom(d, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    const long stamp = ++serial;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(netPing);
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = long(window);
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        const int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (!waitEvent(d, left > 0 ? left : 1))
            continue;
        XEvent r;
        XNextEvent(d, &r);
        if (r.type == ClientMessage && r.xclient.message_type == protocols &&
            Atom(r.xclient.data.l[0]) == netPing && r.xclient.data.l[1] == stamp)
            return true;
    }
    return false;
}

#ifndef XPOKE_NO_MAIN
int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xpoke: no display\n");
        return 2;
    }
    const Window window = Window(std::strtoul(argv[2], nullptr, 0));
    if (std::strcmp(argv[1], "destroy") == 0) {
        XDestroyWindow(d, window);
        XSync(d, False);
        return 0;
    }
    if (std::strcmp(argv[1], "ping") == 0)
        return ping(d, window, argc > 3 ? std::atoi(argv[3]) : 2000) ? 0 : 1;
    return usage();
}
#endif
