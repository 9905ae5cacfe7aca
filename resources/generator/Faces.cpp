// The faces beside the code row and the large pictures of a win and a loss.

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "Artwork.h"
#include "Paint.h"

namespace resgen {

namespace {

// Dark brown shared by the two drawn expressions, so their eyes and mouths match.
const QColor kInk(0x3a, 0x1c, 0x0a);

// A shaded disc with an outline, the ground of the three faces.
void faceDisc(QPainter& p, const QColor& base, const QColor& rim)
{
    // The shadow goes down first and the disc then covers most of it. Its rectangle ends at 40
    // while the disc ends at 37.5, so the shadow shows only along the right and bottom.
    softShadow(p, QRectF(3, 5, 37, 35), 0.45);
    const QRectF r(1.5, 1.5, 36, 36);
    // The light sits up and to the left of the disc centre (19.5, 19.5). From (14, 12) the
    // farthest rim point is about 9.3 + 18 = 27.3 away, so with radius 28 the darkest stop is just
    // about reached at the lower right.
    QRadialGradient g(QPointF(14, 12), 28);
    g.setColorAt(0.0, lighter(base, 0.55));
    g.setColorAt(0.5, base);
    g.setColorAt(1.0, darker(base, 0.3));
    p.setBrush(g);
    p.setPen(QPen(rim, 1.6));
    p.drawEllipse(r);
    // Without this the highlight below would get the rim outline as well.
    p.setPen(Qt::NoPen);
    QRadialGradient shine(QPointF(13, 9), 11);
    shine.setColorAt(0.0, QColor(255, 255, 255, 170));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(QRectF(5, 4, 17, 11));
}

// Common last step that gives the round pictures the same key and the same ground, so their edges
// blend into the board colour.
QImage faceFinish(QImage& art)
{
    return flatten(art, kBlue, kBoard);
}

// Builds the outline from fractions of `r`, starting at the notch, going down the left side to the
// tip and up the right. The right half mirrors the left (x becomes 1 - x), so a change to one side
// needs its counterpart on the other. Some control points lie outside 0..1, yet the curve itself
// stays within the width, reaching about 0.995 on the right.
QPainterPath heartPath(const QRectF& r)
{
    const double w = r.width(), h = r.height();
    // Maps fractions to picture coordinates. For the box (6, 5, 125, 108) used by heart, the tip
    // (0.5, 1.0) lands on (68.5, 113).
    const auto at = [&](double fx, double fy) { return QPointF(r.x() + w * fx, r.y() + h * fy); };
    QPainterPath path;
    path.moveTo(at(0.5, 0.26));
    path.cubicTo(at(0.5, 0.08), at(0.30, -0.02), at(0.15, 0.04));
    path.cubicTo(at(-0.04, 0.12), at(-0.03, 0.42), at(0.10, 0.58));
    path.cubicTo(at(0.22, 0.74), at(0.40, 0.84), at(0.5, 1.0));
    path.cubicTo(at(0.60, 0.84), at(0.78, 0.74), at(0.90, 0.58));
    path.cubicTo(at(1.03, 0.42), at(1.04, 0.12), at(0.85, 0.04));
    path.cubicTo(at(0.70, -0.02), at(0.5, 0.08), at(0.5, 0.26));
    path.closeSubpath();
    return path;
}

}  // namespace

QImage smiley()
{
    QImage art = canvas(41, 41);
    QPainter p(&art);
    smooth(p);
    faceDisc(p, QColor(0xff, 0xd8, 0x20), QColor(0x8a, 0x5a, 0x00));
    // Eyes squeezed shut with laughter.
    p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so 0 to
    // 180 * 16 is the upper half of the ellipse.
    p.drawArc(QRectF(10, 12, 7, 6), 0, 180 * 16);
    p.drawArc(QRectF(22, 12, 7, 6), 0, 180 * 16);
    // A wide open mouth with a tongue.
    QPainterPath mouth;
    mouth.moveTo(9, 21);
    mouth.cubicTo(11, 34, 28, 34, 30, 21);
    mouth.closeSubpath();
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(QColor(0x7a, 0x10, 0x10));
    p.drawPath(mouth);
    p.setPen(Qt::NoPen);
    // Tongue and teeth are larger than the opening and rely on this clip. The lower lip bottoms
    // out at y = 30.75, while the tongue's ellipse runs on to 34. The mouth outline is drawn
    // before, so the clip does not cut its outer half.
    p.setClipPath(mouth);
    p.setBrush(QColor(0xf0, 0x60, 0x60));
    p.drawEllipse(QRectF(14, 26, 12, 8));
    p.setBrush(QColor(255, 255, 250));
    p.drawRect(QRectF(9, 20, 22, 2.6));
    // Painting must be finished before the image is read and converted.
    p.end();
    return faceFinish(art);
}

QImage worried()
{
    QImage art = canvas(41, 41);
    QPainter p(&art);
    smooth(p);
    faceDisc(p, QColor(0xff, 0x8c, 0x1a), QColor(0x8a, 0x3a, 0x00));
    // Brows raised toward the middle, round eyes, a wavering mouth.
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 11.5), QPointF(16, 9.5));
    p.drawLine(QPointF(23, 9.5), QPointF(29, 11.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 245));
    p.drawEllipse(QRectF(10.5, 13, 6, 7));
    p.drawEllipse(QRectF(22.5, 13, 6, 7));
    // The pupils are painted over the whites and sit half a pixel toward the nose: the left eye is
    // centred on x = 13.5 and its pupil on 14, the right on 25.5 and 25.
    p.setBrush(kInk);
    p.drawEllipse(QRectF(12.5, 15.5, 3, 3.5));
    p.drawEllipse(QRectF(23.5, 15.5, 3, 3.5));
    QPainterPath mouth;
    mouth.moveTo(11, 29);
    mouth.cubicTo(14, 25, 17, 25, 19.5, 28);
    // The handle leaving (19.5, 28) continues the one arriving there, (2.5, 3) on both sides, so
    // the two curves join without a kink.
    mouth.cubicTo(22, 31, 25, 31, 28, 27);
    // drawPath would fill even this open curve, closing it with a straight line, if a brush were
    // still set.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(mouth);
    // A drop of sweat on the brow.
    QPainterPath drop;
    drop.moveTo(32, 6);
    drop.cubicTo(30, 11, 29, 12, 31.5, 13.5);
    drop.cubicTo(34, 12, 34, 11, 32, 6);
    p.setPen(QPen(QColor(0x20, 0x60, 0xa0), 0.8));
    p.setBrush(QColor(0xa0, 0xd8, 0xff));
    p.drawPath(drop);
    p.end();
    return faceFinish(art);
}

