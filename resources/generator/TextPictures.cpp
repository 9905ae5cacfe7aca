// The rules picture of the main window and the picture of the display-change notice.

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "Artwork.h"
#include "Paint.h"

namespace resgen {

namespace {

// The size is in pixels, so it does not depend on the screen's DPI, and hinting and subpixel
// colours are off to keep the glyph shapes free of display settings. The family must be registered
// before this is used, or Qt silently substitutes another one.
QFont font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::NoSubpixelAntialias);
    f.setKerning(true);
    return f;
}

// A small feedback dot at the start of a rules line.
void legendDot(QPainter& p, QPointF centre, bool rightPlace)
{
    // drawImage takes the top left corner, so the centre is moved back by half of a 16-unit dot.
    p.drawImage(centre - QPointF(8, 8), dotArt(rightPlace));
}

}  // namespace

QImage rulesPicture()
{
    QImage img = picture(428, 275, QImage::Format_RGB32);
    img.fill(QColor(0xf1, 0xea, 0xd1));
    QPainter p(&img);
    smooth(p);
    p.setPen(QPen(QColor(0x80, 0x00, 0x00), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // The 2-wide pen is centred on the rectangle's edge, so an inset of 1 makes the frame cover
    // exactly the outermost two units: 0 to 2 on the left, 426 to 428 on the right.
    p.drawRect(QRectF(1, 1, 426, 273));

    // Twelve lines; the two about the dots carry the dot itself in front.
    struct Line {
        const char* text;
        int dot;  // 0 none, 1 green, 2 yellow
    };
    const Line lines[] = {
        {"Quorvex ist ein einfaches Spiel, bei dem Sie gegen", 0},
        {"den Computer einen versteckten Farbcode knacken.", 0},
        {"Es ist ein bekanntes Logikspiel: Eine Folge von", 0},
        {"Farben wird durch aufeinanderfolgende Versuche", 0},
        {"herausgefunden. Die Spielregeln sind allgemein", 0},
        {"bekannt oder leicht im Internet zu finden.", 0},
        {"Ist eine Reihe vollständig, zeigt das Brett:", 0},
        {"einen grünen Punkt für jede Farbe, die an der", 1},
        {"richtigen Stelle steht,", 0},
        {"einen gelben Punkt für jede Farbe, die im Code", 2},
        {"vorkommt, aber an einer anderen Stelle steht.", 0},
        {"Viel Vergnügen beim Knobeln!", 0},
    };
    const QFont f = font(17, false);
    p.setFont(f);
    p.setPen(QColor(0x80, 0x00, 0x00));
    const QFontMetricsF fm(f);
    const double step = 21.5, top = 12;
    for (int i = 0; i < 12; ++i) {
        const double baseline = top + i * step + fm.ascent();
        // These positions are the two dot lines and the line that continues each. They and the
        // loop's count of 12 are tied to the table above and must change with it.
        const bool indented = i == 7 || i == 8 || i == 9 || i == 10;
        if (lines[i].dot)
            legendDot(p, QPointF(24, baseline - fm.ascent() / 2 + 1), lines[i].dot == 1);
        p.drawText(QPointF(indented ? 38 : 16, baseline), QString::fromUtf8(lines[i].text));
    }
    // Painting ends before the image is handed out, so no painter is still active on it.
    p.end();
    return img;
}

QImage noticePicture()
{
    QImage img = picture(395, 154, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 395, 154),
               QBrush(parchmentTile().convertToFormat(QImage::Format_RGB32)));
    smooth(p);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x80, 0x00, 0x00, 150), 2));
    p.drawRect(QRectF(1, 1, 393, 152));

    p.setFont(font(22, true));
    p.setPen(QColor(0x80, 0x00, 0x00));
    p.drawText(QPointF(16, 32), QStringLiteral("Quorvex"));

    // Leaves a margin of 12 to the right of a 25-wide button, which puts its left edge at 358.
    p.drawImage(395 - 25 - 12, 12, closeButtonArt());

    p.setFont(font(17, false));
    p.setPen(QColor(0x30, 0x18, 0x08));
    // Both message lines are centred in rectangles spanning the full width, so a changed text
    // needs no new position.
    p.drawText(QRectF(0, 72, 395, 24), Qt::AlignHCenter | Qt::AlignVCenter,
               QString::fromUtf8("Die Bildschirmeinstellung hat sich geändert."));
    p.drawText(QRectF(0, 100, 395, 24), Qt::AlignHCenter | Qt::AlignVCenter,
               QString::fromUtf8("Das Programm muss leider abgebrochen werden."));
    p.end();
    return img;
}

}  // namespace resgen
