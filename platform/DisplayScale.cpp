/*
 * Settles one scale factor before Qt's application object exists and hands it to Qt through
 * environment variables. applyAtStart takes the user's factor and the desktop's data, which come
 * from a short-lived X connection of its own or, off X11, from the environment. choose turns both
 * into the factor, kept in gCurrent for current() to return. Once the application runs,
 * DesktopWatch reads Xft.dpi again over Qt's own connection and signals a change, but leaves
 * gCurrent as it was decided. So applyAtStart has to come before the application object and
 * DesktopWatch after it.
 */
#include "platform/DisplayScale.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A reply of xcb's, freed with it.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// A null reply is fine here: unique_ptr does not call its deleter on null, so callers test the
// result instead.
template <typename Reply>
Owned<Reply> owned(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

// The values of a property reply of 32-bit CARDINALs; empty for anything else.
QList<long> cardinals(const xcb_get_property_reply_t* reply)
{
    QList<long> values;
    // A property that does not exist still gets a reply, with type None, and so ends here as an
    // empty list.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32)
        return values;
    const auto* data = static_cast<const std::uint32_t*>(
        xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(reply)));
    // The length is in bytes: 16 bytes are 4 values.
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count; ++i)
        values.append(long(data[i]));
    return values;
}

// The text of a property reply of 8-bit STRINGs; empty for anything else.
QByteArray text(const xcb_get_property_reply_t* reply)
{
    // The type needs no test for the request askResources makes: the server sends no bytes for a
    // property that is not a STRING.
    if (!reply || reply->format != 8)
        return QByteArray();
    // Copies the bytes, so the result outlives the reply, which callers free at the end of the
    // same expression.
    return QByteArray(static_cast<const char*>(
                          xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(reply))),
                      xcb_get_property_value_length(reply));
}

// Asks for the X resources, which are kept on the first screen's root window.
xcb_get_property_cookie_t askResources(xcb_connection_t* c)
{
    // The first screen is used unchecked, so the connection must be a working one.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The length counts 32-bit units, so up to 4 MiB are read.
    return xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20);
}

// The primary monitor (or the first one) and its name, from RandR's list of monitors;
// `whole` when there is none.
QRect primaryMonitor(xcb_connection_t* c, xcb_randr_get_monitors_reply_t* reply, QRect whole,
                     QString* name)
{
    if (!reply)
        return whole;
    QRect found = whole;
    xcb_atom_t atom = XCB_ATOM_NONE;
    int i = 0;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem;
         xcb_randr_monitor_info_next(&it), ++i) {
        // The first monitor is taken provisionally, and a primary one found later replaces it.
        if (i == 0 || it.data->primary) {
            found = QRect(it.data->x, it.data->y, it.data->width, it.data->height);
            atom = it.data->name;
        }
        if (it.data->primary)
            break;
    }
    if (atom != XCB_ATOM_NONE) {
        // When the name cannot be had, `name` stays as the caller passed it and the monitor's
        // rectangle still counts.
        if (const auto named =
                owned(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr)))
            *name = QString::fromLatin1(xcb_get_atom_name_name(named.get()),
                                        xcb_get_atom_name_name_length(named.get()));
    }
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
    const auto reply = owned(xcb_get_property_reply(c, askResources(c), nullptr));
    // 0 can stand for "none" because parseFactor refuses a dpi of 0.
    return xftScale(text(reply.get())).value_or(0);
}

}  // namespace

bool fits(QSize window, double factor, QSize area)
{
    return qRound(window.width() * factor) <= area.width() &&
           qRound(window.height() * factor) <= area.height();
}

// Example: a 565 x 900 window, scale 1.25 and a 1920 x 1080 work area. 900 * 1.25 = 1125 is too
// high, so the loop starts at k = 24, and 24 / 20 = 1.2 gives 678 x 1080, which fits. The 1e-9
// keeps a product that rounding left just above a whole number from trying the starting scale
// again. The last step tried is 11 / 20; after it kLowest is returned whether the window fits or
// not, and a desktop scale already below kLowest stays as it is.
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
    // Written as !(f > 0) so that NaN is refused too. The range kLowest to kHighest is not applied
    // here, so a desktop's value may lie outside it.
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
        // "Xft.dpi: 120" gives 120 / 96 = 1.25. A line whose number does not parse is passed over
        // and the search goes on.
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
        // The first entry with this name decides, even when its factor does not parse. With
        // "DP-1=1.5;HDMI-1=2", HDMI-1 gets 2.
        if (QString::fromLocal8Bit(entry.left(eq)) == name)
            return parseFactor(entry.mid(eq + 1));
    }
    return std::nullopt;
}

