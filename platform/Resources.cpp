#include "platform/Resources.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>
#include <QPixmap>
#include <QResource>
#include <QtEndian>

#include <fontconfig/fontconfig.h>
#include <link.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "resources/EmbeddedFiles.h"
#include "resources/PictureSizes.h"

namespace quorvex::res {

namespace {

// Resources are stored under lower-case names, so a lower-cased lookup ignores case.
QString path(QStringView folder, QStringView name, QStringView suffix)
{
    return folder.toString() + QLatin1Char('/') + name.toString().toLower() + suffix.toString();
}

// Where the executable's loaded segments lie in its file, checked once: the program headers
// in memory are the ones of /proc/self/exe (they are not where the program was started
// through the dynamic loader, whose file that then is).
struct Segment {
    quintptr start = 0;  // in memory
    quintptr end = 0;    // of the part read from the file
    off_t offset = 0;    // in the file
};

std::vector<Segment> findSegments()
{
    struct Found {
        std::vector<Segment> segments;
        std::vector<ElfW(Phdr)> headers;
    } found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* f = static_cast<Found*>(data);
            if (info->dlpi_name && *info->dlpi_name)  // the main program has no name
                return 0;
            f->headers.assign(info->dlpi_phdr, info->dlpi_phdr + info->dlpi_phnum);
            for (const ElfW(Phdr)& h : f->headers)
                if (h.p_type == PT_LOAD)
                    f->segments.push_back({quintptr(info->dlpi_addr + h.p_vaddr),
                                           quintptr(info->dlpi_addr + h.p_vaddr + h.p_filesz),
                                           off_t(h.p_offset)});
            return 1;
        },
        &found);
    if (found.headers.empty())
        return {};
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    ElfW(Ehdr) elf{};
    std::vector<ElfW(Phdr)> onDisk(found.headers.size());
    const auto bytes = qsizetype(onDisk.size() * sizeof(ElfW(Phdr)));
    const bool same = ::pread(fd, &elf, sizeof elf, 0) == qsizetype(sizeof elf) &&
                      elf.e_phnum == found.headers.size() &&
                      ::pread(fd, onDisk.data(), size_t(bytes), off_t(elf.e_phoff)) == bytes &&
                      std::memcmp(onDisk.data(), found.headers.data(), size_t(bytes)) == 0;
    ::close(fd);
    return same ? found.segments : std::vector<Segment>();
}

// The `size` bytes at `data`, which lie in the executable, read from its file: read through
// the mapping, each page touched would bring its neighbours into the process as well (the
// kernel maps up to 64 KiB around a fault from the page cache), which for the resources read
// at start made nearly all of them resident. False where they cannot be read so.
bool readFromFile(const uchar* data, qint64 size, QByteArray& out)
{
    static const std::vector<Segment> segments = findSegments();
    const auto at = quintptr(data);
    for (const Segment& s : segments) {
        if (at < s.start || at + quintptr(size) > s.end)
            continue;
        const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        out.resize(size);
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, out.data() + done, size_t(size - done),
                                      s.offset + off_t(at - s.start) + done);
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
        return done == size;
    }
    return false;
}

// Reads a picture with the decoder of its own format alone. Left to guess, the reader would
// first ask every installed image plugin whether it reads the format, loading each of them.
QImage decode(QIODevice* device, const char* format)
{
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The same for a file in memory.
QImage decode(QByteArrayView data, const char* format)
{
    QBuffer buffer;
    buffer.setData(data.toByteArray());
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, format);
}

// Little-endian numbers of a file's headers. The caller checks that they lie inside the file.
quint32 u16(const uchar* p, qsizetype at)
{
    return quint32(p[at]) | quint32(p[at + 1]) << 8;
}

quint32 u32(const uchar* p, qsizetype at)
{
    return u16(p, at) | u16(p, at + 2) << 16;
}

// A bitmap's information header (BITMAPINFOHEADER and its later forms), as BMP files and the
// bitmaps of icon and cursor files begin: uncompressed, one plane, its palette right after.
struct BitmapInfo {
    quint32 headerSize = 0;
    int width = 0;
    int height = 0;  // negative: top-down
    int bits = 0;
    int colours = 0;  // of the palette; 257 for a count above what 8 bits can name
    int dotsX = 0;
    int dotsY = 0;
    qsizetype stride() const { return (qsizetype(width) * bits + 31) / 32 * 4; }
};

