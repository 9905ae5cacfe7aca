#pragma once

#include <QImage>
#include <QRgb>

#include <ostream>
#include <vector>

#include "platform/Resources.h"

// Every picture of the program with what the windows rely on: size, pixel format, how it is
// drawn and over what.
namespace catalogue {

enum class Drawn { Opaque, AutoKey, WhiteKey, Pattern };
enum class Over { Board, Sand, Maroon, Any };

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
    Over over;
};

// For test names and messages.
inline void PrintTo(const Picture& p, std::ostream* os) {
    *os << (p.form ? p.form : "bitmap") << ' ' << p.name;
}

inline const std::vector<Picture>& pictures() {
    constexpr QRgb blue = 0xff0000ff, yellow = 0xffffff00, green = 0xff00ff00, white = 0xffffffff,
                   red = 0xffbd0000, chrome = 0xff663333;
    using D = Drawn;
    using O = Over;
    static const std::vector<Picture> all{
        {nullptr, "gr", 27, 25, 24, 0, D::Opaque, 0, O::Board},
        {nullptr, "kl", 20, 19, 24, 0, D::Opaque, 0, O::Board},
        {nullptr, "sw", 16, 16, 24, 0, D::AutoKey, blue, O::Board},
        {nullptr, "ws", 16, 16, 24, 0, D::AutoKey, blue, O::Board},
        {nullptr, "ra", 237, 49, 24, 0, D::AutoKey, red, O::Board},
        {nullptr, "hig", 100, 100, 8, 34, D::Pattern, 0, O::Any},
        {nullptr, "hign", 100, 100, 24, 0, D::Pattern, 0, O::Any},
        {nullptr, "oben", 23, 23, 24, 0, D::AutoKey, yellow, O::Sand},
        {nullptr, "unten", 23, 23, 24, 0, D::AutoKey, yellow, O::Sand},
        {nullptr, "an", 25, 25, 24, 0, D::AutoKey, white, O::Maroon},
        {nullptr, "aus", 25, 25, 24, 0, D::AutoKey, white, O::Maroon},
        {"Form1", "smil", 41, 41, 24, 0, D::AutoKey, blue, O::Board},
        {"Form1", "no", 41, 41, 24, 0, D::AutoKey, blue, O::Board},
        {"Form1", "frage", 41, 41, 24, 0, D::AutoKey, blue, O::Board},
        {"Form1", "r8", 23, 23, 24, 0, D::AutoKey, yellow, O::Sand},
        {"Form1", "r6", 23, 23, 24, 0, D::AutoKey, yellow, O::Sand},
        {"Form1", "rd", 23, 23, 24, 0, D::AutoKey, yellow, O::Sand},
        {"Form1", "r4", 23, 23, 24, 0, D::AutoKey, yellow, O::Sand},
        {"Form1", "r12", 23, 23, 24, 0, D::AutoKey, yellow, O::Sand},
        {"Form1", "leucht1", 41, 36, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "leucht2", 41, 36, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "leucht3", 41, 36, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "leucht4", 41, 36, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "herz", 139, 119, 24, 0, D::AutoKey, 0xffd49e52, O::Sand},
        {"Form1", "kopf", 85, 123, 24, 0, D::AutoKey, 0xffff6600, O::Sand},
        {"Form1", "pfeil", 13, 26, 24, 0, D::AutoKey, yellow, O::Sand},
        {"Form1", "pfeil2", 13, 26, 24, 0, D::AutoKey, yellow, O::Sand},
        {"Form1", "Image1", 428, 275, 24, 0, D::Opaque, 0, O::Sand},
        {"Form1", "deckel", 237, 53, 24, 0, D::AutoKey, white, O::Board},
        {"Form1", "rot", 22, 22, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "aqua", 22, 22, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "blau", 22, 22, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "gelb", 22, 22, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "gruen", 22, 22, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "lila", 22, 22, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "grau", 22, 22, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "braun", 22, 22, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "schluss", 237, 49, 24, 0, D::AutoKey, red, O::Board},
        {"Form1", "schlussf", 237, 49, 24, 0, D::AutoKey, green, O::Board},
        {"Form1", "sm", 32, 32, 24, 0, D::WhiteKey, white, O::Maroon},
        {"Form1", "laut", 25, 25, 24, 0, D::AutoKey, white, O::Maroon},
        {"Form1", "min", 25, 25, 24, 0, D::AutoKey, chrome, O::Maroon},
        {"Form1", "aus", 25, 25, 24, 0, D::AutoKey, chrome, O::Maroon},
        {"Form2", "Image1", 395, 154, 24, 0, D::Opaque, 0, O::Any},
    };
    return all;
}

inline QImage load(const Picture& p) {
    return p.form
               ? quorvex::res::formPicture(QString::fromLatin1(p.form), QString::fromLatin1(p.name))
               : quorvex::res::bitmap(QString::fromLatin1(p.name));
}

// The picture as its control shows it: key colour left out where it has one.
inline QImage shown(const Picture& p) {
    const QImage img = load(p);
    return p.drawn == Drawn::AutoKey || p.drawn == Drawn::WhiteKey
               ? quorvex::res::keyed(img, p.key)
               : img.convertToFormat(QImage::Format_ARGB32);
}

// Resource path of the raw file.
inline QString filePath(const Picture& p) {
    return p.form ? QStringLiteral(":/pictures/%1/%2.bmp")
                        .arg(QString::fromLatin1(p.form).toLower(),
                             QString::fromLatin1(p.name).toLower())
                  : QStringLiteral(":/bitmaps/%1.bmp").arg(QString::fromLatin1(p.name));
}

}  // namespace catalogue
