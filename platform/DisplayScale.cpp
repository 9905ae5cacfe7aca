#include "platform/DisplayScale.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace quorvex::scale {

namespace {

double gCurrent = 1;

// Steps of the lowering, per unit of the factor.
constexpr int kSteps = 20;

// Whether the platform Qt will use is X11 and an X server is named.
bool onX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return (platform.isEmpty() || platform.startsWith("xcb")) && !qgetenv("DISPLAY").isEmpty();
}

// One CARDINAL[] property of the root window; empty when missing.
QList<long> cardinals(Display* d, Window root, const char* name)
{
    QList<long> values;
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None)
        return values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, root, atom, 0, 1024, False, XA_CARDINAL, &type, &format, &count,
                           &rest, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.append(longs[i]);
    }
    if (data)
        XFree(data);
    return values;
}

// The primary monitor (or the first one, or the whole screen) and its name.
QRect primaryMonitor(Display* d, Window root, QString* name)
{
    QRect whole(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(d, &eventBase, &errorBase) || !XRRQueryVersion(d, &major, &minor) ||
        major * 100 + minor < 105)
        return whole;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d, root, True, &count);
    if (!monitors)
        return whole;
    QRect found = whole;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || monitors[i].primary) {
            found = QRect(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height);
            if (char* atom = XGetAtomName(d, monitors[i].name)) {
                *name = QString::fromLatin1(atom);
                XFree(atom);
            }
        }
        if (monitors[i].primary)
            break;
    }
    XRRFreeMonitors(monitors);
    return found;
}

// The desktop's scale by the X resources and QT_SCREEN_SCALE_FACTORS, for screen `name`.
double desktopScale(const QByteArray& resources, const QString& name)
{
    if (const auto f = screenFactor(qgetenv("QT_SCREEN_SCALE_FACTORS"), name))
        return *f;
    return xftScale(resources).value_or(1.0);
}

// Xft.dpi as the X server holds it now, read through the application's own connection; 0
// when none.
double currentXft()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 0;
    // The resources are kept on the first screen's root window.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return 0;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0,
                         std::numeric_limits<std::uint32_t>::max() / 4);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 8)
        return 0;
    const QByteArray resources(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
    return xftScale(resources).value_or(0);
}

}  // namespace

bool fits(QSize window, double factor, QSize area)
{
    return qRound(window.width() * factor) <= area.width() &&
           qRound(window.height() * factor) <= area.height();
}

double choose(const Desktop& desktop, std::optional<double> chosen, QSize window)
{
    if (chosen)
        return *chosen;
    const double start = desktop.scale;
    if (!desktop.workArea.isValid() || fits(window, start, desktop.workArea.size()))
        return start;
    // The multiples of 1/20 below the desktop's scale, largest first.
    for (int k = int(std::ceil(start * kSteps - 1e-9)) - 1; k > kLowest * kSteps; --k)
        if (fits(window, double(k) / kSteps, desktop.workArea.size()))
            return double(k) / kSteps;
    return std::min(start, kLowest);
}

std::optional<double> parseFactor(const QByteArray& text)
{
    bool ok = false;
    const double f = text.trimmed().toDouble(&ok);
    if (!ok || !(f > 0) || !std::isfinite(f))
        return std::nullopt;
    return f;
}

std::optional<double> xftScale(const QByteArray& resources)
{
    for (const QByteArray& line : resources.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi")
            continue;
        if (const auto dpi = parseFactor(line.mid(colon + 1)))
            return *dpi / 96.0;
    }
    return std::nullopt;
}

std::optional<double> screenFactor(const QByteArray& setting, const QString& name)
{
    const QList<QByteArray> entries = setting.split(';');
    for (const QByteArray& entry : entries) {
        const qsizetype eq = entry.indexOf('=');
        if (eq < 0)
            return parseFactor(entry);  // a plain list: the first entry is the first screen
        if (QString::fromLocal8Bit(entry.left(eq)) == name)
            return parseFactor(entry.mid(eq + 1));
    }
    return std::nullopt;
}

std::optional<Desktop> readX11()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return std::nullopt;
    // A failed request gives no value here, never the end of the program.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window root = DefaultRootWindow(d);
    QString name;
    const QRect monitor = primaryMonitor(d, root, &name);
    Desktop desktop;
    const char* rm = XResourceManagerString(d);
    desktop.scale = desktopScale(rm ? QByteArray(rm) : QByteArray(), name);
    desktop.workArea = monitor;
    const QList<long> area = cardinals(d, root, "_NET_WORKAREA");
    const QList<long> current = cardinals(d, root, "_NET_CURRENT_DESKTOP");
    const qsizetype i = current.isEmpty() ? 0 : current[0];
    if (area.size() >= 4 * (i + 1)) {
        const QRect work{int(area[4 * i]), int(area[4 * i + 1]), int(area[4 * i + 2]),
                         int(area[4 * i + 3])};
        if (work.intersects(monitor))
            desktop.workArea = work.intersected(monitor);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return desktop;
}

std::optional<double> userFactor(int& argc, char** argv)
{
    std::optional<double> given;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--scale" && i + 1 < argc) {
            given = parseFactor(argv[++i]);
            continue;
        }
        if (arg.startsWith("--scale=")) {
            given = parseFactor(arg.mid(8));
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    if (given)
        return given;
    return parseFactor(qgetenv("QT_SCALE_FACTOR"));
}

double applyAtStart(int& argc, char** argv, QSize window)
{
    const std::optional<double> user = userFactor(argc, argv);
    Desktop desktop;
    if (const auto x = onX11() ? readX11() : std::nullopt)
        desktop = *x;
    else
        desktop.scale = screenFactor(qgetenv("QT_SCREEN_SCALE_FACTORS"), QString()).value_or(1.0);
    gCurrent = choose(desktop, user, window);

    // The one factor for every screen, and nothing of Qt's own per-screen choice on top.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    if (gCurrent == 1)
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", QByteArray::number(gCurrent, 'g', 10));
    return gCurrent;
}

double current()
{
    return gCurrent;
}

// Sees the X server's notice that the resources of the root window changed.
class DesktopWatch::Filter : public QAbstractNativeEventFilter {
public:
    explicit Filter(DesktopWatch* owner) : owner_(owner), xft_(currentXft()) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->atom != XCB_ATOM_RESOURCE_MANAGER)
            return false;
        const double now = currentXft();
        if (now != xft_) {
            xft_ = now;
            emit owner_->scaleChanged();
        }
        return false;
    }

private:
    DesktopWatch* owner_;
    double xft_;
};

DesktopWatch::DesktopWatch(QObject* parent) : QObject(parent)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    filter_ = std::make_unique<Filter>(this);
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

DesktopWatch::~DesktopWatch()
{
    if (filter_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

}  // namespace quorvex::scale
