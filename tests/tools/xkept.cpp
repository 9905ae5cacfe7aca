// Watches a rectangle of the screen from outside the program: notes the pixels that have
// exactly one colour at the start, then samples the rectangle for `ms` milliseconds.
// Prints "changed N covered M": N samples differed anywhere from the first one, M of them
// had one of the noted pixels in another colour (something was drawn over them).
// Usage: xkept X Y W H RRGGBB MS

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

long nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

std::vector<unsigned long> grab(Display* d, int x, int y, int w, int h)
{
    std::vector<unsigned long> px;
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
    if (!img)
        return px;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            px.push_back(XGetPixel(img, i, j) & 0xffffff);
    XDestroyImage(img);
    return px;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 7)
        return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    const unsigned long colour = std::strtoul(argv[5], nullptr, 16);
    const long end = nowMs() + std::atol(argv[6]);

    const std::vector<unsigned long> first = grab(d, x, y, w, h);
    std::vector<size_t> noted;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] == colour)
            noted.push_back(i);
    int changed = 0, covered = 0;
    while (nowMs() < end) {
        const std::vector<unsigned long> now = grab(d, x, y, w, h);
        if (now.size() == first.size() && now != first) {
            ++changed;
            for (size_t i : noted) {
                if (now[i] != colour) {
                    ++covered;
                    break;
                }
            }
        }
        usleep(500);
    }
    std::printf("noted %zu changed %d covered %d\n", noted.size(), changed, covered);
    XCloseDisplay(d);
    return 0;
}
