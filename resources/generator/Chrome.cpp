// Option marks, the title strip's buttons and emblem, the row arrows and the program icon.

#include <QBuffer>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>

#include "Artwork.h"
#include "Paint.h"

namespace resgen {

namespace {

// A round glossy button of the title strip, 25 x 25, leaving its corners transparent.
QImage titleButton(const QColor& base, const std::function<void(QPainter&)>& symbol)
{
    QImage art = canvas(25, 25);
    QPainter p(&art);
    smooth(p);
    // The ball runs from 0.8 to 24.2 both ways, so its centre is (12.5, 12.5), and the symbols are
    // laid out around that point. The symbol is drawn second, or the ball would cover it.
    glossyBall(p, QRectF(0.8, 0.8, 23.4, 23.4), base, 0.85);
    symbol(p);
    p.end();
    return art;
}

// A closed outline in the button's own pixels: a small box from x 5.5 to 8.5, then a cone that
// widens to y 6..19 at x 13. It is symmetric about y 12.5, the button's middle.
QPainterPath speaker()
{
    QPainterPath s;
    s.moveTo(5.5, 10);
    s.lineTo(8.5, 10);
    s.lineTo(13, 6);
    s.lineTo(13, 19);
    s.lineTo(8.5, 15);
    s.lineTo(5.5, 15);
    s.closeSubpath();
    return s;
}

// The emblem motif at any size: a glossy green ball.
void emblemBall(QPainter& p, const QRectF& r)
{
    // The emblem and the icon both draw their ball here, so a change of colour reaches both.
    glossyBall(p, r, QColor(0x3c, 0xb8, 0x34));
}

}  // namespace

QImage optionMark(bool on)
{
    QImage art = canvas(23, 23);
    QPainter p(&art);
    smooth(p);
    const QRectF r(2, 2, 19, 19);
    // A light grey ring sunk into the surface: darker above, lighter below.
    QLinearGradient ring(r.topLeft(), r.bottomRight());
    ring.setColorAt(0.0, QColor(0x8e, 0x8a, 0x84));
    ring.setColorAt(1.0, QColor(0xf2, 0xf0, 0xec));
    p.setBrush(ring);
    p.drawEllipse(r);
    // The highlight sits up and left of the mark's centre (11.5, 11.5), so the face looks lit from
    // the upper left.
    QRadialGradient face(QPointF(9.5, 9), 10);
    face.setColorAt(0.0, QColor(0xfa, 0xf8, 0xf4));
    face.setColorAt(1.0, QColor(0xcc, 0xc8, 0xc2));
    p.setBrush(face);
    // Two pixels smaller on each side than the ring, which leaves the ring visible as a border.
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    if (on) {
        // The gradient ends 5 from its centre, but the dot's lower right edge is about 7 away; the
        // part beyond is plain black.
        QRadialGradient dot(QPointF(10, 9.5), 5);
        dot.setColorAt(0.0, QColor(0x50, 0x50, 0x50));
        dot.setColorAt(1.0, QColor(0x00, 0x00, 0x00));
        p.setBrush(dot);
        p.drawEllipse(QRectF(7, 7, 9, 9));
    }
    p.end();
    return flatten(art, kYellow, kSand);
}

QImage soundButton(bool on)
{
    const QImage art = titleButton(QColor(0x2a, 0xa0, 0x30), [on](QPainter& p) {
        const QColor ink(0xb8, 0xff, 0xa8);
        p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Off shows the bare outline of the speaker without waves; on fills it and adds two waves.
        p.setBrush(on ? QBrush(ink) : Qt::NoBrush);
        p.drawPath(speaker());
        p.setBrush(Qt::NoBrush);
        if (on) {
            // Angles count in sixteenths of a degree, anticlockwise from three o'clock: from 60
            // degrees below to 60 above. Both arcs are centred on y 12.5, like the speaker.
            p.drawArc(QRectF(12, 8.5, 5, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(12, 5.5, 8, 14), -60 * 16, 120 * 16);
        }
    });
    return flatten(art, kWhite, kMaroon);
}

QImage minimiseButton()
{
    const QImage art = titleButton(QColor(0x5a, 0x40, 0xd8), [](QPainter& p) {
        p.setPen(QPen(QColor(255, 255, 255), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7.5, 13), QPointF(17.5, 13));
    });
    return flatten(art, kChromeKey, kMaroon);
}

QImage closeButtonArt()
{
    return titleButton(QColor(0xe0, 0x18, 0x18), [](QPainter& p) {
        p.setPen(QPen(QColor(255, 255, 255), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 8.5), QPointF(16.5, 16.5));
        p.drawLine(QPointF(8.5, 16.5), QPointF(16.5, 8.5));
    });
}

QImage closeButton()
{
    // Flattens the same art that is offered with alpha, so the two forms cannot drift apart.
    return flatten(closeButtonArt(), kChromeKey, kMaroon);
}

QImage emblem()
{
    QImage art = canvas(32, 32);
    QPainter p(&art);
    emblemBall(p, QRectF(5, 5, 22, 22));
    p.end();
    // The frame is set pixel by pixel after flattening, so its lines keep their exact colours,
    // with no smoothing or blending.
    QImage out = flatten(art, kWhite, kMaroon);
    // The thin square frame: two pixel lines, the outer one in the emblem green.
    for (int i = 0; i < 32; ++i)
        for (int ring = 0; ring < 2; ++ring) {
            const QRgb c = ring == 0 ? 0xff58c44e : 0xff3e9a36;
            const int lo = ring, hi = 31 - ring;
            // The inner line covers 1..30 only. Without this, i = 0 would put the inner colour at
            // (0, 1) and (1, 0), on the outer line.
            if (i < lo || i > hi)
                continue;
            setPixel(out, i, lo, c);
            setPixel(out, i, hi, c);
            setPixel(out, lo, i, c);
            setPixel(out, hi, i, c);
        }
    return out;
}

QImage arrow(bool pointsRight)
{
    QImage art = canvas(13, 26);
    QPainter p(&art);
    smooth(p);
    if (!pointsRight) {
        // The left arrow is the right one mirrored: x becomes 13 - x, so the tip moves from 12 to
        // 1. The translation must come before the scale here, or the triangle would land at
        // negative x, outside the image.
        p.translate(13, 0);
        p.scale(-1, 1);
    }
    QPainterPath t;
    t.moveTo(1.5, 2);
    t.lineTo(12, 13);
    t.lineTo(1.5, 24);
    t.closeSubpath();
    QLinearGradient g(QPointF(0, 2), QPointF(0, 24));
    g.setColorAt(0.0, QColor(0xb0, 0x74, 0x40));
    g.setColorAt(0.5, QColor(0x8a, 0x52, 0x28));
    g.setColorAt(1.0, QColor(0x5a, 0x32, 0x16));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x42, 0x22, 0x0c), 1.1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(t);
    p.end();
    return flatten(art, kYellow, kSand);
}

namespace {

// The icon's motif at `size` units square: a green ball in a thin green square frame on
// nearly opaque white.
void drawIcon(QPainter& p, int size)
{
    // Measures are given on a 32 unit grid and scaled: at size 64 the line is 4 wide and the ball
    // 44. Below size 16 the line stays at 1 instead of thinning further.
    const double s = size / 32.0;
    const double line = std::max(1.0, 2.0 * s);
    p.setPen(QPen(QColor(0x58, 0xc4, 0x4e), line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(255, 255, 255, 235));
    // A pen straddles its path, so the rectangle is inset by half the line: at size 32 it runs
    // from 1 to 31 and the stroke fills 0 to 32.
    p.drawRect(QRectF(line / 2, line / 2, size - line, size - line));
    p.setPen(Qt::NoPen);
    emblemBall(p, QRectF(5 * s, 5 * s, 22 * s, 22 * s));
}

}  // namespace

QImage iconImage(int size)
{
    QImage art = canvas(size, size);
    QPainter p(&art);
    smooth(p);
    drawIcon(p, size);
    p.end();
    return art.convertToFormat(QImage::Format_ARGB32);
}

QByteArray iconSvg(int size)
{
    QBuffer out;
    QSvgGenerator svg;
    // The generator's properties have to be set before the painter begins on it.
    svg.setOutputDevice(&out);
    svg.setSize(QSize(size, size));
    svg.setViewBox(QRect(0, 0, size, size));
    svg.setTitle(QStringLiteral("Quorvex"));
    svg.setDescription(QStringLiteral("The program's icon"));
    QPainter p(&svg);
    smooth(p);
    drawIcon(p, size);
    // The document is complete in the buffer only once painting has ended, so this must come
    // before the data is read.
    p.end();
    return out.data();
}

}  // namespace resgen
