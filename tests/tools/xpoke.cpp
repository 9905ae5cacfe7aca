// Small X client for the end-to-end tests: acts on a window from outside the program.
//   xpoke destroy WINDOW      destroys the window (as another client may)
//   xpoke ping WINDOW [MS]    sends _NET_WM_PING and waits up to MS (2000) for the answer;
//                             exit status 0 when answered
//   xpoke monkey PID WINDOW SEED GAMES EVENTS [xrandr]
//                             plays GAMES whole games (4 colours, no duplicates, 12 rows, on
//                             the settings screen at the start), then sends EVENTS random
//                             events (clicks, keys, drags, close requests, minimise and
//                             restore, with "xrandr" also display changes) to the windows of
//                             process PID, whose main window is WINDOW; every half second
//                             the main window must answer a ping within 2 s. Prints what it
//                             did; exit status 0, or 3 on a hang, 4 when a game went wrong.
//                             With XPOKE_SHOTS=DIR a game that went wrong leaves a picture of
//                             the screen in DIR (seed-SEED-game-N.png).
//   xpoke keys CODE...        presses and releases the keys of these X key codes in turn, as
//                             the keyboard does: the layout and its active group decide what
//                             they mean (xdotool locks a group of its own for every key);
//                             +CODE holds that key down over the keys after it
//   xpoke group               prints the keyboard's active group (0 is the first layout)
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int usage()
{
    std::fprintf(stderr,
                 "usage: xpoke destroy WINDOW | ping WINDOW [MS] | monkey PID WINDOW "
                 "SEED GAMES EVENTS [xrandr] | keys [+]CODE... | group\n");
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

// A client message of `type` about `window`, with up to three data words.
XEvent clientMessage(Display* d, Window window, const char* type, long l0, long l1 = 0, long l2 = 0)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    return e;
}

}  // namespace

bool ping(Display* d, Window window, int ms);

