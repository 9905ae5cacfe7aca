// The two mouse pointers: a hand over what can be clicked, an arrow elsewhere.

#include <QLinearGradient>
#include <QPainterPath>

#include "Artwork.h"
#include "Paint.h"

namespace resgen {

namespace {

// Takes a position and a size, not two corners. A radius of half the shorter side gives fully
// round ends, as for the fingers.
QPainterPath rounded(double x, double y, double w, double h, double r)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

}  // namespace

QImage handCursor()
{
    QImage art = canvas(32, 32);
    QPainter p(&art);
    smooth(p);
    const QColor outline(0x20, 0x14, 0x0c);
    // The index finger's tip is the hotspot (12, 1): its outline passes through that pixel.
    QPainterPath hand = rounded(9.6, 1.0, 5.8, 17, 2.9);
    // Each finger overlaps its neighbour by 0.4 (the index finger ends at x 15.4, this one starts
    // at 15.0), so the union leaves no gap. The palm ends at x 26.7, flush with the last finger.
    hand = hand.united(rounded(15.0, 9.2, 4.4, 9.5, 2.2));
    hand = hand.united(rounded(19.0, 10.2, 4.2, 9.0, 2.1));
    hand = hand.united(rounded(22.8, 11.6, 3.9, 8.0, 1.95));
    hand = hand.united(rounded(9.6, 13.5, 17.1, 10.5, 3.5));
    // The thumb is built around the origin so that it turns about a point inside itself. The
    // mapping rotates first and then moves: its left end (-3.5, 0) lands near (5.7, 15.5), up and
    // left, while the other end is buried in the palm.
    QPainterPath thumb = rounded(-3.5, -2.2, 9.5, 4.4, 2.2);
    QTransform t;
    t.translate(8.6, 17.5);
    t.rotate(35);
    hand = hand.united(t.map(thumb));
    hand = hand.simplified();

    QLinearGradient skin(QPointF(8, 0), QPointF(26, 24));
    skin.setColorAt(0.0, QColor(0xff, 0xe4, 0xc4));
    skin.setColorAt(1.0, QColor(0xe0, 0xa8, 0x78));
    p.setBrush(skin);
    p.setPen(QPen(outline, 1.1));
    p.drawPath(hand);
    // Creases between the folded fingers.
    p.setPen(QPen(QColor(0x9a, 0x60, 0x3a), 0.9));
    // The union removed the edges between the fingers, so these lines, placed in the overlaps,
    // show them again.
    p.drawLine(QPointF(15.2, 12.5), QPointF(15.2, 17.5));
    p.drawLine(QPointF(19.2, 13.0), QPointF(19.2, 18.0));
    p.drawLine(QPointF(22.9, 14.0), QPointF(22.9, 18.5));

    // The shirt cuff.
    QLinearGradient cuff(QPointF(0, 24), QPointF(0, 31));
    cuff.setColorAt(0.0, QColor(0xf4, 0xf6, 0xfc));
    cuff.setColorAt(1.0, QColor(0xa8, 0xb8, 0xd8));
    p.setBrush(cuff);
    p.setPen(QPen(outline, 1.1));
    // Drawn after the hand to cover the palm's lower edge, which reaches y 24. With its outline
    // the cuff ends near 31.6, still inside the 32 pixels.
    p.drawRect(QRectF(10.5, 23.5, 15.5, 7.5));
    p.setPen(QPen(QColor(0x6a, 0x80, 0xb0), 0.9));
    p.drawLine(QPointF(11.5, 27.2), QPointF(25.2, 27.2));
    p.end();
    return art.convertToFormat(QImage::Format_ARGB32);
}

QImage arrowCursor()
{
    QImage art = canvas(32, 32);
    QPainter p(&art);
    smooth(p);
    // The tip is the hotspot (5, 1).
    QPainterPath a;
    // The corner lies at y 2.1, below the hotspot's row; the mitred outline carries the point up
    // into it. A round or bevelled join would shorten the tip.
    a.moveTo(5.5, 2.1);
    a.lineTo(5.5, 24.5);
    a.lineTo(10.8, 19.6);
    a.lineTo(14.6, 28.2);
    a.lineTo(18.4, 26.6);
    a.lineTo(14.6, 18.2);
    a.lineTo(21.6, 18.2);
    a.closeSubpath();
    QLinearGradient tan(QPointF(5, 0), QPointF(20, 20));
    tan.setColorAt(0.0, QColor(0xf4, 0xd8, 0xa8));
    tan.setColorAt(0.6, QColor(0xd8, 0xa8, 0x68));
    tan.setColorAt(1.0, QColor(0xa8, 0x70, 0x38));
    p.setBrush(tan);
    p.setPen(QPen(QColor(0x4a, 0x28, 0x10), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(a);
    // Brown shading along the right flank.
    p.setPen(QPen(QColor(0x8a, 0x58, 0x28, 180), 1.4));
    p.drawLine(QPointF(7.4, 6.0), QPointF(7.4, 19.5));
    p.end();
    return art.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace resgen
