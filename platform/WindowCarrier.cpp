/*
 * Moves a Qt window between the window manager's control and none, by sending X requests over the
 * connection Qt itself uses. slidesUnmanaged() tells from the running window manager whether a
 * window can go without it. An unmanaged window passes to the window manager through handOver();
 * withdraw() takes it back and returns its place, and mapUnmanagedAt() then waits for the release
 * and maps it unmanaged. A Cover meanwhile can lay a still picture over the window. The server
 * handles one connection's requests in the order sent, and the sequences here rest on that.
 * Without an X11 connection or a native window, the functions do nothing.
 */
#include "platform/WindowCarrier.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvex::carrier {

namespace {

xcb_connection_t* connection()
{
    // Without an application object, or on another platform plugin such as Wayland, there is no
    // connection, and the callers take null as the sign to do nothing.
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The X window of `window` and the connection, or none.
struct Native {
    xcb_connection_t* c = nullptr;
    xcb_window_t id = 0;
    xcb_window_t root = 0;
    explicit operator bool() const { return c && id; }
};

// The handle() test has to come before winId(), which would create the native window if there were
// none yet. The root is that of the first screen.
Native native(QWindow* window)
{
    Native n;
    n.c = connection();
    if (!n.c || !window || !window->handle())
        return {};
    n.id = xcb_window_t(window->winId());
    n.root = xcb_setup_roots_iterator(xcb_get_setup(n.c)).data->root;
    return n;
}

// XCB allocates replies with malloc and leaves them to the caller, so they are released with free,
// not delete.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The server looks at this flag when a map or configure request arrives: with it set, the request
// is carried out directly instead of being redirected to the window manager. So it must be sent
// before the request it is meant for.
void setOverrideRedirect(const Native& n, bool on)
{
    const uint32_t value = on ? 1 : 0;
    xcb_change_window_attributes(n.c, n.id, XCB_CW_OVERRIDE_REDIRECT, &value);
}

// Where the window stands on the screen, in device pixels.
QPoint rootPlace(const Native& n)
{
    // Translating the window's own origin gives the place of its contents even while it sits
    // inside a window manager's frame. Without a reply the result is (0, 0).
    Reply<xcb_translate_coordinates_reply_t> r(
        xcb_translate_coordinates_reply(n.c, xcb_translate_coordinates(n.c, n.id, n.root, 0, 0),
                                        nullptr),
        &std::free);
    return r ? QPoint(r->dst_x, r->dst_y) : QPoint();
}

// The window manager has let go of the withdrawn window: it is a child of the root window
// again and its WM_STATE is gone or Withdrawn.
bool released(const Native& n, xcb_atom_t wmState)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(n.c, xcb_query_tree(n.c, n.id), nullptr),
                                       &std::free);
    if (!tree || tree->parent != n.root)
        return !tree;  // gone: nothing to wait for
    Reply<xcb_get_property_reply_t> state(
        xcb_get_property_reply(n.c, xcb_get_property(n.c, 0, n.id, wmState, wmState, 0, 1), nullptr),
        &std::free);
    // A missing property comes back with format 0, which counts as released. Otherwise the first
    // value decides: 0 is Withdrawn, while 1 (Normal) or 3 (Iconic) means waiting on.
    if (!state || state->format != 32 || xcb_get_property_value_length(state.get()) < 4)
        return true;
    return *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) == 0;
}

}  // namespace

bool slidesUnmanaged()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // All three requests go out before the first reply is awaited, so they cost one round trip
    // rather than three.
    const auto check = xcb_intern_atom(c, 0, 24, "_NET_SUPPORTING_WM_CHECK");
    const auto name = xcb_intern_atom(c, 0, 12, "_NET_WM_NAME");
    const auto utf8 = xcb_intern_atom(c, 0, 11, "UTF8_STRING");
    Reply<xcb_intern_atom_reply_t> checkAtom(xcb_intern_atom_reply(c, check, nullptr), &std::free);
    Reply<xcb_intern_atom_reply_t> nameAtom(xcb_intern_atom_reply(c, name, nullptr), &std::free);
    Reply<xcb_intern_atom_reply_t> utf8Atom(xcb_intern_atom_reply(c, utf8, nullptr), &std::free);
    if (!checkAtom || !nameAtom || !utf8Atom)
        return false;
    Reply<xcb_get_property_reply_t> wm(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, checkAtom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    if (!wm || wm->format != 32 || xcb_get_property_value_length(wm.get()) < 4)
        return false;  // no window manager: every place stands
    // The root's property names a helper window of the window manager, and that window carries the
    // name.
    const auto wmWindow = *static_cast<const xcb_window_t*>(xcb_get_property_value(wm.get()));
    Reply<xcb_get_property_reply_t> wmName(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, wmWindow, nameAtom->atom, utf8Atom->atom, 0, 64), nullptr),
        &std::free);
    // Stays empty when the window manager gives no UTF-8 name; an unknown name counts as one that
    // allows unmanaged sliding.
    const QByteArray named =
        wmName ? QByteArray(static_cast<const char*>(xcb_get_property_value(wmName.get())),
                            xcb_get_property_value_length(wmName.get()))
               : QByteArray();
    // Openbox lets a managed window stand off the screen; fluxbox lets it go off the screen,
    // and would move a window handed to it at its rest place through places of its own first.
    // KWin, on a busy machine, keeps no window active after the hand-over, and then activates
    // the window neither at a click nor at a request: there the window slides managed.
    return named != "Openbox" && named != "Fluxbox" && named != "KWin";
}

