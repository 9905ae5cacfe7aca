#pragma once

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

#include "platform/FactorRange.h"

// The scale factor the program runs at: how many screen pixels each of the window's pixels
// takes. It is chosen once at start, before the application object exists, and handed to Qt's
// own high-DPI scaling, which then applies it to every window, picture, font and event.
namespace quorvex::scale {

// What the desktop tells about the screen the window opens on.
struct Desktop {
    double scale = 1;  // the desktop's own scale: Xft.dpi / 96, or QT_SCREEN_SCALE_FACTORS
    QRect workArea;    // the screen without panels (_NET_WORKAREA), in screen pixels
};

// The rule: a factor the user sets (`chosen`) is taken as it is, fitting or not. Otherwise the
// desktop's scale, lowered in steps of 1/20 while the window (`window`, in its own pixels)
// would not fit wholly into the work area; never below kLowest. Without a known work area the
// desktop's scale stands.
double choose(const Desktop& desktop, std::optional<double> chosen, QSize window);

// Whether `window` at `factor` fits into `area`, measured in screen pixels as Qt sizes it.
bool fits(QSize window, double factor, QSize area);

// The desktop's scale from the X resource string (the "Xft.dpi" line), or nothing.
std::optional<double> xftScale(const QByteArray& resources);
// The factor QT_SCREEN_SCALE_FACTORS gives screen `name` ("name=factor;..." or a plain list,
// whose first entry counts), or nothing.
std::optional<double> screenFactor(const QByteArray& setting, const QString& name);
// A factor as a user writes it: a positive number, or nothing.
std::optional<double> parseFactor(const QByteArray& text);

// Reads the desktop from the X server named by DISPLAY: the primary monitor, its work area
// and the resources. Nothing when no X server answers.
std::optional<Desktop> readX11();

// The factor a user sets for this start: `given` (the command line's --scale, read and
// checked by the caller), else QT_SCALE_FACTOR when it holds a factor userFactorFrom takes.
// Any other QT_SCALE_FACTOR is left out, with a line on stderr that says so: the variable may
// be meant for every Qt program of the session, and the desktop's scale serves instead.
std::optional<double> userFactor(std::optional<double> given);

// Decides the factor (`given` as for userFactor) and sets up Qt's environment for it, before
// the application object is made. At factor 1 Qt's scaling is off and every size is a screen
// pixel.
double applyAtStart(std::optional<double> given, QSize window);

// The factor decided at start (1 when applyAtStart did not run).
double current();

// Reports a change of the desktop's own scale (Xft.dpi) while the program runs. Needs the
// application object on X11; elsewhere it never fires.
class DesktopWatch : public QObject {
    Q_OBJECT
public:
    explicit DesktopWatch(QObject* parent = nullptr);
    ~DesktopWatch() override;

signals:
    void scaleChanged();

private:
    class Filter;
    std::unique_ptr<Filter> filter_;
};

}  // namespace quorvex::scale
