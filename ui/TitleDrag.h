#pragma once

#include <QPoint>

// A drag of the main window by its title strip, in screen pixels: the window follows the
// pointer by exactly the pointer's movement since the press.
struct TitleDrag {
    bool isdown = false;  // a press on the strip is in progress
    int diffw = 0;        // pointer x minus the window's left edge at the press
    int diffs = 0;        // pointer y minus the window's top edge at the press

    // A press with the pointer at `pointer` on the window standing at `window`.
    void festlegen(QPoint pointer, QPoint window)
    {
        diffw = pointer.x() - window.x();
        diffs = pointer.y() - window.y();
        isdown = true;
    }
    // Where the window goes with the pointer at `pointer`.
    QPoint verschieben(QPoint pointer) const { return pointer - QPoint(diffw, diffs); }
    void release() { isdown = false; }
};