namespace {

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Monkey {
public:
    Monkey(Display* d, pid_t pid, Window main, unsigned seed, bool xrandr)
        : d_(d), pid_(pid), main_(main), seed_(seed), random_(seed), xrandr_(xrandr)
    {
    }

    bool alive() const { return kill(pid_, 0) == 0; }
    bool hung() const { return hung_; }
    long events = 0;
    int games = 0, wins = 0, losses = 0, displayChanges = 0;

    // Plays one game from the settings screen (first == true) or from a game just ended;
    // `win`: solve it, else use every row without playing the code. False when the board
    // did not do what a player sees it do.
    bool playGame(bool first, bool win);
    void randomEvent();

private:
    using Code = std::array<int, 4>;
    // The inner pixels of a picture: a peg or an option mark, without its rim and what
    // shows around it.
    using Patch = std::vector<unsigned long>;

    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random_)); }

    // Where `w` is on the screen; false when it is gone.
    bool where(Window w, Rect& r) const
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d_, w, &a))
            return false;
        Window child;
        XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &r.x, &r.y, &child);
        r.w = a.width;
        r.h = a.height;
        return a.map_state == IsViewable;
    }

    // The process's top-level windows the window manager lists.
    std::vector<Window> windows() const
    {
        std::vector<Window> out;
        const Atom list = XInternAtom(d_, "_NET_CLIENT_LIST", False);
        const Atom pidAtom = XInternAtom(d_, "_NET_WM_PID", False);
        Atom type;
        int format;
        unsigned long n = 0, rest = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d_, DefaultRootWindow(d_), list, 0, 1024, False, XA_WINDOW, &type,
                               &format, &n, &rest, &data) != Success ||
            !data)
            return out;
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < n; ++i) {
            unsigned char* p = nullptr;
            unsigned long pn = 0;
            if (XGetWindowProperty(d_, Window(ids[i]), pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &pn, &rest, &p) == Success &&
                p) {
                if (pn == 1 && pid_t(*reinterpret_cast<const unsigned long*>(p)) == pid_)
                    out.push_back(Window(ids[i]));
                XFree(p);
            }
        }
        XFree(data);
        return out;
    }

    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(d_, -1, x, y, CurrentTime);
        XFlush(d_);
    }
    void button(unsigned b, bool down)
    {
        XTestFakeButtonEvent(d_, b, down, CurrentTime);
        XFlush(d_);
    }
    void click(int x, int y, unsigned b = 1)
    {
        moveTo(x, y);
        button(b, true);
        pause(15);
        button(b, false);
    }
    void key(const char* name)
    {
        const KeyCode code = XKeysymToKeycode(d_, XStringToKeysym(name));
        if (code == 0)
            return;
        XTestFakeKeyEvent(d_, code, True, CurrentTime);
        XTestFakeKeyEvent(d_, code, False, CurrentTime);
        XFlush(d_);
    }
    // A click at (x, y) of the main window.
    void clickMain(int x, int y)
    {
        Rect r;
        where(main_, r);
        click(r.x + x, r.y + y);
    }
    unsigned long pixel(int x, int y)
    {
        XImage* image = XGetImage(d_, main_, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return p;
    }
    // The w × h pixels from (x, y) of the main window, row by row; empty when it is gone.
    Patch patch(int x, int y, int w, int h)
    {
        Patch out;
        XImage* image = XGetImage(d_, main_, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!image)
            return out;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                out.push_back(XGetPixel(image, i, j) & 0xffffff);
        XDestroyImage(image);
        return out;
    }
    static bool uniform(const Patch& p)
    {
        return std::all_of(p.begin(), p.end(), [&](unsigned long v) { return v == p.front(); });
    }
    static int red(unsigned long p) { return int((p >> 16) & 0xff); }
    static int grn(unsigned long p) { return int((p >> 8) & 0xff); }
    static int blu(unsigned long p) { return int(p & 0xff); }
    static bool empty(unsigned long p)  // a hole: dark brown (a blue peg is dark too)
    {
        return red(p) < 100 && grn(p) < 100 && blu(p) < 60;
    }
    // A key hole: 0 empty, 1 green dot, 2 yellow dot, -1 none of them (something else shows).
    static int dot(unsigned long p)
    {
        if (empty(p))
            return 0;
        if (grn(p) > red(p) + 40 && blu(p) < 120)
            return 1;
        if (red(p) > 200 && grn(p) > 200 && blu(p) < 160)
            return 2;
        return -1;
    }
    // The colour whose palette peg `p` shows, -1 for none.
    int colourOf(const Patch& p) const
    {
        for (int c = 0; c < 4; ++c)
            if (!p.empty() && p == palette_[c])
                return c;
        return -1;
    }
    Patch pegPatch(int column, int row);  // row 0 the code, 1..12 the guesses
    bool inputFree();
    bool settingsAsPlayed();
    bool boardReady();
    bool rowEmpty(int row);
    // Ends a game that did not go as played: says what went wrong and what was played.
    bool wrong(const char* what, int row, const std::string& history);
    void watch();
    // Waits up to `ms` for `done`, pinging meanwhile.
    template <typename F>
    bool waitFor(int ms, F done)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms * slow_);
        while (Clock::now() < until) {
            if (done())
                return true;
            watch();
            pause(20);
        }
        return done();
    }

    Display* d_;
    pid_t pid_;
    Window main_;
    unsigned seed_;
    std::mt19937 random_;
    bool xrandr_;
    bool hung_ = false;
    // XPOKE_SLOW=N: the program runs N times slower (under valgrind): every wait is N times
    // as long.
    int slow_ = std::max(1, std::getenv("XPOKE_SLOW") ? std::atoi(std::getenv("XPOKE_SLOW")) : 1);
    Clock::time_point lastPing_{};
    std::array<Patch, 4> palette_;  // the palette peg of each colour, as the game shows it
};

// Pings the main window every half second; a process that does not answer within 2 s hangs.
void Monkey::watch()
{
    if (hung_ || Clock::now() - lastPing_ < std::chrono::milliseconds(500))
        return;
    lastPing_ = Clock::now();
    if (!ping(d_, main_, 2000 * slow_) && alive()) {
        hung_ = true;
        std::fprintf(stderr, "xpoke monkey: no answer to a ping within %d s after %ld events\n",
                     2 * slow_, events);
    }
}

