#pragma once

#include <QByteArray>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QStringView>

// The program's embedded resources. Every lookup ignores case ("beg", "Beg", "BEG").
// A missing resource gives an empty value, never an error.
namespace quorvex::res {

// Every picture also exists at twice the density ("gr@2x"). `ratio` is the device pixels per
// pixel of the screen a picture is meant for: above 1 the twice-as-dense variant is given, with
// device pixel ratio 2 (so it measures its 1x size in device-independent pixels), else the 1x
// picture.

// A named bitmap: "gr", "kl", "sw", "ws", "ra", "hig", "hign", "oben", "unten", "an", "aus".
QImage bitmap(QStringView name, qreal ratio = 1);

// A picture of a window's design, by window and component: ("Form1", "smil"),
// ("Form1", "rot"), ("Form2", "Image1"), ...
QImage formPicture(QStringView form, QStringView component, qreal ratio = 1);
// The size of formPicture(form, component), known without reading the picture.
QSize formPictureSize(QStringView form, QStringView component);

// A stored file whole, by its name below the data folder ("bitmaps/gr.bmp"); empty for a name
// not stored. Read from the executable's file (only what is read is in the process's memory).
QByteArray file(QStringView name);

// A sound: the whole RIFF WAVE file.
QByteArray wave(QStringView name);

// A cursor with its hotspot: "hand", "kurs". Above ratio 1 it is made from the 2x cursor at
// that ratio, its hotspot scaled with it; at or below 1 it is the 1x cursor.
QCursor cursor(QStringView name, qreal ratio = 1);

// The program icon "MAINICON" with all its images.
QIcon mainIcon();
// Its images, decoded once, as ARGB32. Safe to call from any thread, so that the decoding (a
// few milliseconds) can be done ahead, on a thread of its own; mainIcon() waits for it then.
const QList<QImage>& mainIconImages();
// The images of an icon or cursor file, as the toolkit's icon reader makes them. Empty for a
// damaged file, and for one holding a kind of image the program's own files do not use.
QList<QImage> iconImages(QByteArrayView file);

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
