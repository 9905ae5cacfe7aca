// Painting of the gradient button. The whole button is composed in FBm and reaches the screen
// in one drawImage, so no half-drawn state is ever visible. Lines, rectangles and outlines are
// written straight into FBm's pixels, so every pixel is exactly where the geometry says; a
// line from a to b covers both end pixels.
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "controls/Density.h"
#include "controls/XButton.h"

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kOutline = qRgb(72, 72, 72);
constexpr QRgb kGrey = qRgb(128, 128, 128);  // outline and engraved caption when disabled

QRgb toRgb(const TXArray& c)
{
    return qRgb(c[0], c[1], c[2]);
}

// Device pixel `v` of an image with `ratio` device pixels per pixel begins at.
int device(int v, qreal ratio)
{
    return ratio == 1 ? v : qRound(v * ratio);
}

// Fills the pixels x1..x2, y1..y2 (both ends included), clipped to the image. On an image
// with a device pixel ratio the pixels are the button's, each covering its device pixels.
void fill(QImage& img, int x1, int y1, int x2, int y2, QRgb c)
{
    const qreal r = img.devicePixelRatio();
    if (r != 1) {
        x1 = device(x1, r);
        y1 = device(y1, r);
        x2 = device(x2 + 1, r) - 1;
        y2 = device(y2 + 1, r) - 1;
    }
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, img.width() - 1);
    y2 = std::min(y2, img.height() - 1);
    for (int y = y1; y <= y2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        std::fill(line + x1, line + x2 + 1, c);
    }
}

void rectOutline(QImage& img, int x1, int y1, int x2, int y2, QRgb c)
{
    fill(img, x1, y1, x2, y1, c);
    fill(img, x1, y2, x2, y2, c);
    fill(img, x1, y1, x1, y2, c);
    fill(img, x2, y1, x2, y2, c);
}

// Outline of the box (x1, y1)..(x2, y2) with corner ellipses 5 x 5, pixel for pixel as GDI's
// RoundRect(x1, y1, x2 + 1, y2 + 1, 5, 5) sets them with a one-pixel pen. Each quarter
// ellipse runs (x1, y1 + 2), (x1, y1 + 1), (x1 + 1, y1), (x1 + 2, y1) at the top left (and
// mirrored at the other corners), so the outline is the box's border without its four corner
// pixels: (x1, y1), (x2, y1), (x1, y2), (x2, y2) are left alone, and so are their diagonal
// neighbours inside, such as (x1 + 1, y1 + 1).
void roundOutline5(QImage& img, int x1, int y1, int x2, int y2, QRgb c)
{
    if (img.devicePixelRatio() != 1) {
        // At a finer density the same outline, one pixel wide, with round corners drawn at
        // the device's own resolution.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgb(c), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1, y2 - y1), 2.5, 2.5);
        return;
    }
    fill(img, x1 + 1, y1, x2 - 1, y1, c);
    fill(img, x1 + 1, y2, x2 - 1, y2, c);
    fill(img, x1, y1 + 1, x1, y2 - 1, c);
    fill(img, x2, y1 + 1, x2, y2 - 1, c);
}

}  // namespace

TXArray xbtnGradientColour(const TXArray& top, const TXArray& bottom, int line, int n)
{
    TXArray c{};
    for (int k = 0; k < 3; ++k) {
        const double v = double((bottom[k] - top[k]) * line) / n + top[k];
        // Round to nearest, halves to even, independent of the current rounding mode.
        double r = std::floor(v + 0.5);
        if (r - v == 0.5 && std::fmod(r, 2.0) != 0.0) {
            r -= 1.0;
        }
        c[k] = int(std::int64_t(r) & 0xFF);
    }
    return c;
}

TXArray xbtnGradientColourAt(const TXArray& top, const TXArray& bottom, double line, int n)
{
    TXArray c{};
    for (int k = 0; k < 3; ++k) {
        const double v = double(bottom[k] - top[k]) * line / n + top[k];
        // Round to nearest, halves to even, independent of the current rounding mode.
        double r = std::floor(v + 0.5);
        if (r - v == 0.5 && std::fmod(r, 2.0) != 0.0) {
            r -= 1.0;
        }
        c[k] = int(std::int64_t(r) & 0xFF);
    }
    return c;
}

QString xbtnDisplayText(const QString& caption)
{
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp == caption.size() - 1) {
        return caption;
    }
    QString shown = caption;
    shown.remove(amp, 1);
    return shown;
}

void TXButton::paintEvent(QPaintEvent*)
{
    Fdis = !isEnabled();
    Ffoc = hasFocus();
    if (!Fdis) {
        FBmFontColor = fontColor();
    }
    zeichnebutton();
    QPainter p(this);
    fitPainter(p, this);
    p.drawImage(0, 0, FBm);
}

