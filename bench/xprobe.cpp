// Starts a program and watches its windows from outside, on the X server: creation, mapping,
// every placement and every damaged rectangle, each with the time in milliseconds since the
// program was started. Takes input commands on stdin and sends them with XTest, logging the
// moment each was sent. One line per event on stdout:
//
//   <ms> pid <pid>                 the program runs
//   <ms> clock <unix> <monotonic>  the wall clock and the monotonic clock at the start, in s
//   <ms> create <win> <w> <h>      a top-level window was created
//   <ms> owner <win> <pid>         the window's _NET_WM_PID
//   <ms> map <win>
//   <ms> pos <win> <x> <y>         the window's place on the screen
//   <ms> damage <win> <x> <y> <w> <h>
//   <ms> sent <what>               an input command went out
//   <ms> exit <status>
//
// Commands: "click WIN X Y" (press and release at a point of window WIN), "key KEYSYM",
// "quit" (ends the probe; the program is left running).
// Usage: xprobe PROGRAM [ARGS...]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

timespec g_start{};

double sinceStart()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec - g_start.tv_sec) * 1e3 + double(t.tv_nsec - g_start.tv_nsec) / 1e6;
}

void out(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void out(const char* fmt, ...)
{
    std::printf("%.3f ", sinceStart());
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::putchar('\n');
    std::fflush(stdout);
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

long ownerOf(Display* d, Window w, Atom netWmPid)
{
    Atom type;
    int format;
    unsigned long n, rest;
    unsigned char* value = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &rest,
                           &value) == Success &&
        value) {
        if (n == 1 && format == 32)
            pid = *reinterpret_cast<long*>(value);
        XFree(value);
    }
    return pid;
}

struct Watched {
    int rootX = 0, rootY = 0;
    bool owned = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xprobe PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xprobe: no X display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        std::fprintf(stderr, "xprobe: the X server has no DAMAGE extension\n");
        return 2;
    }
    int xtestEvent, xtestError, major, minor;
    if (!XTestQueryExtension(d, &xtestEvent, &xtestError, &major, &minor)) {
        std::fprintf(stderr, "xprobe: the X server has no XTEST extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(d);
    const Atom netWmPid = XInternAtom(d, "_NET_WM_PID", False);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    clock_gettime(CLOCK_MONOTONIC, &g_start);
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(d));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    out("pid %d", int(child));
    out("clock %lld.%06ld %lld.%06ld", static_cast<long long>(wall.tv_sec), wall.tv_nsec / 1000,
        static_cast<long long>(g_start.tv_sec), g_start.tv_nsec / 1000);

    std::map<Window, Watched> watched;
    const auto watch = [&](Window w, int width, int height) {
        if (watched.count(w))
            return;
        watched[w] = Watched{};
        XSelectInput(d, w, StructureNotifyMask | PropertyChangeMask);
        XDamageCreate(d, w, XDamageReportRawRectangles);
        out("create 0x%lx %d %d", w, width, height);
    };
    const auto noteOwner = [&](Window w) {
        auto it = watched.find(w);
        if (it == watched.end() || it->second.owned)
            return;
        const long pid = ownerOf(d, w, netWmPid);
        if (pid) {
            it->second.owned = true;
            out("owner 0x%lx %ld", w, pid);
        }
    };
    const auto place = [&](Window w) {
        auto it = watched.find(w);
        if (it == watched.end())
            return;
        int x = 0, y = 0;
        Window ignored;
        XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &ignored);
        if (x != it->second.rootX || y != it->second.rootY) {
            it->second.rootX = x;
            it->second.rootY = y;
            out("pos 0x%lx %d %d", w, x, y);
        }
    };

    const auto drain = [&] {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root &&
                !e.xcreatewindow.override_redirect) {
                watch(e.xcreatewindow.window, e.xcreatewindow.width, e.xcreatewindow.height);
                watched[e.xcreatewindow.window].rootX = e.xcreatewindow.x;
                watched[e.xcreatewindow.window].rootY = e.xcreatewindow.y;
                noteOwner(e.xcreatewindow.window);
            } else if (e.type == MapNotify && e.xmap.event == e.xmap.window &&
                       watched.count(e.xmap.window)) {
                noteOwner(e.xmap.window);
                out("map 0x%lx", e.xmap.window);
                place(e.xmap.window);
            } else if (e.type == ConfigureNotify && e.xconfigure.event == e.xconfigure.window &&
                       watched.count(e.xconfigure.window)) {
                place(e.xconfigure.window);
            } else if (e.type == PropertyNotify && e.xproperty.atom == netWmPid) {
                noteOwner(e.xproperty.window);
            } else if (e.type == damageEvent + XDamageNotify) {
                const auto* n = reinterpret_cast<XDamageNotifyEvent*>(&e);
                out("damage 0x%lx %d %d %d %d", n->drawable, n->area.x, n->area.y, n->area.width,
                    n->area.height);
            }
        }
    };
    // Sleeps for `ms` while still taking the server's events as they come.
    const auto pause = [&](int ms) {
        const double until = sinceStart() + ms;
        while (sinceStart() < until) {
            drain();
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 1);
        }
        drain();
    };

    bool childAlive = true;
    std::string pending;
    for (;;) {
        drain();
        if (childAlive) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                childAlive = false;
                out("exit %d", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
        }
        pollfd p[2] = {{ConnectionNumber(d), POLLIN, 0}, {0, POLLIN, 0}};
        if (poll(p, 2, childAlive ? 2 : 20) < 0)
            continue;
        if ((p[1].revents & (POLLIN | POLLHUP))) {
            char buf[512];
            const ssize_t n = read(0, buf, sizeof buf);
            if (n <= 0)
                break;
            pending.append(buf, size_t(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::istringstream line(pending.substr(0, nl));
                pending.erase(0, nl + 1);
                std::string cmd;
                line >> cmd;
                if (cmd == "quit") {
                    XCloseDisplay(d);
                    return 0;
                }
                if (cmd == "click") {
                    std::string win;
                    int x = 0, y = 0;
                    line >> win >> x >> y;
                    const Window w = Window(std::strtoul(win.c_str(), nullptr, 0));
                    int rx = x, ry = y;
                    Window ignored;
                    XTranslateCoordinates(d, w, root, x, y, &rx, &ry, &ignored);
                    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
                    XSync(d, False);
                    pause(20);
                    XTestFakeButtonEvent(d, 1, True, CurrentTime);
                    XSync(d, False);
                    out("sent press %d %d", x, y);
                    pause(30);
                    XTestFakeButtonEvent(d, 1, False, CurrentTime);
                    XSync(d, False);
                    out("sent release %d %d", x, y);
                } else if (cmd == "key") {
                    std::string name;
                    line >> name;
                    const KeySym sym = XStringToKeysym(name.c_str());
                    const KeyCode code = XKeysymToKeycode(d, sym);
                    if (!code)
                        continue;
                    XTestFakeKeyEvent(d, code, True, CurrentTime);
                    XSync(d, False);
                    out("sent key %s", name.c_str());
                    pause(20);
                    XTestFakeKeyEvent(d, code, False, CurrentTime);
                    XSync(d, False);
                }
            }
        }
    }
    XCloseDisplay(d);
    return 0;
}
