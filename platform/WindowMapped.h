#pragma once

#include <functional>

class QObject;
class QWindow;

namespace quorvex::mapped {

// Calls `then` once the X server has mapped the native top-level `window`: under a window
// manager, once the window manager has put the window on the screen, which may be a while
// after the program showed it. Call it before the window is shown. `then` runs from the event
// loop, at most once, and not after `context` is gone. Elsewhere than on X11 it runs at once.
void whenMapped(QWindow* window, QObject* context, std::function<void()> then);

}  // namespace quorvex::mapped