// Only sets the flag: it neither maps the window nor flushes, so it must be called before the
// window is mapped.
void mapUnmanaged(QWindow* window)
{
    if (const Native n = native(window))
        setOverrideRedirect(n, true);
}

void takeFocus(QWindow* window)
{
    if (const Native n = native(window)) {
        // The window manager gives no focus to a window it does not manage, so it is set here
        // directly. The server refuses it for a window that is not viewable, so the window has to
        // be mapped first.
        xcb_set_input_focus(n.c, XCB_INPUT_FOCUS_PARENT, n.id, XCB_CURRENT_TIME);
        xcb_flush(n.c);
    }
}

void unmap(QWindow* window)
{
    if (const Native n = native(window)) {
        xcb_unmap_window(n.c, n.id);
        xcb_flush(n.c);
    }
}

// The picture becomes the background pixmap of an override-redirect window, so the server paints
// it by itself and no expose event needs handling. A nonzero pixmap_ marks the cover as shown; id_
// is created once and kept for later calls.
void Cover::show(QWindow* window, const QImage& picture)
{
    hide();
    const Native n = native(window);
    if (!n)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(n.c)).data;
    const QPoint at = rootPlace(n);
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(n.c, xcb_get_geometry(n.c, n.id), nullptr), &std::free);
    if (!geometry)
        return;
    const uint16_t w = geometry->width, h = geometry->height;
    // The pixels go as they are where the screen takes 32-bit pixels of 24 bits' depth in this
    // byte order; on other screens the cover copies what the window shows.
    bool asImage = screen->root_depth == 24 && picture.width() == w && picture.height() == h &&
                   xcb_get_setup(n.c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (asImage) {
        // Depth 24 alone does not settle the layout: the rows match only if the server stores such
        // pixels in 32 bits each.
        asImage = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(n.c)); f.rem;
             xcb_format_next(&f))
            if (f.data->depth == 24)
                asImage = f.data->bits_per_pixel == 32;
    }
    pixmap_ = xcb_generate_id(n.c);
    xcb_create_pixmap(n.c, screen->root_depth, pixmap_, n.root, w, h);
    const xcb_gcontext_t gc = xcb_generate_id(n.c);
    xcb_create_gc(n.c, gc, pixmap_, 0, nullptr);
    if (asImage) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        // In bands that each fit into one request.
        const uint32_t room = std::max<uint32_t>(xcb_get_maximum_request_length(n.c) * 4, 65536) - 64;
        // With a limit of 65535 four-byte units, room is 262140 - 64 = 262076 bytes; a picture 800
        // pixels wide has rows of 3200 bytes, so a band holds 81 rows. The 64 bytes leave space
        // for the request's header.
        const int rows = std::max(1, int(room / uint32_t(rgb.bytesPerLine())));
        for (int y = 0; y < h; y += rows) {
            const int band = std::min(rows, h - y);
            xcb_put_image(n.c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc, w, uint16_t(band), 0,
                          int16_t(y), 0, 24, uint32_t(band * rgb.bytesPerLine()),
                          rgb.constScanLine(y));
        }
    } else {
        xcb_copy_area(n.c, n.id, pixmap_, gc, 0, 0, 0, 0, w, h);
    }
    xcb_free_gc(n.c, gc);
    if (!id_) {
        id_ = xcb_generate_id(n.c);
        const uint32_t values[] = {1};
        xcb_create_window(n.c, screen->root_depth, id_, n.root, 0, 0, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT, values);
    }
    // The values must stand in the order of the mask bits. A negative coordinate survives the
    // cast, since the server reads the low 16 bits as signed: -300 becomes 0xFFFFFED4 and is read
    // as -300.
    const uint32_t place[] = {uint32_t(at.x()), uint32_t(at.y()), w, h, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(n.c, id_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         place);
    xcb_change_window_attributes(n.c, id_, XCB_CW_BACK_PIXMAP, &pixmap_);
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(n.c, &xcb_shape_id);
    if (shape && shape->present) {
        // The cover takes over the window's outline, so shaped corners stay uncovered. The empty
        // rectangle list then leaves it no input region, and clicks go through to what lies
        // beneath.
        xcb_shape_combine(n.c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING, id_,
                          0, 0, n.id);
        xcb_shape_rectangles(n.c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             id_, 0, 0, 0, nullptr);
    }
    xcb_map_window(n.c, id_);
    xcb_flush(n.c);
}