// The board of a 4-colour game, in the main window's pixels: the palette pegs (where they
// are clicked, where their pictures start), the holes of the first guess row (where a peg
// shows, where its picture starts) and its key dots.
constexpr std::array<std::array<int, 2>, 4> kPalette = {
    {{428, 319}, {460, 319}, {428, 353}, {460, 353}}};
constexpr std::array<std::array<int, 2>, 4> kPalettePeg = {
    {{417, 309}, {450, 309}, {417, 342}, {450, 342}}};
constexpr std::array<int, 4> kHoleX = {102, 145, 187, 230};
constexpr int kHoleY = 204, kRowStep = 55;
constexpr std::array<int, 4> kPegX = {93, 135, 177, 219};
constexpr int kPegY = 194;
constexpr std::array<int, 2> kDotX = {275, 295};
constexpr std::array<int, 2> kDotY = {194, 214};
// A peg picture is 22 pixels wide; its inner 10 × 10 pixels show nothing of the ground.
constexpr int kInner = 6, kInnerSize = 10;
// The option marks of the settings screen: 8, 6, 4 colours, duplicates, 11 rows (23 pixels
// wide, from x 152); their inner 7 × 7 pixels.
constexpr std::array<int, 5> kMarkY = {541, 570, 599, 647, 694};
constexpr int kMarkX = 152, kMarkInner = 8, kMarkInnerSize = 7;

Monkey::Patch Monkey::pegPatch(int column, int row)
{
    return patch(kPegX[column] + kInner, kPegY + kRowStep * (row - 1) + kInner, kInnerSize,
                 kInnerSize);
}

// Input reaches the program only while no other client holds the pointer or the keyboard:
// a menu of the window manager that random input opened holds both until it closes. Esc
// (which then goes to the menu) closes such a menu, one level at a time.
bool Monkey::inputFree()
{
    const Window root = DefaultRootWindow(d_);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int pointer = XGrabPointer(d_, root, False, ButtonPressMask, GrabModeAsync,
                                         GrabModeAsync, None, None, CurrentTime);
        if (pointer == GrabSuccess)
            XUngrabPointer(d_, CurrentTime);
        const int keyboard =
            XGrabKeyboard(d_, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (keyboard == GrabSuccess)
            XUngrabKeyboard(d_, CurrentTime);
        XSync(d_, False);
        if (pointer == GrabSuccess && keyboard == GrabSuccess) {
            if (attempt > 0)
                std::fprintf(stderr,
                             "xpoke monkey: closed what held the pointer and the keyboard "
                             "(a menu of the window manager?) with %d Esc\n",
                             attempt);
            return true;
        }
        if (keyboard == GrabSuccess)
            return false;  // Esc would reach the program and close it
        key("Escape");
        waitFor(200, [] { return false; });
    }
    return false;
}

// The settings screen shows 4 colours, no duplicates and 12 rows: the mark of 4 colours is
// the one of the three that differs, and those of duplicates and 11 rows look as 8 colours'.
bool Monkey::settingsAsPlayed()
{
    std::array<Patch, 5> marks;
    for (std::size_t i = 0; i < marks.size(); ++i)
        marks[i] =
            patch(kMarkX + kMarkInner, kMarkY[i] + kMarkInner, kMarkInnerSize, kMarkInnerSize);
    return !marks[0].empty() && marks[0] == marks[1] && marks[2] != marks[0] &&
           marks[3] == marks[0] && marks[4] == marks[0];
}

// Row `row` (1..12) shows empty holes and empty key holes.
bool Monkey::rowEmpty(int row)
{
    const int y = kHoleY + kRowStep * (row - 1);
    for (int col = 0; col < 4; ++col)
        if (!empty(pixel(kHoleX[col], y)))
            return false;
    for (int X = 0; X < 2; ++X)
        for (int Y = 0; Y < 2; ++Y)
            if (dot(pixel(kDotX[X], kDotY[Y] + kRowStep * (row - 1))) != 0)
                return false;
    return true;
}