void TXButton::DrawGradient(const TXArray& top, const TXArray& bottom)
{
    const int W = width();
    const int H = height();
    const int n = (FDrct == xbtnHorizontal ? H : W) - 1;
    if (n < 0) {
        return;
    }
    const qreal r = FBm.devicePixelRatio();
    if (r != 1 && n > 0) {
        // One colour per device line: the line at the start of pixel line y has exactly the
        // colour of line y, the lines between take the values between.
        const int lines = FDrct == xbtnHorizontal ? FBm.height() : FBm.width();
        for (int d = 0; d < lines; ++d) {
            const double at = std::min(d / r, double(n));
            const QRgb c = toRgb(xbtnGradientColourAt(top, bottom, at, n));
            auto* px = reinterpret_cast<QRgb*>(FBm.bits());
            const int stride = int(FBm.bytesPerLine() / 4);
            if (FDrct == xbtnHorizontal) {
                std::fill(px + d * stride, px + d * stride + FBm.width(), c);
            } else {
                for (int y = 0; y < FBm.height(); ++y) {
                    px[y * stride + d] = c;
                }
            }
        }
        return;
    }
    for (int y = 0; y <= n; ++y) {
        // A one-pixel-long button (n == 0) shows its top colour.
        const QRgb c = toRgb(n == 0 ? top : xbtnGradientColour(top, bottom, y, n));
        if (FDrct == xbtnHorizontal) {
            fill(FBm, 0, y, W - 1, y, c);
        } else {
            fill(FBm, y, 0, y, H - 1, c);
        }
    }
}

void TXButton::striche(QRgb r, int v)
{
    const int W = width();
    const int H = height();
    if (FDrct == xbtnHorizontal) {
        fill(FBm, 2 - v, 3, 2 - v, H - 4 + v, r);
        fill(FBm, W - 3 + v, 3, W - 3 + v, H - 4 + v, r);
    } else {
        fill(FBm, 3 - v, 2 - v, W - 4 + v, 2 - v, r);
        fill(FBm, 3 - v, H - 3 + v, W - 4 + v, H - 3 + v, r);
    }
}

void TXButton::rahmen(QRgb r1, QRgb r2, QRgb r3, QRgb r4)
{
    const int W = width();
    const int H = height();
    if (FDrct == xbtnHorizontal) {
        rectOutline(FBm, 1, 2, W - 2, H - 3, r2);
        fill(FBm, 2, H - 2, W - 2, H - 2, r3);
        fill(FBm, 1, 1, W - 2, 1, r1);
    } else {
        rectOutline(FBm, 2, 1, W - 3, H - 2, r2);
        fill(FBm, W - 2, 2, W - 2, H - 3, r3);
        fill(FBm, 1, 2, 1, H - 3, r1);
    }
    striche(r4, 0);
}

void TXButton::drwtxt(const QString& text, int tw, int th, int i)
{
    if (text.isEmpty()) {
        return;
    }
    const int W = width();
    const int H = height();
    QFont f = FBmFont;
    // Grey antialiasing only, whatever the screen's sub-pixel order: the same pixels everywhere.
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoSubpixelAntialias));
    QPainter p(&FBm);
    p.setFont(f);
    p.setPen(FBmFontColor);
    const int ascent = QFontMetrics(f).ascent();
    // (x, y) is the top left corner of the text in its own orientation.
    int x = 0;
    int y = 0;
    if (FBmFontAngle == 0) {
        x = i + (W - tw) / 2;
        y = i + (H - th) / 2;
    } else {
        x = i + (W - th) / 2;
        y = i + H - (H - tw) / 2;
    }
    p.translate(x, y);
    p.rotate(-FBmFontAngle / 10.0);
    p.drawText(QPoint(0, ascent), text);
}

void TXButton::zeichnebutton()
{
    const int W = width();
    const int H = height();
    // Composed at the screen's own density: one image pixel per device pixel.
    // Below a ratio of 1 the button is composed at its own pixels and shrunk as it is shown.
    const qreal ratio = std::max(qreal(1), devicePixelRatioF());
    const QSize pixels = ratio == 1 ? size() : (QSizeF(size()) * ratio).toSize();
    if (FBm.size() != pixels || FBm.devicePixelRatio() != ratio) {
        FBm = QImage(pixels, QImage::Format_RGB32);
        FBm.setDevicePixelRatio(ratio);
    }

    TXArray top = FCol1;
    TXArray bottom = FCol2;
    QRgb outline = kOutline;
    if (Fdis) {
        bottom = FCol3;
        outline = kGrey;
    } else if (Fdown) {
        top = FCol2;
        bottom = FCol1;
    }
    DrawGradient(top, bottom);

    const QRgb corner = FColor.rgb();
    fill(FBm, 0, 0, 1, 1, corner);
    fill(FBm, 0, H - 2, 1, H - 1, corner);
    fill(FBm, W - 2, 0, W - 1, 1, corner);
    fill(FBm, W - 2, H - 2, W - 1, H - 1, corner);

    const QString shown = xbtnDisplayText(text());
    QFont f = FBmFont;
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoSubpixelAntialias));
    const QFontMetrics fm(f);
    const int tw = fm.horizontalAdvance(shown);
    const int th = fm.height();

    if (Fdis) {
        FBmFontColor = kWhite;
        drwtxt(shown, tw, th, 1);
        FBmFontColor = kGrey;
    } else if ((FCapt || (FMerk && !Fdown)) && FCRect) {
        rahmen(FRCh, FRCm, FRCd, FRCm);
    } else if (Fdown) {
        roundOutline5(FBm, 1, 1, W - 2, H - 2, kWhite);
    } else if ((Ffoc || Fdef) && FFRect) {
        rahmen(FRh, FRm, FRd, kWhite);
    } else {
        striche(kWhite, 1);
    }

    drwtxt(shown, tw, th, (FTM && Fdown) ? 1 : 0);

    roundOutline5(FBm, 0, 0, W - 1, H - 1, outline);
}
