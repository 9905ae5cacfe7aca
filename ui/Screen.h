#pragma once

#include <QCursor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

class QKeyEvent;
class QWidget;

// Program-wide look: the screen's cursor table and the fonts the windows use.
namespace quorvex::screen {

inline constexpr int crHand = 99;      // over everything clickable
inline constexpr int crPointer = 100;  // everywhere else

void registerCursor(int number, const QCursor& cursor);
QCursor cursor(int number);
// Controls name their cursor by number; the shape follows the table.
void useCursor(QWidget* widget, int number);
int cursorNumber(const QWidget* widget);
// Brings every control below `root` up to date with the table.
void refreshCursors(QWidget* root);

// Device pixels per pixel on the screens the windows show on: the program's scale factor.
qreal ratio();

// Where the main window comes to rest on `screen`, whose work area (the screen without its
// panels) is `work`: centred on the screen, and kept off the panels along an axis on which it
// fits between them. A window taller than the work area has its top at the work area's top,
// so that its title strip, by which it is dragged, stays in reach; one wider than the work
// area stays centred.
QPoint restPlace(const QRect& screen, const QRect& work, QSize window);

// A window's ground colour.
void setWindowColour(QWidget* window, const QColor& colour);
// A window the main window owns (the question, the notice) gets no taskbar entry of its own.
// The window manager forgets the request when the window is hidden: call it before each show.
void skipTaskbar(QWidget* window);

// A window region with rounded corners: corner ellipses `d` pixels wide and high.
QRegion roundedRegion(int width, int height, int d);

// Arial is served by Liberation Sans, Arial Narrow by Liberation Sans Narrow; sizes are
// character heights in pixels. Hinting is fixed so text measures the same everywhere.
QFont arial(int pixels, bool bold = false);
QFont arialNarrow(int pixels, bool bold = false);

// A key pressed with Alt, Ctrl or the logo key held: in the windows it commands nothing.
bool heldWithModifier(const QKeyEvent* event);

}  // namespace quorvex::screen