// A game has started: the lid is down, the palette shows four different pegs and the board
// is empty. Keeps the palette's pegs for telling the placed ones.
bool Monkey::boardReady()
{
    for (std::size_t c = 0; c < 4; ++c) {
        palette_[c] =
            patch(kPalettePeg[c][0] + kInner, kPalettePeg[c][1] + kInner, kInnerSize, kInnerSize);
        if (palette_[c].empty() || uniform(palette_[c]))
            return false;
        for (std::size_t k = 0; k < c; ++k)
            if (palette_[k] == palette_[c])
                return false;
    }
    for (int row = 1; row <= 12; ++row)
        if (!rowEmpty(row))
            return false;
    return true;
}

bool Monkey::wrong(const char* what, int row, const std::string& history)
{
    std::fprintf(stderr, "xpoke monkey: game %d", games);
    if (row > 0)
        std::fprintf(stderr, " row %d", row);
    std::fprintf(stderr, ": %s (guess:greens/dots%s)\n", what, history.c_str());
    if (const char* dir = std::getenv("XPOKE_SHOTS")) {
        const std::string command = std::string("import -window root '") + dir + "/seed-" +
                                    std::to_string(seed_) + "-game-" + std::to_string(games) +
                                    ".png'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "xpoke monkey: no picture of the screen\n");
    }
    return false;
}

bool Monkey::playGame(bool first, bool win)
{
    ++games;
    std::string history;
    if (!inputFree())
        return wrong("another client holds the pointer or the keyboard", 0, history);
    if (first) {
        if (!settingsAsPlayed())
            return wrong("the settings screen does not show 4 colours, no duplicates, 12 rows", 0,
                         history);
        clickMain(280, 826);  // Weiter
        if (!waitFor(3000, [&] { return false; }) && !alive())
            return false;
    }
    key(first ? "s" : "n");
    // The lid drops; then the palette shows its pegs.
    waitFor(1500, [&] { return false; });
    if (!waitFor(3000, [&] { return boardReady(); }))
        return wrong("no game started", 0, history);
    std::vector<Code> candidates;
    Code p = {0, 1, 2, 3};
    do
        candidates.push_back(p);
    while (std::next_permutation(p.begin(), p.end()));
    struct Answer {
        Code guess;
        int greens;
    };
    std::vector<Answer> answers;
    bool won = false;
    for (int row = 1; row <= 12 && !won; ++row) {
        // Solving: a guess that fits every answer so far. Losing: the first guess again and
        // again, once it has been answered as wrong.
        const Code guess = win || answers.empty()
                               ? candidates[std::size_t(below(int(candidates.size())))]
                               : answers.front().guess;
        char played[8];
        std::snprintf(played, sizeof played, " %d%d%d%d", guess[0], guess[1], guess[2], guess[3]);
        history += played;
        if (!rowEmpty(row))
            return wrong("the row is not empty before its first peg", row, history);
        const int y = kHoleY + kRowStep * (row - 1);
        for (int col = 0; col < 4; ++col) {
            bool placed = false;
            for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
                clickMain(kPalette[guess[col]][0], kPalette[guess[col]][1]);
                ++events;
                placed = waitFor(2500, [&] { return !empty(pixel(kHoleX[col], y)); });
            }
            if (!placed)
                return wrong("a peg did not arrive", row, history);
            // The slide ends with the peg at rest in its hole.
            int shown = -1;
            waitFor(1000, [&] { return (shown = colourOf(pegPatch(col, row))) >= 0; });
            if (shown != guess[col]) {
                char what[64];
                std::snprintf(what, sizeof what, "hole %d shows colour %d, %d was clicked", col + 1,
                              shown, guess[col]);
                return wrong(what, row, history);
            }
            waitFor(80, [] { return false; });
        }
        // The answer, once it reads the same twice in a row.
        int greens = 0, dots = 0, unknown = 0;
        for (int look = 0, before = -1; look < 12; ++look) {
            waitFor(120, [] { return false; });
            greens = dots = unknown = 0;
            for (int X = 0; X < 2; ++X)
                for (int Y = 0; Y < 2; ++Y) {
                    const int d = dot(pixel(kDotX[X], kDotY[Y] + kRowStep * (row - 1)));
                    dots += d > 0;
                    greens += d == 1;
                    unknown += d < 0;
                }
            if (unknown == 0 && dots * 10 + greens == before)
                break;
            before = unknown ? -1 : dots * 10 + greens;
        }
        char answer[16];
        std::snprintf(answer, sizeof answer, ":%d/%d", greens, dots);
        history += answer;
        if (unknown > 0)
            return wrong("a key hole shows neither a hole nor a dot", row, history);
        if (dots != 4)
            return wrong("not 4 dots for 4 colours", row, history);
        answers.push_back({guess, greens});
        won = greens == 4;
        std::erase_if(candidates, [&](const Code& c) {
            int g = 0;
            for (int i = 0; i < 4; ++i)
                g += c[i] == guess[i];
            return g != greens;
        });
        if (candidates.empty())
            return wrong("the answers contradict each other", row, history);
    }
    // The lid opens on the code; every answer must be the one it earns against that code.
    Code code{};
    if (!waitFor(1500, [&] {
            for (int col = 0; col < 4; ++col)
                if ((code[col] = colourOf(pegPatch(col, 0))) < 0)
                    return false;
            return true;
        }))
        return wrong("the code is not shown after the game", 0, history);
    for (const Answer& a : answers) {
        int g = 0;
        for (int i = 0; i < 4; ++i)
            g += a.guess[i] == code[i];
        if (g != a.greens) {
            char what[64];
            std::snprintf(what, sizeof what, "the code %d%d%d%d earns other answers", code[0],
                          code[1], code[2], code[3]);
            return wrong(what, 0, history);
        }
    }
    ++(won ? wins : losses);
    waitFor(won ? 1200 : 1500, [] { return false; });
    return true;
}