QImage question()
{
    QImage art = canvas(41, 41);
    QPainter p(&art);
    smooth(p);
    // Same shadow as in faceDisc, so this badge sits on the board like the other two, but its disc
    // is drawn here with a parchment tone and a double ring.
    softShadow(p, QRectF(3, 5, 37, 35), 0.45);
    QRadialGradient g(QPointF(15, 13), 26);
    g.setColorAt(0.0, QColor(0xfb, 0xec, 0xd0));
    g.setColorAt(0.7, QColor(0xe6, 0xc8, 0x98));
    g.setColorAt(1.0, QColor(0xd2, 0xae, 0x78));
    p.setBrush(g);
    // The 3 pixel pen is centred on the ellipse edge and covers 1 to 4 on the left. The thin dark
    // ring drawn next covers 0.7 to 1.7 and so trims the outer border of the orange one.
    p.setPen(QPen(QColor(0xe8, 0x78, 0x10), 3.0));
    p.drawEllipse(QRectF(2.5, 2.5, 34, 34));
    p.setPen(QPen(QColor(0xa0, 0x48, 0x00), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.2, 1.2, 36.6, 36.6));
    QFont f(QStringLiteral("Liberation Sans"));
    // A size in pixels rather than points keeps the glyph independent of the screen's dpi. If the
    // named font is not installed, Qt substitutes another and the picture changes with it.
    f.setPixelSize(29);
    f.setBold(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Subpixel smoothing would leave coloured fringes on the glyph, which flatten would then bake
    // in.
    f.setStyleStrategy(QFont::NoSubpixelAntialias);
    p.setFont(f);
    // The pale copy lies one pixel right and down and must come first, so that it remains only as
    // a light edge beside the dark glyph.
    p.setPen(QColor(255, 250, 235, 160));
    p.drawText(QRectF(1, 2, 38, 37), Qt::AlignCenter, QStringLiteral("?"));
    p.setPen(QColor(0x4a, 0x26, 0x08));
    p.drawText(QRectF(0, 1, 38, 37), Qt::AlignCenter, QStringLiteral("?"));
    p.end();
    return faceFinish(art);
}

QImage heart()
{
    QImage art = canvas(139, 119);
    QPainter p(&art);
    smooth(p);
    const QRectF box(6, 5, 125, 108);
    // Confines the shift to the drop shadow; the heart itself uses the unshifted box. The shifted
    // box ends at (135, 118), still inside the 139 x 119 canvas.
    p.save();
    p.translate(4, 5);
    // Alpha 90 is above flatten's default limit of 56, so the shadow survives as a tint of the
    // sand. A value below 56 would turn it into the key colour.
    p.setBrush(QColor(0x50, 0x20, 0x10, 90));
    p.drawPath(heartPath(box));
    p.restore();

    const QPainterPath shape = heartPath(box);
    QRadialGradient body(QPointF(48, 38), 95);
    body.setColorAt(0.0, QColor(0xff, 0x5a, 0x5a));
    body.setColorAt(0.45, QColor(0xd8, 0x10, 0x1c));
    body.setColorAt(1.0, QColor(0x70, 0x00, 0x08));
    p.setBrush(body);
    p.setPen(QPen(QColor(0x5a, 0x00, 0x06), 2.2));
    p.drawPath(shape);

    p.setPen(Qt::NoPen);
    // Keeps the lights below within the heart. It is set after the body is stroked, so the outline
    // keeps its full width.
    p.setClipPath(shape);
    // Reflections on the upper left lobe and a rim light on the right.
    QRadialGradient shine(QPointF(38, 30), 24);
    shine.setColorAt(0.0, QColor(255, 255, 255, 230));
    shine.setColorAt(0.6, QColor(255, 255, 255, 90));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.save();
    p.translate(38, 30);
    p.rotate(-35);
    p.drawEllipse(QRectF(-22, -12, 44, 24));
    p.restore();
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(92, 22, 9, 6));
    // Before its start point the gradient stays fully transparent, so refilling the whole shape
    // lightens only the upper right side.
    QLinearGradient rim(QPointF(100, 60), QPointF(125, 40));
    rim.setColorAt(0.0, QColor(255, 120, 120, 0));
    rim.setColorAt(1.0, QColor(255, 140, 140, 110));
    p.setBrush(rim);
    p.drawPath(shape);
    p.end();
    return flatten(art, kTan, kSand);
}

