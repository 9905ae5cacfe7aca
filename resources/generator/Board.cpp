// The board's pieces: holes, dots, row frames, glow rings, the lid and the pegs.

#include <QPainterPath>

#include <array>
#include <cmath>

#include "Artwork.h"
#include "Paint.h"

namespace resgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A round hole sunk into the board: a lip lit from the upper left, an inner wall lit on the
// lower right (the side facing the light), a dark floor.
QImage sunkenHole(int width, int height, double cx, double cy, double radius)
{
    const QColor board = QColor::fromRgb(kBoard);
    const QColor floor = QColor::fromRgb(kHoleDark);
    QImage img = shadePixels(width, height, 4, [&](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        const double d = std::hypot(dx, dy);
        const double facing = d > 0 ? (dx + dy) / (d * std::sqrt(2.0)) : 0;  // -1 upper left
        if (d > radius + 1.2)
            return board;
        if (d > radius)  // the lip: bright toward the light, darker away from it
            return facing < 0 ? lighter(board, -facing * 0.28) : darker(board, facing * 0.22);
        const double wall = radius * 0.74;
        if (d > wall) {
            const double t = (d - wall) / (radius - wall);
            const QColor lit =
                mix(QColor(0x4a, 0x2e, 0x1e), QColor(0x9a, 0x66, 0x46), (facing + 1) / 2);
            return mix(darker(lit, 0.25), lit, t);
        }
        return mix(floor, QColor(0x3d, 0x26, 0x18), d / wall * 0.6 + 0.2 * (facing + 1) / 2);
    });
    QImage out = img.convertToFormat(QImage::Format_RGB32);
    setPixel(out, 0, 0, kBoard);
    return out;
}

QImage dot(const QColor& base, const QColor& rim, bool ring)
{
    QImage art = canvas(16, 16);
    QPainter p(&art);
    smooth(p);
    const QRectF r(1.5, 1.5, 13, 13);
    glossyBall(p, r, base, 0.8);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rim, 1.2));
    p.drawEllipse(r.adjusted(0.6, 0.6, -0.6, -0.6));
    if (ring) {
        // A dark ring inside tells this dot from the solid one without colour.
        p.setPen(QPen(QColor(0x70, 0x50, 0x00, 200), 1.3));
        p.drawEllipse(QRectF(5.2, 5.2, 5.6, 5.6));
    }
    p.end();
    return art;
}

// Coverage of the row frame line: a rounded rectangle 2 pixels wide, 2 pixels in from the
// left and right edges, full height.
bool onFrameLine(double x, double y)
{
    return insideRounded(x, y, 2, 0, 235, 49, 12) && !insideRounded(x, y, 4, 2, 233, 47, 10);
}

// The top and left part of the frame line, split on the diagonals at the corners.
bool upperLeft(double x, double y)
{
    return std::min(x - 2, y) < std::min(235 - x, 49 - y);
}

struct PegStyle {
    QRgb colour;
    int mark;
};

// As shown, lightness rises by about 16 steps from one peg to the next in this order:
// blau, braun, rot, gruen, grau, lila, aqua, gelb; each also carries a mark of its own.
constexpr std::array<PegStyle, 8> kPegs{{
    {0xffc81818, 0},  // rot: dot
    {0xff60e0d8, 1},  // aqua: ring
    {0xff180a78, 2},  // blau: upright bar
    {0xffffdc28, 3},  // gelb: plus
    {0xff26881c, 4},  // gruen: diagonal cross
    {0xffc088c0, 5},  // lila: triangle
    {0xff787878, 6},  // grau: square
    {0xff4a2a12, 7},  // braun: diamond
}};

void pegMark(QPainter& p, int mark, QPointF c, const QColor& ink)
{
    p.save();
    smooth(p);
    const QPen pen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (mark) {
        case 0:
            p.setBrush(ink);
            p.drawEllipse(c, 2.3, 2.3);
            break;
        case 1:
            p.setPen(pen);
            p.drawEllipse(c, 2.7, 2.7);
            break;
        case 2:
            p.setPen(pen);
            p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
            break;
        case 3:
            p.setPen(pen);
            p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
            p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
            break;
        case 4:
            p.setPen(pen);
            p.drawLine(c + QPointF(-2.4, -2.4), c + QPointF(2.4, 2.4));
            p.drawLine(c + QPointF(-2.4, 2.4), c + QPointF(2.4, -2.4));
            break;
        case 5: {
            p.setBrush(ink);
            QPainterPath t;
            t.moveTo(c + QPointF(0, -3));
            t.lineTo(c + QPointF(3.2, 2.4));
            t.lineTo(c + QPointF(-3.2, 2.4));
            t.closeSubpath();
            p.drawPath(t);
            break;
        }
        case 6:
            p.setBrush(ink);
            p.drawRect(QRectF(c.x() - 2.4, c.y() - 2.4, 4.8, 4.8));
            break;
        default: {
            p.setBrush(ink);
            QPainterPath d;
            d.moveTo(c + QPointF(0, -3.2));
            d.lineTo(c + QPointF(3.2, 0));
            d.lineTo(c + QPointF(0, 3.2));
            d.lineTo(c + QPointF(-3.2, 0));
            d.closeSubpath();
            p.drawPath(d);
            break;
        }
    }
    p.restore();
}

