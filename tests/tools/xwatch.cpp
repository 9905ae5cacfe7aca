// Watches where a top-level window stands on the screen, from outside its program: every
// placement the X server makes, from the window's creation on, also after a window manager
// has put it into a frame. Prints "x y" lines in order, for `ms` milliseconds.
// Usage: xwatch NAME MS   (NAME: the window's exact _NET_WM_NAME)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

long nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

bool hasName(Display* d, Window w, Atom netWmName, Atom utf8, const char* name)
{
    Atom type;
    int format;
    unsigned long n, rest;
    unsigned char* value = nullptr;
    bool match = false;
    if (XGetWindowProperty(d, w, netWmName, 0, 1024, False, utf8, &type, &format, &n, &rest,
                           &value) == Success &&
        value) {
        match = std::strcmp(reinterpret_cast<const char*>(value), name) == 0;
        XFree(value);
    }
    return match;
}

Window find(Display* d, Window w, Atom a, Atom u, const char* name)
{
    if (hasName(d, w, a, u, name))
        return w;
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            found = find(d, kids[i], a, u, name);
        if (kids)
            XFree(kids);
    }
    return found;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

volatile sig_atomic_t stopAsked = 0;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    signal(SIGTERM, [](int) { stopAsked = 1; });

    // Placements of every child of the root window, in the order the server made them.
    std::map<Window, std::vector<std::pair<int, int>>> placed;
    std::map<Window, Window> frameOf;
    const long end = nowMs() + std::atol(argv[2]);
    for (bool last = false; !last;) {
        last = stopAsked || nowMs() >= end;
        if (last)
            XSync(d, False);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root)
                placed[e.xcreatewindow.window].push_back({e.xcreatewindow.x, e.xcreatewindow.y});
            else if (e.type == ConfigureNotify && e.xconfigure.event == root)
                placed[e.xconfigure.window].push_back({e.xconfigure.x, e.xconfigure.y});
            else if (e.type == ReparentNotify && e.xreparent.event == root &&
                     e.xreparent.parent != root)
                frameOf[e.xreparent.window] = e.xreparent.parent;
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 5);
    }

    const Window client = find(d, root, XInternAtom(d, "_NET_WM_NAME", False),
                               XInternAtom(d, "UTF8_STRING", False), argv[1]);
    if (!client)
        return 1;
    std::vector<std::pair<int, int>> seen = placed[client];
    if (frameOf.count(client)) {
        const auto& framed = placed[frameOf[client]];
        seen.insert(seen.end(), framed.begin(), framed.end());
    }
    std::pair<int, int> last{1 << 30, 1 << 30};
    for (const auto& at : seen) {
        if (at == last)
            continue;
        std::printf("%d %d\n", at.first, at.second);
        last = at;
    }
    XCloseDisplay(d);
    return 0;
}