QImage skull()
{
    QImage art = canvas(85, 123);
    QPainter p(&art);
    smooth(p);
    const QColor bone(0xf4, 0xee, 0xdc), boneShade(0xb8, 0xac, 0x90);
    const QColor outline(0x3a, 0x2c, 0x22), socket(0x2a, 0x1c, 0x18);

    // Two crossed bones behind the jaw.
    const auto bonePiece = [&](QPointF a, QPointF b) {
        p.setPen(QPen(outline, 9.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        p.setPen(QPen(bone, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        for (QPointF end : {a, b}) {
            p.setPen(QPen(outline, 1.3));
            p.setBrush(bone);
            // `side` is the unit vector along the bone and `n` is perpendicular to it. From (10,
            // 92) to (75, 116) the length is about 69.3, which gives (0.94, 0.35) and (-0.35,
            // 0.94). The two knobs at each end lie 3.6 to either side with radius 4.6, so they
            // overlap.
            const QPointF side = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
            const QPointF n(-side.y(), side.x());
            p.drawEllipse(end + n * 3.6, 4.6, 4.6);
            p.drawEllipse(end - n * 3.6, 4.6, 4.6);
        }
        p.setPen(Qt::NoPen);
    };
    bonePiece(QPointF(10, 92), QPointF(75, 116));
    bonePiece(QPointF(75, 92), QPointF(10, 116));

    // Cranium and cheeks in one outline, the jaw below.
    QPainterPath head;
    head.addEllipse(QRectF(6, 3, 73, 70));
    QPainterPath cheeks;
    cheeks.addRoundedRect(QRectF(17, 50, 51, 30), 10, 10);
    // Merging the shapes removes the edges inside the overlap, which would otherwise be stroked
    // across the face.
    head = head.united(cheeks);
    QPainterPath jaw;
    jaw.addRoundedRect(QRectF(24, 74, 37, 25), 9, 9);

    QRadialGradient shade(QPointF(34, 26), 62);
    shade.setColorAt(0.0, QColor(255, 255, 250));
    shade.setColorAt(0.55, bone);
    shade.setColorAt(1.0, boneShade);
    p.setPen(QPen(outline, 2.0));
    p.setBrush(shade);
    // The jaw goes first because the cheeks reach down to y = 80 and must cover its top edge at
    // 74. Both use one gradient, so the light runs on across them.
    p.drawPath(jaw);
    p.drawPath(head);

    // Eye sockets, nose, teeth.
    p.setPen(Qt::NoPen);
    p.setBrush(socket);
    p.drawEllipse(QRectF(16, 33, 20, 21));
    p.drawEllipse(QRectF(49, 33, 20, 21));
    QPainterPath nose;
    nose.moveTo(42.5, 57);
    nose.lineTo(37.5, 68);
    nose.lineTo(47.5, 68);
    nose.closeSubpath();
    p.drawPath(nose);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QRectF(20, 37, 5, 4));
    p.drawEllipse(QRectF(53, 37, 5, 4));
    p.setPen(QPen(outline, 1.4));
    p.setBrush(QColor(0xfc, 0xf8, 0xec));
    // The upper row spans x from 25.5 to 60 and covers the seam between cheeks and jaw; the lower
    // row spans 27 to 58.4, within the jaw.
    for (int i = 0; i < 5; ++i) {
        p.drawRoundedRect(QRectF(25.5 + i * 7, 72, 6.5, 9), 1.5, 1.5);
        p.drawRoundedRect(QRectF(27 + i * 6.4, 84, 5.8, 8), 1.5, 1.5);
    }
    // A crack on the brow.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outline, 1.2));
    QPainterPath crack;
    crack.moveTo(55, 6);
    crack.lineTo(52, 13);
    crack.lineTo(56, 17);
    crack.lineTo(53, 24);
    p.drawPath(crack);
    p.end();
    return flatten(art, kOrange, kSand);
}

}  // namespace resgen