void Monkey::randomEvent()
{
    static const char* const keys[] = {
        "t",   "m",     "4",    "6",     "8",    "d",     "b",         "s",        "a",
        "n",   "Tab",   "Left", "Right", "Up",   "Down",  "q",         "w",        "x",
        "z",   "1",     "9",    "0",     "F1",   "F10",   "BackSpace", "Delete",   "Home",
        "End", "Prior", "Next", "Menu",  "plus", "minus", "Shift_L",   "Control_L"};
    // Keys that answer the question or press the focused button: rarer, since "yes" to the
    // question a close request opens ends the program.
    static const char* const answers[] = {"j", "y", "Return", "KP_Enter", "space", "Escape"};
    const std::vector<Window> ours = windows();
    Rect r;
    const Window target = ours.empty() ? main_ : ours[std::size_t(below(int(ours.size())))];
    const bool shown = where(target, r);
    const int x = r.x - 40 + below(r.w + 80);
    const int y = r.y - 40 + below(r.h + 80);
    const int choice = below(1000);
    ++events;
    if (choice < 330) {
        const unsigned buttons[] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 5};
        click(x, y, buttons[below(10)]);
    } else if (choice < 400) {
        click(x, y);
        pause(40);
        click(x, y);
    } else if (choice < 640) {
        key(keys[below(int(std::size(keys)))]);
    } else if (choice < 644) {
        key(answers[below(int(std::size(answers)))]);
    } else if (choice < 720) {
        // A drag on the main window's title strip.
        Rect m;
        if (shown && where(main_, m)) {
            moveTo(m.x + 60 + below(400), m.y + 5 + below(25));
            button(1, true);
            for (int i = 0; i < 6; ++i) {
                pause(15);
                moveTo(m.x + below(m.w), m.y + below(m.h / 4));
            }
            button(1, false);
        }
    } else if (choice < 723) {
        // A close request, as the window manager sends it.
        XEvent e = clientMessage(d_, target, "WM_PROTOCOLS",
                                 long(XInternAtom(d_, "WM_DELETE_WINDOW", False)), CurrentTime);
        XSendEvent(d_, target, False, NoEventMask, &e);
        XFlush(d_);
    } else if (choice < 770) {
        XIconifyWindow(d_, main_, DefaultScreen(d_));
        XFlush(d_);
    } else if (choice < 810) {
        // Restore and activate, as a task bar does.
        XEvent e = clientMessage(d_, main_, "_NET_ACTIVE_WINDOW", 2);
        XSendEvent(d_, DefaultRootWindow(d_), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(d_);
    } else if (choice < 811) {
        if (!xrandr_)
            return;
        ++displayChanges;
        const char* mode = displayChanges % 2 ? "1000x700" : "1280x1024";
        const std::string command =
            std::string("xrandr --output screen --mode ") + mode + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "xpoke monkey: xrandr failed\n");
    } else {
        moveTo(x, y);
    }
    pause(2 + below(20));
    watch();
}

}  // namespace

