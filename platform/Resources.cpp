#include "platform/Resources.h"

#include <QFile>
#include <QFontDatabase>
#include <QPixmap>

namespace quorvex::res {

namespace {

// Resources are stored under lower-case names, so a lower-cased lookup ignores case.
QString path(QStringView folder, QStringView name, QStringView suffix)
{
    return QStringLiteral(":/") + folder.toString() + QLatin1Char('/') + name.toString().toLower() +
           suffix.toString();
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

QImage bitmap(QStringView name)
{
    return QImage(path(u"bitmaps", name, u".bmp"));
}

QImage formPicture(QStringView form, QStringView component)
{
    return QImage(
        path(QStringLiteral("pictures/") + form.toString().toLower(), component, u".bmp"));
}

QByteArray wave(QStringView name)
{
    return readAll(path(u"sounds", name, u".wav"));
}

QCursor cursor(QStringView name)
{
    // A cursor file holds its hotspot; QImage reads the picture, the hotspot we take here.
    const QByteArray data = readAll(path(u"cursors", name, u".cur"));
    if (data.size() < 22)
        return QCursor();
    const auto u16 = [&](int at) {
        return int(quint8(data[at])) | (int(quint8(data[at + 1])) << 8);
    };
    const int hotX = u16(10);
    const int hotY = u16(12);
    QImage image = QImage::fromData(data, "CUR");
    if (image.isNull())
        image = QImage::fromData(data, "ICO");
    if (image.isNull())
        return QCursor();
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

QIcon mainIcon()
{
    return QIcon(path(u"icons", u"mainicon", u".ico"));
}

QRgb boardColour()
{
    const QImage gr = bitmap(u"gr");
    return gr.isNull() ? 0 : gr.pixel(0, 0);
}

void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* file : {"liberationsans-regular", "liberationsans-bold",
                             "liberationsansnarrow-regular", "liberationsansnarrow-bold"})
        QFontDatabase::addApplicationFont(path(u"fonts", QString::fromLatin1(file), u".ttf"));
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
