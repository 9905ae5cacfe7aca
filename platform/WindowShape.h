#pragma once

#include <QRegion>
#include <QSize>

class QWidget;
class QWindow;

namespace quorvex::shape {

// The pixels of a `size` rectangle with round corners, corner ellipses `diameter` wide and
// high, filled without antialiasing.
QRegion roundedRect(QSize size, qreal diameter);

// Gives the native top-level `window` the shape of a rectangle with round corners (corner ellipses
// `d` of its own pixels wide and high) at the screen's own density: the corners are round in
// device pixels, not a region of the window's pixels enlarged. Qt scales a window mask by the
// device pixel ratio, rectangle by rectangle, so above a ratio of 1 its corners would step in
// blocks. Only on X11 and at a ratio other than 1; elsewhere Qt's mask stands. Call it once the
// window is shown.
void roundCorners(QWindow* window, int d);

// Whether the windows show on a Wayland compositor natively (not through XWayland): the
// compositor places them, keeps no X shape and shows a window's transparent pixels as such.
bool nativeWayland();

// On a native Wayland compositor: gives the top-level `window` (not yet created) an alpha
// channel and keeps its pixels outside a rectangle with round corners (corner ellipses `d` of
// its own pixels wide and high, the pixels of roundedRect) transparent, whatever its children
// paint there; the window's mask, which there only limits its input, stands as it is.
// Elsewhere it does nothing.
void clearCornersOnWayland(QWidget* window, int d);

}  // namespace quorvex::shape