void Cover::hide()
{
    xcb_connection_t* c = connection();
    if (!c || !pixmap_)
        return;
    xcb_unmap_window(c, id_);
    // Freeing a pixmap only drops its id while a window still uses it as background, so the kept
    // window has to let go of it too.
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, id_, XCB_CW_BACK_PIXMAP, &none);
    xcb_free_pixmap(c, pixmap_);
    pixmap_ = 0;
    xcb_flush(c);
}

Cover::~Cover()
{
    // Releases the pixmap first; the window itself outlives hide() and is destroyed only here.
    hide();
    if (xcb_connection_t* c = connection(); c && id_) {
        xcb_destroy_window(c, id_);
        xcb_flush(c);
    }
}

void Cover::raise()
{
    if (xcb_connection_t* c = connection(); c && pixmap_) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, id_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(c);
    }
}

// The window is unmapped first because mapping a mapped window does nothing. With the override
// flag cleared, the new map request goes to the window manager, which then takes the window on.
void handOver(QWindow* window, bool minimised)
{
    const Native n = native(window);
    if (!n)
        return;
    xcb_unmap_window(n.c, n.id);
    if (minimised) {
        // ICCCM's WM_HINTS: flags, input, initial_state, ...; StateHint set, IconicState.
        Reply<xcb_get_property_reply_t> hints(
            xcb_get_property_reply(n.c,
                                   xcb_get_property(n.c, 0, n.id, XCB_ATOM_WM_HINTS,
                                                    XCB_ATOM_WM_HINTS, 0, 9),
                                   nullptr),
            &std::free);
        uint32_t fields[9] = {};
        if (hints && hints->format == 32)
            std::memcpy(fields, xcb_get_property_value(hints.get()),
                        std::min<size_t>(sizeof fields,
                                         size_t(xcb_get_property_value_length(hints.get()))));
        // The other hints are kept: flags of 1 (input hint only) become 3.
        fields[0] |= 1u << 1;
        fields[2] = 3;
        xcb_change_property(n.c, XCB_PROP_MODE_REPLACE, n.id, XCB_ATOM_WM_HINTS,
                            XCB_ATOM_WM_HINTS, 32, 9, fields);
    }
    setOverrideRedirect(n, false);
    xcb_map_window(n.c, n.id);
    xcb_flush(n.c);
}

// The place is read before unmapping, while the window still stands where the user sees it. The
// UnmapNotify sent to the root is ICCCM's way of asking for withdrawal; it reaches the window
// manager even if the window was already unmapped, as a minimised one is.
QPoint withdraw(QWindow* window)
{
    const Native n = native(window);
    if (!n)
        return {};
    const QPoint at = rootPlace(n);
    xcb_unmap_window(n.c, n.id);
    xcb_unmap_notify_event_t event{};
    event.response_type = XCB_UNMAP_NOTIFY;
    event.event = n.root;
    event.window = n.id;
    xcb_send_event(n.c, 0, n.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(n.c);
    return at;
}

void mapUnmanagedAt(QWindow* window, QPoint place, int ms)
{
    const Native n = native(window);
    if (!n)
        return;
    const xcb_atom_t wmState = atom(n.c, "WM_STATE");
    QElapsedTimer waited;
    waited.start();
    // Each pass asks the server anew. After `ms` milliseconds the window is mapped even if it has
    // not been released, so the calling thread is not held up indefinitely.
    while (!released(n, wmState) && waited.elapsed() < ms)
        QThread::msleep(1);
    // Set before the move and the map, or a window manager would get both requests and could
    // choose another place.
    setOverrideRedirect(n, true);
    const uint32_t xy[] = {uint32_t(place.x()), uint32_t(place.y())};
    xcb_configure_window(n.c, n.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy);
    xcb_map_window(n.c, n.id);
    xcb_flush(n.c);
}

}  // namespace quorvex::carrier
