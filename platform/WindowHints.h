#pragma once

class QWindow;

namespace quorvex::hints {

// Tells the window manager that the native top-level `window` can be moved, minimised and
// closed, but neither resized nor maximised (the Motif hints that window managers read for the
// functions they offer), and has no decorations of theirs. Together with a fixed size (minimum =
// maximum, in WM_NORMAL_HINTS), no maximise button, window menu entry or key of the desktop
// makes it larger. Only on X11; call it before the window is mapped.
void declareFixedSize(QWindow* window);

}  // namespace quorvex::hints
