#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <functional>

// Shared colours and drawing steps of the artwork.
namespace resgen {

// Colours the pictures are shown over or must carry exactly.
inline constexpr QRgb kBoard = 0xffa76b49;     // board colour, top-left pixel of "gr"
inline constexpr QRgb kSand = 0xffe6d3a6;      // average of the parchment surface "hig"
inline constexpr QRgb kMaroon = 0xff800000;    // title strip
inline constexpr QRgb kWindow = 0xffbb670b;    // window colour
inline constexpr QRgb kHoleDark = 0xff2b1a10;  // inside of a hole, what the dots sit on

// Key colours.
inline constexpr QRgb kBlue = 0xff0000ff;
inline constexpr QRgb kYellow = 0xffffff00;
inline constexpr QRgb kGreen = 0xff00ff00;
inline constexpr QRgb kWhite = 0xffffffff;
inline constexpr QRgb kRed = 0xffbd0000;
inline constexpr QRgb kTan = 0xffd49e52;
inline constexpr QRgb kOrange = 0xffff6600;
inline constexpr QRgb kChromeKey = 0xff663333;

// The device pixels per pixel the pictures are made at: 1 for the program's own files, 2 for
// their "@2x" variants. Sizes and coordinates in the drawing code are always the 1x pixels.
int scale();
void setScale(int devicePixels);

// A picture of `width` x `height` pixels at the current scale: scale() times as many device
// pixels each way, with that device pixel ratio, so a QPainter on it draws in 1x pixels.
QImage picture(int width, int height, QImage::Format format);
// Sets the device pixels of the 1x pixel (x, y).
void setPixel(QImage& image, int x, int y, QRgb c);

// A transparent, antialiasing-ready canvas at the current scale.
QImage canvas(int width, int height);
QPainter& smooth(QPainter& p);

// Turns artwork drawn on a transparent canvas into a keyed 24-bit picture: pixels with alpha
// below `minAlpha` become `key`, the others are blended over `ground` (what the picture is shown
// over), so edges carry no fringe. No artwork pixel ends up equal to `key`.
QImage flatten(const QImage& art, QRgb key, QRgb ground, int minAlpha = 56);

// `c` with every pixel of colour `key` nudged off it.
QRgb avoid(QRgb c, QRgb key);

QColor mix(const QColor& a, const QColor& b, double t);
QColor lighter(const QColor& c, double t);  // toward white by t (0..1)
QColor darker(const QColor& c, double t);   // toward black by t (0..1)

// A glossy ball in `r`: shaded body, dark rim, specular highlight at the upper left.
void glossyBall(QPainter& p, const QRectF& r, const QColor& base, double gloss = 1.0);

// A soft shadow ellipse in `r`, darkest in the middle.
void softShadow(QPainter& p, const QRectF& r, double strength);

// Fills a picture pixel by pixel at the current scale; `shade(x, y)` gets a point in 1x pixels
// and returns its colour with alpha. `samples` per axis and device pixel supersample for
// antialiased shapes.
QImage shadePixels(int width, int height, int samples,
                   const std::function<QColor(double, double)>& shade);

// Rounded-rectangle coverage test: is (x, y) inside the rectangle [x0,x1) x [y0,y1) whose
// corners are rounded with radius r.
bool insideRounded(double x, double y, double x0, double y0, double x1, double y1, double r);

}  // namespace resgen
