/*
 * Helpers the windows share for cursors, fonts, colours, placement and the X11 taskbar hint. A
 * cursor is registered under a number, and a widget stores that number as a property beside the
 * shape it shows. After the table changes, refreshCursors must run, because widgets keep their old
 * shape until it is set again.
 */
#include "ui/Screen.h"

#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/WindowShape.h"

namespace quorvex::screen {

namespace {
QHash<int, QCursor>& table()
{
    static QHash<int, QCursor> cursors;
    return cursors;
}

QFont font(const QString& family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
}  // namespace

void registerCursor(int number, const QCursor& cursor)
{
    table().insert(number, cursor);
}

QCursor cursor(int number)
{
    // An unregistered number gives the arrow.
    return table().value(number, QCursor(Qt::ArrowCursor));
}

void useCursor(QWidget* widget, int number)
{
    widget->setProperty("cursorNumber", number);
    widget->setCursor(cursor(number));
}

int cursorNumber(const QWidget* widget)
{
    // A widget without the property yields 0, which refreshCursors takes as no number, so a cursor
    // registered under 0 would not be refreshed.
    return widget->property("cursorNumber").toInt();
}

void refreshCursors(QWidget* root)
{
    if (const int n = cursorNumber(root))
        root->setCursor(cursor(n));
    for (QWidget* w : root->findChildren<QWidget*>())
        if (const int n = cursorNumber(w))
            w->setCursor(cursor(n));
}

qreal ratio()
{
    // Without an application object the ratio is 1.0, so this can be called early.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

void skipTaskbar(QWidget* window)
{
    if (QGuiApplication::platformName() != u"xcb")
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // The 0 asks the server to create the atom if it does not exist yet. The reply is allocated by
    // xcb and must be freed here; a failed request gives XCB_ATOM_NONE.
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    // winId() creates the native window if there is none yet, so the property can be set before
    // the first show.
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Keep what else the window states; Qt merges its own states into these when it maps.
    std::vector<xcb_atom_t> states;
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr)) {
        if (r->format == 32 && r->type == XCB_ATOM_ATOM) {
            const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            // The length is in bytes and an atom takes four, so 12 bytes are 3 atoms.
            states.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
    }
    if (std::find(states.begin(), states.end(), skip) != states.end())
        return;
    states.push_back(skip);
    // Replace overwrites the whole list, which is why the states read above are sent back with the
    // new one.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // xcb buffers requests; the flush sends this one now.
    xcb_flush(c);
}

QPoint restPlace(const QRect& screen, const QRect& work, QSize window)
{
    const auto centred = [](int start, int size, int along, int workStart, int workSize) {
        const int at = start + (size - along) / 2;
        // Clamping needs a range that is not reversed, hence the size test. With a screen of 1000,
        // a work area of 900 from 40 and a window of 890, centring gives 55 and the limit 40 + 900
        // - 890 makes it 50.
        return along <= workSize ? std::clamp(at, workStart, workStart + workSize - along) : at;
    };
    const int x = centred(screen.x(), screen.width(), window.width(), work.x(), work.width());
    const int y =
        window.height() > work.height()
            ? work.y()
            : centred(screen.y(), screen.height(), window.height(), work.y(), work.height());
    return QPoint(x, y);
}

void setWindowColour(QWidget* window, const QColor& colour)
{
    // Without auto-fill a child widget would not paint its palette's window colour.
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, colour);
    window->setPalette(pal);
}

QRegion roundedRegion(int width, int height, int d)
{
    return shape::roundedRect(QSize(width, height), d);
}

QFont arial(int pixels, bool bold)
{
    return font(QStringLiteral("Liberation Sans"), pixels, bold);
}

QFont arialNarrow(int pixels, bool bold)
{
    return font(QStringLiteral("Liberation Sans Narrow"), pixels, bold);
}

bool heldWithModifier(const QKeyEvent* event)
{
    // Shift is not in the mask, so shifted characters still count as plain keys.
    return event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
}

}  // namespace quorvex::screen
