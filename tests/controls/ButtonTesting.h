#pragma once

#include <QApplication>
#include <QImage>
#include <QRgb>
#include <QWidget>
#include <memory>

#include "controls/XButton.h"

namespace button_testing {

// The application of the test program, with Liberation Sans and Liberation Sans Narrow
// registered (the faces the program shows as Arial and Arial Narrow).
QApplication& app();

// The abort dialog's "&Ja": xbtnBrown, 64 x 25, Liberation Sans Narrow 16 px in maroon, with
// the settings every button of the program is stored with.
TXButtonProps jaProps();
QFont narrow16();

// A shown, active window holding buttons; the window is deleted with the Screen.
struct Screen {
    Screen();
    ~Screen();
    TXButton* add(const TXButtonProps& props);
    // Shows the window and waits until it is exposed and active.
    void show();
    std::unique_ptr<QWidget> window;
};

// The button as it paints itself now.
QImage look(TXButton* b);

QRgb rgb(const TXArray& c);

// The bounding box of the caption's ink: pixels of the interior whose green component lies
// below `below` (the gradients of the tested buttons never do).
QRect inkBox(const QImage& img, int below = 150);

}  // namespace button_testing