// Strand shading of a diagonal basket weave: returns brightness 0..1 and whether a strand
// covers the point.
double weave(double x, double y)
{
    const double period = 9.0;
    const double u = (x + y) / period, v = (x - y + 300) / period;
    const double fu = u - std::floor(u), fv = v - std::floor(v);
    const bool inU = fu > 0.12 && fu < 0.88;
    const bool inV = fv > 0.12 && fv < 0.88;
    const bool uOnTop = (int(std::floor(u)) + int(std::floor(v))) % 2 == 0;
    const auto profile = [](double f) { return std::sin((f - 0.12) / 0.76 * kPi); };
    if (inU && (uOnTop || !inV)) {
        // A strand dips where it goes under its neighbour.
        const double along = fv;
        const double dip = uOnTop ? 1.0 : 0.75 + 0.25 * std::sin(along * kPi);
        return (0.35 + 0.65 * profile(fu)) * dip;
    }
    if (inV) {
        const double dip = !uOnTop ? 1.0 : 0.75 + 0.25 * std::sin(fu * kPi);
        return (0.35 + 0.65 * profile(fv)) * dip * 0.92;
    }
    return 0.0;
}

}  // namespace

QImage hole()
{
    return sunkenHole(27, 25, 13.5, 12.5, 11.0);
}

QImage keyHole()
{
    return sunkenHole(20, 19, 10.0, 9.5, 7.8);
}

QImage dotArt(bool rightPlace)
{
    return rightPlace ? dot(QColor(0x12, 0x7c, 0x20), QColor(0x06, 0x3a, 0x0c), false)
                      : dot(QColor(0xff, 0xee, 0x60), QColor(0xa8, 0x88, 0x00), true);
}

QImage rightPlaceDot()
{
    return flatten(dotArt(true), kBlue, kHoleDark);
}

QImage otherPlaceDot()
{
    return flatten(dotArt(false), kBlue, kHoleDark);
}

QImage rowFrame(Frame kind)
{
    const QRgb key = kind == Frame::Lost ? kGreen : kRed;
    const QColor dark = QColor::fromRgb(kind == Frame::Row   ? 0xff724c39
                                        : kind == Frame::Won ? 0xfffac849
                                                             : 0xfffa6969);
    const QColor light = kind == Frame::Row ? QColor::fromRgb(0xffc4957c) : dark;
    const QImage art = shadePixels(237, 49, 4, [&](double x, double y) {
        if (!onFrameLine(x, y))
            return QColor(0, 0, 0, 0);
        return upperLeft(x, y) ? dark : light;
    });
    return flatten(art, key, kBoard, 100);
}

QImage glowRing()
{
    const QColor board = QColor::fromRgb(kBoard);
    const double cx = 20.5, cy = 18.0, inner = 12.6;
    QImage art = shadePixels(41, 36, 4, [&](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        if (d < inner)
            return QColor(0, 0, 0, 0);
        const double t = d < 14.2 ? 1.0 : std::exp(-std::pow((d - 14.2) / 2.6, 2));
        const QColor glow = mix(QColor(0xff, 0xb0, 0x20), QColor(0xff, 0xf8, 0x90),
                                std::exp(-std::pow((d - 13.6) / 1.4, 2)));
        return mix(board, glow, t);
    });
    QImage out = flatten(art, kGreen, kBoard, 128);
    setPixel(out, 0, 35, kGreen);
    return out;
}

QImage lid()
{
    const int w = 237, h = 53;
    const double r = 10;
    const QColor backing(0x3a, 0x22, 0x14);
    const QColor strandDark(0x6a, 0x40, 0x28), strandLight(0xc8, 0x92, 0x68);
    const QColor rimTop = QColor::fromRgb(0xffccab99);  // (204, 171, 153)
    const QColor rimBottom(0x4e, 0x2e, 0x1c);
    QImage art = shadePixels(w, h, 3, [&](double x, double y) {
        if (!insideRounded(x, y, 0, 0, w, h, r))
            return QColor(0, 0, 0, 0);
        if (!insideRounded(x, y, 1, 1, w - 1, h - 1, r - 1))
            return y < h / 2.0 ? rimTop : rimBottom;
        if (!insideRounded(x, y, 3, 3, w - 3, h - 3, r - 3)) {
            // A bevel: light along the top and left, dark along the bottom and right.
            const bool lit = std::min(x, y) < std::min(w - x, (h - y) * 1.5);
            return lit ? mix(rimTop, strandLight, 0.5) : mix(rimBottom, strandDark, 0.4);
        }
        const double b = weave(x, y);
        if (b <= 0)
            return backing;
        // A soft light from above over the whole lid.
        const double sky = 1.0 - 0.25 * (y / h);
        return mix(strandDark, strandLight, b * sky);
    });
    QImage out = flatten(art, kWhite, kBoard, 100);
    setPixel(out, 50, 0, rimTop.rgb());
    return out;
}

QImage peg(int colour)
{
    const PegStyle style = kPegs[size_t(colour) % kPegs.size()];
    const QColor base = QColor::fromRgb(style.colour);
    QImage art = canvas(22, 22);
    QPainter p(&art);
    softShadow(p, QRectF(2.5, 4.0, 19.5, 18.0), 0.55);
    const QRectF ball(1.0, 1.5, 19.0, 19.0);
    glossyBall(p, ball, base);
    const bool light = qGray(style.colour) > 128;
    const QColor ink = light ? darker(base, 0.6) : lighter(base, 0.6);
    pegMark(p, style.mark, ball.center() + QPointF(0.6, 1.4), ink);
    p.end();
    return flatten(art, kGreen, kBoard);
}

}  // namespace resgen
