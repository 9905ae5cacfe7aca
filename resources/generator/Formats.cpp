/*
 * Turns images into BMP, PNG, ICO and CUR bytes and sound samples into WAV bytes, and stores such
 * bytes on disk. Apart from PNG data, which Qt's image writer produces, the encoders append header
 * fields and rows to a Writer and return its buffer. Icons and cursors share one path: quantize
 * reduces the picture to a palette, iconDib packs palette, pixels and mask, and ico or cur puts a
 * directory in front. No state is kept between calls, so the encoders can run in any order.
 */
#include "Formats.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <cmath>

namespace resgen {

namespace {

// Appends numbers in little-endian order, as BMP, ICO and RIFF require, whatever the byte order of
// the machine.
class Writer {
public:
    // Only the low byte is kept, so negative values come out in two's complement: u16(-32767)
    // writes 01 80.
    void u8(int v) { data.append(char(v & 0xff)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xffff));
        u16(int(v >> 16));
    }
    void bytes(const QByteArray& b) { data.append(b); }
    // Exactly four characters are read, so `fourcc` must have at least that many; "fmt " needs its
    // trailing space.
    void tag(const char* fourcc) { data.append(fourcc, 4); }
    QByteArray data;
};

// Rows in a DIB are padded to a multiple of four bytes. At 24 bits a width of 41 gives 984 bits,
// rounded up to 31 words or 124 bytes, one more than the 123 bytes of pixels.
int rowBytes(int width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

void infoHeader(Writer& w, int width, int height, int bits, int paletteSize, int imageBytes)
{
    w.u32(40);
    w.u32(quint32(width));
    // A positive height tells readers that the rows run from bottom to top, which is why the pixel
    // and mask loops count y downward.
    w.u32(quint32(height));
    w.u16(1);
    w.u16(bits);
    w.u32(0);  // BI_RGB
    w.u32(quint32(imageBytes));
    w.u32(3780);  // 96 dpi
    w.u32(3780);
    w.u32(quint32(paletteSize));
    w.u32(0);
}

QByteArray pixels24(const QImage& image)
{
    // The conversion guarantees 32-bit pixels, which the cast of each scan line to QRgb depends
    // on.
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    Writer w;
    const int pad = rowBytes(src.width(), 24) - src.width() * 3;
    for (int y = src.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // BMP stores blue first.
            w.u8(qBlue(line[x]));
            w.u8(qGreen(line[x]));
            w.u8(qRed(line[x]));
        }
        for (int i = 0; i < pad; ++i)
            w.u8(0);
    }
    return w.data;
}

// Expects one byte per pixel, as in Indexed8; any other format would be read wrongly.
QByteArray pixels8(const QImage& indexed)
{
    Writer w;
    const int pad = rowBytes(indexed.width(), 8) - indexed.width();
    for (int y = indexed.height() - 1; y >= 0; --y) {
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x)
            w.u8(line[x]);
        for (int i = 0; i < pad; ++i)
            w.u8(0);
    }
    return w.data;
}

QByteArray palette(const QImage& indexed, int entries)
{
    Writer w;
    for (int i = 0; i < entries; ++i) {
        // Entries past the image's own table are written as black, so the palette always has the
        // length announced in the header.
        const QRgb c = i < indexed.colorCount() ? indexed.color(i) : 0;
        w.u8(qBlue(c));
        w.u8(qGreen(c));
        w.u8(qRed(c));
        w.u8(0);
    }
    return w.data;
}