std::optional<BitmapInfo> bitmapInfo(QByteArrayView data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    if (at < 0 || data.size() - at < 40 || u32(p, at) < 40 || u16(p, at + 12) != 1 ||
        u32(p, at + 16) != 0)
        return std::nullopt;
    BitmapInfo info;
    info.headerSize = u32(p, at);
    info.width = int(qint32(u32(p, at + 4)));
    info.height = int(qint32(u32(p, at + 8)));
    info.bits = int(u16(p, at + 14));
    const quint32 used = u32(p, at + 32);
    info.colours = info.bits <= 8 ? (used == 0 ? 1 << info.bits : used > 256 ? 257 : int(used)) : 0;
    info.dotsX = int(qint32(u32(p, at + 24)));
    info.dotsY = int(qint32(u32(p, at + 28)));
    return info;
}

// Reads `count` palette entries (blue, green, red, unused) from `p` into `out`.
void readPalette(const uchar* p, int count, QRgb* out)
{
    for (int i = 0; i < count; ++i)
        out[i] = qRgb(p[i * 4 + 2], p[i * 4 + 1], p[i * 4]);
}

// The stored pictures are uncompressed BMPs of 24 bits, or of 8 bits with a palette, with
// their rows bottom-up, as the resource generator writes them. Those are read here, into the
// image the toolkit's reader makes of them (RGB32, or Indexed8 with the file's palette), in a
// fraction of the reader's time; anything else is left to the reader.
struct BmpHeader {
    BitmapInfo info;
    qsizetype offset = 0;   // of the pixels
    qsizetype palette = 0;  // of the palette
};

std::optional<BmpHeader> bmpHeader(QByteArrayView data)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    if (data.size() < 54 || p[0] != 'B' || p[1] != 'M')
        return std::nullopt;
    const std::optional<BitmapInfo> info = bitmapInfo(data, 14);
    if (!info)
        return std::nullopt;
    BmpHeader h{*info, qsizetype(u32(p, 10)), 14 + qsizetype(u32(p, 14))};
    const BitmapInfo& i = h.info;  // a negative height (top-down) is left to the reader
    if (i.width <= 0 || i.height <= 0 || i.width > 32768 || i.height > 32768 ||
        (i.bits != 24 && i.bits != 8) || i.colours > 256 ||
        h.palette + qsizetype(i.colours) * 4 > h.offset || h.offset > data.size() ||
        i.stride() * i.height > data.size() - h.offset)
        return std::nullopt;
    return h;
}

QImage readBmp(QByteArrayView data)
{
    const std::optional<BmpHeader> h = bmpHeader(data);
    if (!h)
        return QImage();
    const BitmapInfo& info = h->info;
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    QImage image(info.width, info.height,
                 info.bits == 24 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    if (info.bits == 8) {
        QList<QRgb> table(info.colours);
        readPalette(p + h->palette, info.colours, table.data());
        image.setColorTable(table);
    }
    const qsizetype stride = info.stride();
    for (int y = 0; y < info.height; ++y) {
        const uchar* row = p + h->offset + qsizetype(info.height - 1 - y) * stride;
        if (info.bits == 8) {
            std::memcpy(image.scanLine(y), row, size_t(info.width));
            continue;
        }
        // Blue, green and red, read as the low three bytes of a little-endian word, are the
        // colour as QRgb holds it. At a row's last pixel the word would reach past the row (past
        // the file's end for the top row), so that pixel is read by byte.
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int last = info.width - 1;
        for (int x = 0; x < last; ++x, row += 3) {
            quint32 word;
            std::memcpy(&word, row, sizeof word);
            out[x] = 0xff000000u | (qFromLittleEndian(word) & 0xffffffu);
        }
        out[last] = qRgb(row[2], row[1], row[0]);
    }
    image.setDotsPerMeterX(info.dotsX);
    image.setDotsPerMeterY(info.dotsY);
    return image;
}

QImage decodeFile(const QString& name, const char* format)
{
    const QByteArray data = file(name);
    if (qstrcmp(format, "bmp") == 0) {
        if (QImage image = readBmp(data); !image.isNull())
            return image;
    }
    return data.isEmpty() ? QImage() : decode(data, format);
}

// The 1x file, or above ratio 1 the 2x one with its device pixel ratio.
QImage picture(const QString& folder, QStringView name, qreal ratio)
{
    if (ratio <= 1)
        return decodeFile(path(folder, name, u".bmp"), "bmp");
    QImage detailed = decodeFile(path(folder, name, u"@2x.bmp"), "bmp");
    detailed.setDevicePixelRatio(2);
    return detailed;
}

}  // namespace