// True when `window` answers a ping within `ms`.
bool ping(Display* d, Window window, int ms)
{
    static long serial = 1000;
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom netPing = XInternAtom(d, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(d);
    // Qt answers with StructureNotify (others with SubstructureNotify) and SubstructureRedirect.
    XSelectInput(d, root, SubstructureNotifyMask | StructureNotifyMask);
    const long stamp = ++serial;
    XEvent e = clientMessage(d, window, "WM_PROTOCOLS", long(netPing), stamp, long(window));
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

// Presses the keys as a player would, one after the other; a held key is let go at the end.
int keys(Display* d, int argc, char** argv)
{
    // Every code is checked first, so that a wrong one leaves no key held down.
    for (int i = 2; i < argc; ++i) {
        const int code = std::atoi(argv[i] + (argv[i][0] == '+' ? 1 : 0));
        if (code < 8 || code > 255)
            return usage();
    }
    std::vector<KeyCode> held;
    for (int i = 2; i < argc; ++i) {
        const bool hold = argv[i][0] == '+';
        const int code = std::atoi(argv[i] + (hold ? 1 : 0));
        XTestFakeKeyEvent(d, KeyCode(code), True, CurrentTime);
        if (hold) {
            held.push_back(KeyCode(code));
        } else {
            XSync(d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            XTestFakeKeyEvent(d, KeyCode(code), False, CurrentTime);
        }
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(d, *it, False, CurrentTime);
    XSync(d, False);
    return 0;
}

int run(Display* d, int argc, char** argv)
{
    if (std::strcmp(argv[1], "keys") == 0)
        return keys(d, argc, argv);
    if (std::strcmp(argv[1], "group") == 0) {
        XkbStateRec state;
        if (XkbGetState(d, XkbUseCoreKbd, &state) != Success)
            return 1;
        std::printf("%d\n", int(state.group));
        return 0;
    }
    const Window window = Window(std::strtoul(argv[2], nullptr, 0));
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows come and go
    if (std::strcmp(argv[1], "destroy") == 0) {
        XDestroyWindow(d, window);
        XSync(d, False);
        return 0;
    }
    if (std::strcmp(argv[1], "ping") == 0)
        return ping(d, window, argc > 3 ? std::atoi(argv[3]) : 2000) ? 0 : 1;
    if (std::strcmp(argv[1], "monkey") == 0 && argc >= 7) {
        const pid_t pid = pid_t(std::atoi(argv[2]));
        const Window main = Window(std::strtoul(argv[3], nullptr, 0));
        Monkey monkey(d, pid, main, unsigned(std::strtoul(argv[4], nullptr, 0)),
                      argc > 7 && std::strcmp(argv[7], "xrandr") == 0);
        const int games = std::atoi(argv[5]);
        const long events = std::atol(argv[6]);
        int status = 0;
        for (int g = 0; g < games && monkey.alive() && !monkey.hung(); ++g) {
            if (!monkey.playGame(g == 0, g % 2 == 0)) {
                status = 4;
                break;
            }
        }
        while (status == 0 && monkey.events < events && monkey.alive() && !monkey.hung())
            monkey.randomEvent();
        if (monkey.hung())
            status = 3;
        std::printf("events=%ld games=%d wins=%d losses=%d display_changes=%d ended=%d\n",
                    monkey.events, monkey.games, monkey.wins, monkey.losses, monkey.displayChanges,
                    monkey.alive() ? 0 : 1);
        return status;
    }
    return usage();
}

int main(int argc, char** argv)
{
    if (argc < 2 || (argc < 3 && std::strcmp(argv[1], "group") != 0))
        return usage();
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xpoke: no display\n");
        return 2;
    }
    const int status = run(d, argc, argv);
    XCloseDisplay(d);
    return status;
}