// Rows of the 1-bit AND mask: 1 where the pixel is transparent.
QByteArray andMask(const QImage& argb)
{
    Writer w;
    const int stride = rowBytes(argb.width(), 1);
    for (int y = argb.height() - 1; y >= 0; --y) {
        QByteArray row(stride, 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        w.bytes(row);
    }
    return w.data;
}

// The DIB of an icon or cursor image: header with doubled height, 256-entry palette, pixels,
// AND mask.
QByteArray iconDib(const QImage& argb)
{
    const QImage indexed = quantize(argb, 256);
    const QByteArray px = pixels8(indexed);
    // The mask comes from the original, since in the indexed copy transparent pixels have become
    // entry 0 and can't be told from real uses of it.
    const QByteArray mask = andMask(argb);
    Writer w;
    // A 32 x 32 image has 1024 bytes of pixels and 128 of mask; with the header and 1024 bytes of
    // palette the DIB takes 2216.
    infoHeader(w, argb.width(), argb.height() * 2, 8, 256, int(px.size() + mask.size()));
    w.bytes(palette(indexed, 256));
    w.bytes(px);
    w.bytes(mask);
    return w.data;
}

// A group of distinct colours that will share one palette entry.
struct Box {
    std::vector<QRgb> colours;
};

int channel(QRgb c, int ch)
{
    return ch == 0 ? qRed(c) : ch == 1 ? qGreen(c) : qBlue(c);
}

// The channel with the widest range in `box` and that range.
std::pair<int, int> widest(const Box& box)
{
    // Starting at -1 lets red win even when its range is 0. On a tie the earlier channel stays, so
    // the choice is repeatable.
    int best = 0, range = -1;
    for (int ch = 0; ch < 3; ++ch) {
        int lo = 255, hi = 0;
        for (QRgb c : box.colours) {
            lo = std::min(lo, channel(c, ch));
            hi = std::max(hi, channel(c, ch));
        }
        if (hi - lo > range) {
            range = hi - lo;
            best = ch;
        }
    }
    return {best, range};
}

// Each distinct colour counts once, however many pixels have it. The box must not be empty,
// because the sums are divided by its size.
QRgb average(const Box& box)
{
    double r = 0, g = 0, b = 0;
    for (QRgb c : box.colours) {
        r += qRed(c);
        g += qGreen(c);
        b += qBlue(c);
    }
    const double n = double(box.colours.size());
    return qRgb(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n)));
}

}  // namespace

QByteArray png(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.setCompression(100);  // 0..100, the smallest file
    writer.write(image.convertToFormat(QImage::Format_ARGB32));
    return out;
}

QByteArray bmp24(const QImage& image)
{
    const QByteArray px = pixels24(image);
    Writer w;
    w.data.append("BM", 2);
    // File header, info header and padded rows: a 41 x 41 picture takes 14 + 40 + 124 * 41 = 5138
    // bytes.
    w.u32(quint32(14 + 40 + px.size()));
    w.u32(0);
    w.u32(14 + 40);
    infoHeader(w, image.width(), image.height(), 24, 0, int(px.size()));
    w.bytes(px);
    return w.data;
}

QByteArray bmp8(const QImage& image)
{
    const int entries = image.colorCount();
    const QByteArray px = pixels8(image);
    Writer w;
    w.data.append("BM", 2);
    // The pixels start after the palette, at four bytes per entry; 16 entries put them at 118.
    const int offset = 14 + 40 + entries * 4;
    w.u32(quint32(offset + px.size()));
    w.u32(0);
    w.u32(quint32(offset));
    infoHeader(w, image.width(), image.height(), 8, entries, int(px.size()));
    w.bytes(palette(image, entries));
    w.bytes(px);
    return w.data;
}

// Starts with one box of all opaque colours and keeps halving the box with the widest channel
// range, then averages each box into an entry and maps the pixels to the nearest one. `colours`
// must not exceed 256, since an index is stored in one byte.
QImage quantize(const QImage& image, int colours)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<Box> boxes(1);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = src.pixel(x, y);
            if (qAlpha(c) >= 128)
                boxes[0].colours.push_back(c | 0xff000000u);
        }
    // A fully transparent image still gets one entry, black, so that average and the index 0 below
    // have something to work on.
    if (boxes[0].colours.empty())
        boxes[0].colours.push_back(0xff000000u);
    // std::unique removes only neighbouring duplicates, hence the sort. Alpha was forced to 255
    // above, so colours differing only in alpha merge too.
    std::sort(boxes[0].colours.begin(), boxes[0].colours.end());
    boxes[0].colours.erase(std::unique(boxes[0].colours.begin(), boxes[0].colours.end()),
                           boxes[0].colours.end());

    while (int(boxes.size()) < colours) {
        int pick = -1, pickRange = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            if (boxes[i].colours.size() < 2)
                continue;
            const int range = widest(boxes[i]).second;
            if (range > pickRange) {
                pickRange = range;
                pick = i;
            }
        }
        // No box can be split any further, so the image has fewer distinct colours than allowed
        // and each one gets its own entry.
        if (pick < 0)
            break;
        const int ch = widest(boxes[pick]).first;
        auto& cs = boxes[pick].colours;
        // Ties in the channel are settled by the whole value, so the split does not depend on how
        // std::sort treats equals.
        std::sort(cs.begin(), cs.end(), [ch](QRgb a, QRgb b) {
            return channel(a, ch) != channel(b, ch) ? channel(a, ch) < channel(b, ch) : a < b;
        });
        Box upper;
        // The upper half is copied before the lower is cut down: five colours become two and
        // three, and neither half is empty.
        upper.colours.assign(cs.begin() + long(cs.size() / 2), cs.end());
        cs.resize(cs.size() / 2);
        // push_back may move the boxes, so `cs` must not be used after this.
        boxes.push_back(std::move(upper));
    }

    QVector<QRgb> table;
    for (const Box& b : boxes)
        table.push_back(average(b));
    QImage out(src.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < src.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = src.pixel(x, y);
            int best = 0;
            long bestDist = -1;
            // The nearest entry may come from another box than the pixel's own colour did. On
            // equal distance the lower index wins.
            for (int i = 0; i < table.size(); ++i) {
                const long dr = qRed(c) - qRed(table[i]);
                const long dg = qGreen(c) - qGreen(table[i]);
                const long db = qBlue(c) - qBlue(table[i]);
                const long d = dr * dr + dg * dg + db * db;
                if (bestDist < 0 || d < bestDist) {
                    bestDist = d;
                    best = i;
                }
            }
            line[x] = uchar(qAlpha(c) >= 128 ? best : 0);
        }
    }
    return out;
}

