// Prints the size and hotspot of the mouse pointer the X server shows now, as "WxH X,Y".
// Usage: xcursor

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xcursor: no X server\n");
        return 1;
    }
    XFixesCursorImage* c = XFixesGetCursorImage(d);
    if (!c) {
        std::fprintf(stderr, "xcursor: no cursor image\n");
        return 1;
    }
    std::printf("%ux%u %u,%u\n", unsigned(c->width), unsigned(c->height), unsigned(c->xhot),
                unsigned(c->yhot));
    XFree(c);
    XCloseDisplay(d);
    return 0;
}
