#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QVector>

#include <vector>

// File formats the program's resources are stored in, written byte for byte by our own code
// so that a rerun of the generator gives identical files.
namespace resgen {

// Uncompressed BMP, 24 bits per pixel, bottom-up rows. Alpha is ignored.
QByteArray bmp24(const QImage& image);

// Uncompressed BMP, 8 bits per pixel, with exactly the palette of `image` (Indexed8).
QByteArray bmp8(const QImage& image);

// An Indexed8 copy of `image` with at most `colours` palette entries, chosen by median cut
// over the pixels whose alpha is at least 128 (the others map to entry 0).
QImage quantize(const QImage& image, int colours);

// One image of an icon or cursor file: 8-bit with an AND mask, or PNG (32-bit with alpha).
struct IconImage {
    QImage image;  // ARGB32; alpha >= 128 counts as opaque in the 8-bit form
    bool png = false;
};

// PNG, 32-bit with alpha.
QByteArray png(const QImage& image);

// A .ico with `images` in the given order.
QByteArray ico(const std::vector<IconImage>& images);

// A .cur with one 8-bit image and its hotspot.
QByteArray cur(const QImage& image, QPoint hotspot);

// The 8-bit form of an icon image as ARGB32, as a reader of the .ico shows it.
QImage iconAs8Bit(const QImage& image);

// RIFF WAVE, PCM mono 16-bit; `samples` in -1..1, clipped.
QByteArray wav(const std::vector<double>& samples, int rate);

// Writes `data` to `dir`/`relative`, creating folders; false on failure.
bool writeFile(const QString& dir, const QString& relative, const QByteArray& data);

}  // namespace resgen
