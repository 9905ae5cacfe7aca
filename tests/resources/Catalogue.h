#pragma once

#include <QImage>
#include <QRgb>

#include <ostream>
#include <vector>

#include "platform/Resources.h"

// Every picture of the program with what the windows rely on: size, pixel format and how it
// is drawn.
namespace catalogue {

enum class Drawn { Opaque, AutoKey, WhiteKey, Pattern };

inline constexpr QRgb kBoard = 0xffa76b49;
inline constexpr QRgb kMaroon = 0xff800000;
inline constexpr QRgb kWindow = 0xffbb670b;

struct Picture {
    const char* form;  // nullptr for a named bitmap
    const char* name;
    int width, height;
    int depth;    // bits per pixel in the file
    int palette;  // palette entries in the file
    Drawn drawn;
    QRgb key;  // the colour left out (bottom-left pixel, or white for sm); 0 when opaque
};

// For test names and messages.
inline void PrintTo(const Picture& p, std::ostream* os)
{
    *os << (p.form ? p.form : "bitmap") << ' ' << p.name;
}

inline const std::vector<Picture>& pictures()
{
    constexpr QRgb blue = 0xff0000ff, yellow = 0xffffff00, green = 0xff00ff00, white = 0xffffffff,
                   red = 0xffbd0000, chrome = 0xff663333;
    using D = Drawn;
    static const std::vector<Picture> all{
        {nullptr, "gr", 27, 25, 24, 0, D::Opaque, 0},
        {nullptr, "kl", 20, 19, 24, 0, D::Opaque, 0},
        {nullptr, "sw", 16, 16, 24, 0, D::AutoKey, blue},
        {nullptr, "ws", 16, 16, 24, 0, D::AutoKey, blue},
        {nullptr, "ra", 237, 49, 24, 0, D::AutoKey, red},
        {nullptr, "hig", 100, 100, 8, 34, D::Pattern, 0},
        {nullptr, "hign", 100, 100, 24, 0, D::Pattern, 0},
        {nullptr, "oben", 23, 23, 24, 0, D::AutoKey, yellow},
        {nullptr, "unten", 23, 23, 24, 0, D::AutoKey, yellow},
        {nullptr, "an", 25, 25, 24, 0, D::AutoKey, white},
        {nullptr, "aus", 25, 25, 24, 0, D::AutoKey, white},
        {"Form1", "smil", 41, 41, 24, 0, D::AutoKey, blue},
        {"Form1", "no", 41, 41, 24, 0, D::AutoKey, blue},
        {"Form1", "frage", 41, 41, 24, 0, D::AutoKey, blue},
        {"Form1", "r8", 23, 23, 24, 0, D::AutoKey, yellow},
        {"Form1", "r6", 23, 23, 24, 0, D::AutoKey, yellow},
        {"Form1", "rd", 23, 23, 24, 0, D::AutoKey, yellow},
        {"Form1", "r4", 23, 23, 24, 0, D::AutoKey, yellow},
        {"Form1", "r12", 23, 23, 24, 0, D::AutoKey, yellow},
        {"Form1", "leucht1", 41, 36, 24, 0, D::AutoKey, green},
        {"Form1", "leucht2", 41, 36, 24, 0, D::AutoKey, green},
        {"Form1", "leucht3", 41, 36, 24, 0, D::AutoKey, green},
        {"Form1", "leucht4", 41, 36, 24, 0, D::AutoKey, green},
        {"Form1", "herz", 139, 119, 24, 0, D::AutoKey, 0xffd49e52},
        {"Form1", "kopf", 85, 123, 24, 0, D::AutoKey, 0xffff6600},
        {"Form1", "pfeil", 13, 26, 24, 0, D::AutoKey, yellow},
        {"Form1", "pfeil2", 13, 26, 24, 0, D::AutoKey, yellow},
        {"Form1", "Image1", 428, 275, 24, 0, D::Opaque, 0},
        {"Form1", "deckel", 237, 53, 24, 0, D::AutoKey, white},
        {"Form1", "rot", 22, 22, 24, 0, D::AutoKey, green},
        {"Form1", "aqua", 22, 22, 24, 0, D::AutoKey, green},
        {"Form1", "blau", 22, 22, 24, 0, D::AutoKey, green},
        {"Form1", "gelb", 22, 22, 24, 0, D::AutoKey, green},
        {"Form1", "gruen", 22, 22, 24, 0, D::AutoKey, green},
        {"Form1", "lila", 22, 22, 24, 0, D::AutoKey, green},
        {"Form1", "grau", 22, 22, 24, 0, D::AutoKey, green},
        {"Form1", "braun", 22, 22, 24, 0, D::AutoKey, green},
        {"Form1", "schluss", 237, 49, 24, 0, D::AutoKey, red},
        {"Form1", "schlussf", 237, 49, 24, 0, D::AutoKey, green},
        {"Form1", "sm", 32, 32, 24, 0, D::WhiteKey, white},
        {"Form1", "laut", 25, 25, 24, 0, D::AutoKey, white},
        {"Form1", "min", 25, 25, 24, 0, D::AutoKey, chrome},
        {"Form1", "aus", 25, 25, 24, 0, D::AutoKey, chrome},
        {"Form2", "Image1", 395, 154, 24, 0, D::Opaque, 0},
    };
    return all;
}

inline QImage load(const Picture& p)
{
    return p.form
               ? quorvex::res::formPicture(QString::fromLatin1(p.form), QString::fromLatin1(p.name))
               : quorvex::res::bitmap(QString::fromLatin1(p.name));
}

// The picture as its control shows it: key colour left out where it has one.
inline QImage shown(const Picture& p)
{
    const QImage img = load(p);
    return p.drawn == Drawn::AutoKey || p.drawn == Drawn::WhiteKey
               ? quorvex::res::keyed(img, p.key)
               : img.convertToFormat(QImage::Format_ARGB32);
}

// Name of the stored file (for res::file); `variant` "@2x" for the twice-as-dense one.
inline QString filePath(const Picture& p, const char* variant = "")
{
    return p.form ? QStringLiteral("pictures/%1/%2%3.bmp")
                        .arg(QString::fromLatin1(p.form).toLower(),
                             QString::fromLatin1(p.name).toLower(), QLatin1String(variant))
                  : QStringLiteral("bitmaps/%1%2.bmp")
                        .arg(QString::fromLatin1(p.name), QLatin1String(variant));
}

// The picture as a screen with `ratio` device pixels per pixel gets it.
inline QImage load(const Picture& p, qreal ratio)
{
    return p.form ? quorvex::res::formPicture(QString::fromLatin1(p.form),
                                              QString::fromLatin1(p.name), ratio)
                  : quorvex::res::bitmap(QString::fromLatin1(p.name), ratio);
}

}  // namespace catalogue
