// Watches where a top-level window stands on the screen, from outside its program: every
// placement the X server makes, from the window's creation on, also after a window manager
// has put it into a frame. Prints "x y" lines in order, for `ms` milliseconds. The window
// may exist already when the watch begins (its place then is the first line) or come later.
// With -t each line is "x y shown ms": shown is 1 while the window is mapped on the screen
// (its frame too, under a window manager), and ms the time of the placement since the watch
// began; a line is added for each change of shown.
// Usage: xwatch [-t] NAME MS   (NAME: the window's exact _NET_WM_NAME)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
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

// The child of the root window that holds `w` (a window manager may nest it in a frame more
// than one level deep); `w` itself while it is one.
Window topLevel(Display* d, Window w)
{
    for (;;) {
        Window root, parent, *kids = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &root, &parent, &kids, &n))
            return w;
        if (kids)
            XFree(kids);
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

volatile sig_atomic_t stopAsked = 0;

// What the server did to a child of the root window.
struct Event {
    enum Kind { Placed, Mapped, Unmapped } kind;
    Window window;
    int x = 0, y = 0;
    long ms = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    bool timed = argc > 1 && std::strcmp(argv[1], "-t") == 0;
    if (timed) {
        ++argv;
        --argc;
    }
    if (argc < 3)
        return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(d);
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    signal(SIGTERM, [](int) { stopAsked = 1; });
    const long start = nowMs();

    // The window as it stands now, if it exists already.
    std::vector<Event> events;
    std::set<Window> holders;  // the window and the frames it has been put into
    Window client = find(d, root, netWmName, utf8, argv[1]);
    if (client) {
        const Window top = topLevel(d, client);
        holders.insert(top);
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, top, &a)) {
            events.push_back({Event::Placed, top, a.x, a.y, 0});
            if (a.map_state == IsViewable)
                events.push_back({Event::Mapped, top, 0, 0, 0});
        }
    }

    // Placements, maps and unmaps of every child of the root window, in the order the server
    // made them.
    const long end = start + std::atol(argv[2]);
    std::map<Window, Window> frameOf;
    for (bool last = false; !last;) {
        last = stopAsked || nowMs() >= end;
        if (last)
            XSync(d, False);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            const long ms = nowMs() - start;
            if (e.type == CreateNotify && e.xcreatewindow.parent == root)
                events.push_back(
                    {Event::Placed, e.xcreatewindow.window, e.xcreatewindow.x, e.xcreatewindow.y, ms});
            else if (e.type == ConfigureNotify && e.xconfigure.event == root)
                events.push_back(
                    {Event::Placed, e.xconfigure.window, e.xconfigure.x, e.xconfigure.y, ms});
            else if (e.type == MapNotify && e.xmap.event == root)
                events.push_back({Event::Mapped, e.xmap.window, 0, 0, ms});
            else if (e.type == UnmapNotify && e.xunmap.event == root)
                events.push_back({Event::Unmapped, e.xunmap.window, 0, 0, ms});
            else if (e.type == ReparentNotify && e.xreparent.event == root &&
                     e.xreparent.parent != root)
                // The new parent may lie inside the frame: its top is the frame.
                frameOf[e.xreparent.window] = topLevel(d, e.xreparent.parent);
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 5);
    }

    if (!client) {
        client = find(d, root, netWmName, utf8, argv[1]);
        if (!client)
            return 1;
    }
    holders.insert(client);
    if (frameOf.count(client))
        holders.insert(frameOf[client]);
    if (client != topLevel(d, client))
        holders.insert(topLevel(d, client));

    // The window's own placements while it is a child of the root window, then its frame's.
    std::map<Window, bool> mapped;
    bool lastShown = false;
    int x = 1 << 30, y = 1 << 30;
    bool printed = false;
    for (const Event& ev : events) {
        if (!holders.count(ev.window))
            continue;
        if (ev.kind == Event::Placed) {
            if (ev.x == x && ev.y == y && printed)
                continue;
            x = ev.x;
            y = ev.y;
        } else {
            mapped[ev.window] = ev.kind == Event::Mapped;
            bool shown = false;
            for (const auto& [w, m] : mapped)
                shown = shown || m;
            if (shown == lastShown || !timed)
                continue;
            lastShown = shown;
            if (!printed)
                continue;
        }
        printed = true;
        if (timed)
            std::printf("%d %d %d %ld\n", x, y, lastShown ? 1 : 0, ev.ms);
        else
            std::printf("%d %d\n", x, y);
    }
    XCloseDisplay(d);
    return 0;
}
