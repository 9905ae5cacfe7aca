#pragma once

#include <QImage>
#include <QPoint>

class QWindow;

// Slides of a top-level window from and to off the screen where the window manager keeps a
// managed window on the screen. Most window managers move a window they manage back onto
// the screen when it asks for a place off it; an unmanaged (override-redirect) window stands
// wherever it asks. So the window slides unmanaged: it is mapped unmanaged for the slide-in
// and handed to the window manager at its rest place, and taken back from the window manager
// for the slide-out. While it changes hands, a cover (an unmanaged window of its size and
// shape that shows a still picture of it and lets every click through) stands at its place,
// so nothing blinks. All of it is X11 only; elsewhere nothing happens.
namespace quorvex::carrier {

// True where the window manager of this display does not let a managed window stand off the
// screen: on X11 under any window manager but openbox and fluxbox, where the window stays
// managed all the time. Asks the X server; call it before the window is mapped.
bool slidesUnmanaged();

// Makes the native top-level `window`, not mapped yet, an unmanaged one for its next map.
void mapUnmanaged(QWindow* window);

// Gives the keyboard focus to the mapped unmanaged `window` (no window manager does).
void takeFocus(QWindow* window);

// Unmaps the unmanaged `window` (it goes from the screen at once; the window manager keeps
// nothing of it).
void unmap(QWindow* window);

// A cover of a window: an unmanaged window at its place, of its size and bounding shape, that
// shows a still picture of it and lets every click through to what is below. Its X window is
// made once and kept until the object goes (tools that walk the window tree meet no window
// that goes away under them); only its picture is let go when it is hidden.
class Cover {
public:
    Cover() = default;
    ~Cover();
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;
    // Shows `picture` (the window's pixels, device pixels) at once at the place of `window`,
    // above every other window.
    void show(QWindow* window, const QImage& picture);
    // Puts the shown cover above every other window again.
    void raise();
    void hide();
    bool shown() const { return pixmap_ != 0; }

private:
    unsigned id_ = 0;
    unsigned pixmap_ = 0;
};

// Hands the unmanaged `window` to the window manager where it stands: it is unmapped and
// mapped again as a managed window, minimised when `minimised`.
void handOver(QWindow* window, bool minimised);

// Withdraws the managed `window` from the window manager (ICCCM's way: unmapped, with the
// synthetic UnmapNotify). Returns where it stood on the screen, in device pixels.
QPoint withdraw(QWindow* window);

// Once the window manager has let go of the withdrawn `window` (it has waited at most `ms`
// milliseconds for that), maps it unmanaged at `place` (in the screen's device pixels).
void mapUnmanagedAt(QWindow* window, QPoint place, int ms);

}  // namespace quorvex::carrier