// Uses the same quantize call and alpha limit as iconDib, and the two must stay in step for the
// preview to match the stored icon.
QImage iconAs8Bit(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QImage indexed = quantize(argb, 256);
    QImage out(argb.size(), QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            out.setPixel(x, y,
                         qAlpha(argb.pixel(x, y)) < 128
                             ? 0u
                             : indexed.color(indexed.pixelIndex(x, y)) | 0xff000000u);
    return out;
}

QByteArray ico(const std::vector<IconImage>& images)
{
    // The pictures are encoded first because the directory in front of them needs their sizes and
    // offsets.
    std::vector<QByteArray> blobs;
    for (const IconImage& i : images)
        blobs.push_back(i.png ? png(i.image) : iconDib(i.image));
    Writer w;
    w.u16(0);
    w.u16(1);
    w.u16(int(images.size()));
    // Data begins after the 6-byte header and 16 bytes per directory entry, so at 38 for two
    // images.
    quint32 offset = quint32(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const QImage& img = images[i].image;
        // One byte can't hold 256, and the format uses 0 for it.
        w.u8(img.width() >= 256 ? 0 : img.width());
        w.u8(img.height() >= 256 ? 0 : img.height());
        w.u8(0);  // 256 colours or true colour
        w.u8(0);
        w.u16(1);
        w.u16(images[i].png ? 32 : 8);
        w.u32(quint32(blobs[i].size()));
        w.u32(offset);
        offset += quint32(blobs[i].size());
    }
    for (const QByteArray& b : blobs)
        w.bytes(b);
    return w.data;
}

QByteArray cur(const QImage& image, QPoint hotspot)
{
    const QByteArray dib = iconDib(image);
    Writer w;
    w.u16(0);
    w.u16(2);
    w.u16(1);
    w.u8(image.width());
    w.u8(image.height());
    w.u8(0);
    w.u8(0);
    // A cursor entry holds the hotspot in the two fields where an icon has planes and bit depth.
    w.u16(hotspot.x());
    w.u16(hotspot.y());
    w.u32(quint32(dib.size()));
    // One header and one entry, 6 + 16 bytes, precede the data.
    w.u32(22);
    w.bytes(dib);
    return w.data;
}

QByteArray wav(const std::vector<double>& samples, int rate)
{
    const quint32 dataBytes = quint32(samples.size() * 2);
    Writer w;
    w.tag("RIFF");
    // The RIFF size counts what follows this field: 36 bytes of tags and headers plus the samples.
    w.u32(4 + 8 + 16 + 8 + dataBytes);
    w.tag("WAVE");
    w.tag("fmt ");
    w.u32(16);
    w.u16(1);  // PCM
    w.u16(1);  // mono
    w.u32(quint32(rate));
    // Bytes per second, at two bytes for each mono sample.
    w.u32(quint32(rate * 2));
    w.u16(2);
    w.u16(16);
    w.tag("data");
    w.u32(dataBytes);
    // Clamping comes before scaling, as a larger value would wrap around in 16 bits and be heard
    // as a click. 0.5 becomes 16384 and -1 becomes -32767.
    for (double s : samples)
        w.u16(int(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0)));
    return w.data;
}

bool writeFile(const QString& dir, const QString& relative, const QByteArray& data)
{
    const QString path = dir + QLatin1Char('/') + relative;
    // `relative` may itself contain folders. mkpath also succeeds when they already exist.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    // A short write counts as failure too, though the truncated file then stays on disk.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

}  // namespace resgen
