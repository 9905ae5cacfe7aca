/*
 * Writes one window property through Qt's own X connection, and returns without effect if the
 * platform, the connection or the atom reply is missing.
 */
#include "platform/WindowHints.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quorvex::hints {

namespace {

// The Motif hints, as window managers read them: flags, functions, decorations, input mode,
// status.
enum : std::uint32_t {
    kHintsFunctions = 1u << 0,
    kHintsDecorations = 1u << 1,
    kFunctionMove = 1u << 2,
    kFunctionMinimise = 1u << 3,
    kFunctionClose = 1u << 5,
};

}  // namespace

void declareFixedSize(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    static const char kName[] = "_MOTIF_WM_HINTS";
    // The 0 has the server create the atom if it does not exist yet; the reply is ours to free.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(kName), kName), nullptr);
    if (!reply)
        return;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    // The flags come to 3 and the functions to 4 + 8 + 32 = 44; decorations are 0 with their flag
    // set, which means none.
    const std::array<std::uint32_t, 5> hints = {
        kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionMinimise | kFunctionClose,
        0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32,
                        hints.size(), hints.data());
    // xcb buffers requests, so without this the property could reach the server late.
    xcb_flush(c);
}

}  // namespace quorvex::hints
