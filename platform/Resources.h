#pragma once

#include <QByteArray>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QRgb>
#include <QStringView>

// The program's embedded resources. Every lookup ignores case ("beg", "Beg", "BEG").
// A missing resource gives an empty value, never an error.
namespace quorvex::res {

// A named bitmap: "gr", "kl", "sw", "ws", "ra", "hig", "hign", "oben", "unten", "an", "aus".
QImage bitmap(QStringView name);

// A picture of a window's design, by window and component: ("Form1", "smil"),
// ("Form1", "rot"), ("Form2", "Image1"), ...
QImage formPicture(QStringView form, QStringView component);

// A sound: the whole RIFF WAVE file.
QByteArray wave(QStringView name);

// A cursor with its hotspot: "hand", "kurs".
QCursor cursor(QStringView name);

// The program icon "MAINICON" with all its images.
QIcon mainIcon();

// The board colour: the top-left pixel of "gr".
QRgb boardColour();

// Registers the embedded fonts (Liberation Sans and Liberation Sans Narrow, regular and bold)
// with the application's font database, so text does not depend on the fonts installed.
// Needs a QGuiApplication; calling it again adds nothing.
void registerFonts();

// The colour a transparent picture leaves out unless told otherwise: its bottom-left pixel.
QRgb autoKey(const QImage& image);

// `image` with every pixel of colour `key` made fully transparent.
QImage keyed(const QImage& image, QRgb key);
// The same with the automatic key.
QImage keyed(const QImage& image);

}  // namespace quorvex::res