std::optional<Desktop> readX11()
{
    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    // Made before the error check because xcb_connect returns an object even on failure, and that
    // has to be released too.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(c,
                                                                                  &xcb_disconnect);
    if (xcb_connection_has_error(c))
        return std::nullopt;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks to the screen DISPLAY names: ":0.1" sets number to 1, one step from the first.
    for (int i = 0; i < number && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (!roots.rem)
        return std::nullopt;
    const xcb_screen_t& screen = *roots.data;
    // The questions go out in batches, each answered in one round trip. A failed request gives
    // no value here, never the end of the program.
    const auto property = [c](xcb_window_t window, xcb_atom_t atom, xcb_atom_t type) {
        return xcb_get_property(c, 0, window, atom, type, 0, 1 << 20);
    };
    // The 1 asks for the atom only if it already exists; otherwise None comes back and cardinalsOf
    // sends no request. 13 and 20 are the lengths of the names.
    const auto areaName = xcb_intern_atom(c, 1, 13, "_NET_WORKAREA");
    const auto currentName = xcb_intern_atom(c, 1, 20, "_NET_CURRENT_DESKTOP");
    const auto resources = askResources(c);
    xcb_prefetch_extension_data(c, &xcb_randr_id);

    const auto atomOf = [c](xcb_intern_atom_cookie_t cookie) {
        const auto reply = owned(xcb_intern_atom_reply(c, cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t areaAtom = atomOf(areaName);
    const xcb_atom_t currentAtom = atomOf(currentName);
    const auto cardinalsOf = [&](xcb_atom_t atom) {
        return atom == XCB_ATOM_NONE
                   ? std::nullopt
                   : std::optional(property(screen.root, atom, XCB_ATOM_CARDINAL));
    };
    const auto areaCookie = cardinalsOf(areaAtom);
    const auto currentCookie = cardinalsOf(currentAtom);
    // Asking a server without RandR would close the connection.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    // This reply belongs to xcb's own cache, so it is not wrapped in owned() and must not be
    // freed.
    const bool hasRandr = randr && randr->present;
    std::optional<xcb_randr_query_version_cookie_t> version;
    if (hasRandr)
        version = xcb_randr_query_version(c, 1, 5);

    const auto valuesOf = [c](std::optional<xcb_get_property_cookie_t> cookie) {
        return cookie ? cardinals(owned(xcb_get_property_reply(c, *cookie, nullptr)).get())
                      : QList<long>();
    };
    const QList<long> area = valuesOf(areaCookie);
    const QList<long> current = valuesOf(currentCookie);
    const QByteArray resourceText =
        text(owned(xcb_get_property_reply(c, resources, nullptr)).get());
    Owned<xcb_randr_get_monitors_reply_t> monitors = owned<xcb_randr_get_monitors_reply_t>(nullptr);
    if (version) {
        const auto v = owned(xcb_randr_query_version_reply(c, *version, nullptr));
        // The monitor list came with RandR 1.5, here 105. With an older version monitors stays
        // null and primaryMonitor returns the whole screen.
        if (v && v->major_version * 100 + v->minor_version >= 105)
            monitors = owned(xcb_randr_get_monitors_reply(
                c, xcb_randr_get_monitors(c, screen.root, 1), nullptr));
    }

    QString name;
    const QRect monitor = primaryMonitor(
        c, monitors.get(), QRect(0, 0, screen.width_in_pixels, screen.height_in_pixels), &name);
    Desktop desktop;
    desktop.scale = desktopScale(resourceText, name);
    desktop.workArea = monitor;
    const qsizetype i = current.isEmpty() ? 0 : current[0];
    // The list holds four numbers per desktop: desktop 2 uses entries 8 to 11 and needs 12 in all.
    // A shorter list leaves the whole monitor as work area.
    if (area.size() >= 4 * (i + 1)) {
        const QRect work{int(area[4 * i]), int(area[4 * i + 1]), int(area[4 * i + 2]),
                         int(area[4 * i + 3])};
        // The work area can span several monitors. With two of 1920 x 1080 side by side, the right
        // one primary and an area of 3840 x 1040, what remains is 1920 x 1040 at x = 1920.
        if (work.intersects(monitor))
            desktop.workArea = work.intersected(monitor);
    }
    return desktop;
}

std::optional<double> userFactor(std::optional<double> given)
{
    if (given)
        return given;
    const char* env = std::getenv("QT_SCALE_FACTOR");
    // An unset or empty variable is no mistake, so it gets no message.
    if (!env || !*env)
        return std::nullopt;
    if (const auto f = userFactorFrom(env))
        return f;
    std::fprintf(stderr,
                 "quorvex: QT_SCALE_FACTOR=%s left out: a factor is a number from %g to %g\n", env,
                 kLowest, kHighest);
    return std::nullopt;
}

double applyAtStart(std::optional<double> given, QSize window)
{
    const std::optional<double> user = userFactor(given);
    Desktop desktop;
    // Without X11 data workArea stays invalid, and choose then returns the scale without lowering
    // it.
    if (const auto x = onX11() ? readX11() : std::nullopt)
        desktop = *x;
    else
        desktop.scale = screenFactor(qgetenv("QT_SCREEN_SCALE_FACTORS"), QString()).value_or(1.0);
    // The variables must have been read by now, as the lines below overwrite them. A second call
    // would take a 1.2 written here for the user's own factor.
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
    // Reads the starting value now, so that the first notice has something to be compared with.
    explicit Filter(DesktopWatch* owner) : owner_(owner), xft_(currentXft()) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event another client sent; it is masked off to leave the event's
        // number.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->atom != XCB_ATOM_RESOURCE_MANAGER)
            return false;
        const double now = currentXft();
        // The notice covers all resources and carries no value, so the dpi is compared to ignore
        // other changes. A removed Xft.dpi reads as 0 and counts as a change.
        if (now != xft_) {
            // Stored before the signal, so a slot that runs an event loop does not set off the
            // same change again.
            xft_ = now;
            emit owner_->scaleChanged();
        }
        // Returning false lets Qt handle the event as well.
        return false;
    }

private:
    // Not owned: the watch owns this filter and so outlives it.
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
    // Qt does not own the filter, so it is taken out before filter_ is destroyed. The application
    // object may already be gone.
    if (filter_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

}  // namespace quorvex::scale