// The icon and cursor files hold, after their directory, either PNG files or bitmaps of 8 bits
// with a palette, their colours over a mask of one bit a pixel (1: transparent), both
// bottom-up. Those are read here into the images the toolkit's icon reader makes of them (a
// bitmap over its mask as premultiplied ARGB32), sparing the start the reader's plugin;
// a file holding anything else gives no images, and is left to the reader.
QList<QImage> iconImages(QByteArrayView data)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    const qsizetype size = data.size();
    if (size < 6 || u16(p, 0) != 0 || (u16(p, 2) != 1 && u16(p, 2) != 2))
        return {};
    const int count = int(u16(p, 4));
    if (count == 0 || 6 + qsizetype(count) * 16 > size)
        return {};
    QList<QImage> images;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + qsizetype(i) * 16;
        const qsizetype bytes = u32(p, entry + 8);
        const qsizetype at = u32(p, entry + 12);
        if (at > size || bytes > size - at)
            return {};
        const QByteArrayView body = data.sliced(at, bytes);
        if (body.startsWith("\x89PNG\r\n\x1a\n")) {
            QImage png = decode(body, "png");
            if (png.isNull())
                return {};
            images.append(png);
            continue;
        }
        // The bitmap's height counts its colours and its mask.
        const std::optional<BitmapInfo> info = bitmapInfo(body, 0);
        if (!info || info->headerSize != 40 || info->bits != 8 || info->colours > 256)
            return {};
        const int width = info->width;
        const int height = info->height / 2;
        if (width <= 0 || height <= 0 || width > 256 || height > 256)
            return {};
        const qsizetype stride = info->stride();
        const qsizetype maskStride = (qsizetype(width) + 31) / 32 * 4;
        const qsizetype pixels = 40 + qsizetype(info->colours) * 4;
        const qsizetype mask = pixels + stride * height;
        if (mask + maskStride * height > bytes)
            return {};
        const uchar* b = p + at;
        QRgb table[256] = {};
        readPalette(b + 40, info->colours, table);
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        for (int y = 0; y < height; ++y) {
            const uchar* row = b + pixels + qsizetype(height - 1 - y) * stride;
            const uchar* bits = b + mask + qsizetype(height - 1 - y) * maskStride;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const bool clear = bits[x / 8] & (0x80 >> (x % 8));
                out[x] = clear ? 0 : table[row[x]];
            }
        }
        images.append(image);
    }
    return images;
}

QImage bitmap(QStringView name, qreal ratio)
{
    return picture(QStringLiteral("bitmaps"), name, ratio);
}

QImage formPicture(QStringView form, QStringView component, qreal ratio)
{
    return picture(QStringLiteral("pictures/") + form.toString().toLower(), component, ratio);
}

QSize formPictureSize(QStringView form, QStringView component)
{
    // From the table the build writes: reading the header would mean unpacking the picture.
    const QString name =
        form.toString().toLower() + QLatin1Char('/') + component.toString().toLower();
    for (const PictureSize& stored : pictureSizes())
        if (QStringView(stored.name) == name)
            return QSize(stored.width, stored.height);
    return QSize();
}

QByteArray file(QStringView name)
{
    const QByteArray wanted = name.toUtf8();
    const std::span<const EmbeddedFile> files = embeddedFiles();
    const auto found =
        std::lower_bound(files.begin(), files.end(), wanted, [](const EmbeddedFile& f, const QByteArray& n) {
            return std::strcmp(f.name, n.constData()) < 0;
        });
    if (found == files.end() || wanted != found->name)
        return QByteArray();
    const uchar* data = embeddedBytes() + found->offset;
    QByteArray out;
    if (readFromFile(data, found->size, out))
        return out;
    // Read through the mapping where the file cannot be read (no descriptor left).
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(found->size));
}

QByteArray wave(QStringView name)
{
    return file(path(u"sounds", name, u".wav"));
}

QCursor cursor(QStringView name, qreal ratio)
{
    // A cursor file holds its hotspot; QImage reads the picture, the hotspot we take here.
    const bool detailed = ratio > 1;
    const QByteArray data = file(path(u"cursors", name, detailed ? u"@2x.cur" : u".cur"));
    if (data.size() < 22)
        return QCursor();
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const int hotX = int(u16(p, 10));
    const int hotY = int(u16(p, 12));
    const QList<QImage> images = iconImages(data);
    QImage image = images.isEmpty() ? decode(data, "cur") : images.first();
    if (image.isNull())
        image = decode(data, "ico");
    if (image.isNull())
        return QCursor();
    if (!detailed)
        return QCursor(QPixmap::fromImage(image), hotX, hotY);
    // The window system takes the cursor's device pixels and its hotspot in them as they are.
    const qreal scale = ratio / 2;
    const int size = qRound(image.width() * scale);
    QImage sized = size == image.width()
                       ? image
                       : image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    sized.setDevicePixelRatio(ratio);
    return QCursor(QPixmap::fromImage(sized), qRound(hotX * scale), qRound(hotY * scale));
}

const QList<QImage>& mainIconImages()
{
    static const QList<QImage> images = [] {
        const QByteArray data = file(u"icons/mainicon.ico");
        QList<QImage> read = iconImages(data);
        if (read.isEmpty()) {
            QBuffer buffer;
            buffer.setData(data);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "ico");
            reader.setAutoDetectImageFormat(false);
            for (QImage image; reader.read(&image);) {
                read.append(image);
                if (!reader.jumpToNextImage())
                    break;
            }
        }
        // In the format a window's icon property takes (see mainIcon); the 256-pixel image, a
        // PNG, is read so already.
        for (QImage& image : read)
            image.convertTo(QImage::Format_ARGB32);
        return read;
    }();
    return images;
}

QIcon mainIcon()
{
    // The windows share one copy, kept for the whole run, as the last window may give up its
    // copy after the application. Its pixmaps keep the images' pixels as they are, in ARGB32,
    // the format in which the toolkit puts them into a window's icon property. Converted to
    // the premultiplied format pixmaps otherwise take, and back for each window (twice for a
    // dialog), the 256-pixel image alone took about a millisecond each time.
    static const QIcon* const icon = [] {
        auto* sizes = new QIcon;
        for (const QImage& image : mainIconImages())
            sizes->addPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
        return sizes;
    }();
    return *icon;
}

QRgb boardColour()
{
    const QImage gr = bitmap(u"gr");
    return gr.isNull() ? 0 : gr.pixel(0, 0);
}

namespace {

// Every text of the program is set in the fonts it brings. The font library is given a
// configuration of its own that knows these alone: reading the system's configuration and
// listing every installed font took a good part of the start, and their rules would be
// applied to each font the program asks for. The names Arial and the generic sans-serif
// (the toolkit's default, used by the hints) mean Liberation Sans. How the fonts are drawn
// is as a Debian desktop sets it: smoothed, slightly hinted where the text does not say
// otherwise, no sub-pixel colours.
constexpr char kFontConfiguration[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Arial</family><accept><family>Liberation Sans</family></accept></alias>
  <alias binding="same"><family>Arial Narrow</family><accept><family>Liberation Sans Narrow</family></accept></alias>
  <alias><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias><family>Sans Serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
</fontconfig>
)";

// Makes that configuration the font library's own; before the toolkit first asks it for a
// font, so that it never reads the system's.
void useOwnFontConfiguration()
{
    FcConfig* config = FcConfigCreate();
    if (!config)
        return;
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfiguration),
                                       FcTrue) &&
        FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);  // takes a reference of its own
    FcConfigDestroy(config);
}

}  // namespace

void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    useOwnFontConfiguration();
    for (const char* font : {"liberationsans-regular", "liberationsans-bold",
                             "liberationsansnarrow-regular", "liberationsansnarrow-bold"}) {
        const QString name = QStringLiteral(":/") + path(u"fonts", QString::fromLatin1(font), u".ttf");
        // The fonts are stored uncompressed: the font database and the renderer then read
        // them where they lie in the executable, instead of each keeping a copy of its own.
        const QResource stored(name);
        if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression)
            QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                reinterpret_cast<const char*>(stored.data()), qsizetype(stored.size())));
        else
            QFontDatabase::addApplicationFont(name);
    }
}

QRgb autoKey(const QImage& image)
{
    return image.isNull() ? 0 : image.pixel(0, image.height() - 1);
}

QImage keyed(const QImage& image, QRgb key)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb wanted = key | 0xff000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] | 0xff000000u) == wanted)
                line[x] = 0;
    }
    return out;
}

QImage keyed(const QImage& image)
{
    return keyed(image, autoKey(image));
}

}  // namespace quorvex::res
