/*
 * Provides the drawing steps the artwork is built from, at one or two device pixels per picture
 * pixel. A picture is usually made with canvas, painted through a smooth painter and then passed
 * to flatten, which replaces transparency by a key colour. shadePixels is the other way in and
 * computes each pixel from a function. The scale is shared by the whole program and read when a
 * picture is created, so setScale has to come before the drawing.
 */
#include "Paint.h"

#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace resgen {

namespace {
int gScale = 1;
}

int scale()
{
    return gScale;
}

// Must be at least 1, as picture multiplies its size by it. Existing pictures keep the ratio they
// were made with.
void setScale(int devicePixels)
{
    gScale = devicePixels;
}

QImage picture(int width, int height, QImage::Format format)
{
    // At scale 2 a 41 x 41 picture has 82 x 82 device pixels. QImage leaves them uninitialised, so
    // the caller has to fill them.
    QImage img(width * gScale, height * gScale, format);
    img.setDevicePixelRatio(gScale);
    return img;
}

void setPixel(QImage& image, int x, int y, QRgb c)
{
    // The factor is taken from the image, not from gScale. At ratio 2 the pixel (3, 1) covers
    // device columns 6 to 7 and rows 2 to 3.
    const int s = int(image.devicePixelRatio());
    for (int dy = 0; dy < s; ++dy)
        for (int dx = 0; dx < s; ++dx)
            image.setPixel(x * s + dx, y * s + dy, c);
}

QImage canvas(int width, int height)
{
    QImage img = picture(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Also drops the pen, so shapes have no outline until one is set.
QPainter& smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    return p;
}

QRgb avoid(QRgb c, QRgb key)
{
    // Alpha is left out of the comparison, as a keyed picture has none.
    if ((c | 0xff000000u) != (key | 0xff000000u))
        return c;
    const int g = qGreen(c);
    // One step in green is hardly visible and goes toward the middle, so it can't leave 0..255:
    // 255 becomes 254 and 0 becomes 1.
    return qRgb(qRed(c), g > 127 ? g - 1 : g + 1, qBlue(c));
}

QImage flatten(const QImage& art, QRgb key, QRgb ground, int minAlpha)
{
    // Undoes premultiplication; the blend below multiplies by alpha itself and would otherwise
    // darken the edges.
    const QImage src = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(src.devicePixelRatio());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb s = src.pixel(x, y);
            const int a = qAlpha(s);
            if (a < minAlpha) {
                out.setPixel(x, y, key);
                continue;
            }
            // Adding 127 rounds to nearest. Source 200 over ground 100 at alpha 128 gives 38427 /
            // 255 = 150.
            const auto over = [&](int sc, int gc) { return (sc * a + gc * (255 - a) + 127) / 255; };
            const QRgb c = qRgb(over(qRed(s), qRed(ground)), over(qGreen(s), qGreen(ground)),
                                over(qBlue(s), qBlue(ground)));
            out.setPixel(x, y, avoid(c, key));
        }
    return out;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor lighter(const QColor& c, double t)
{
    // White takes the alpha of `c`, so mix leaves the transparency unchanged.
    QColor white(255, 255, 255, c.alpha());
    return mix(c, white, t);
}

QColor darker(const QColor& c, double t)
{
    QColor black(0, 0, 0, c.alpha());
    return mix(c, black, t);
}

// Builds the ball in layers from body to highlight. The radius comes from the width alone, so `r`
// should be square. `gloss` scales only the white lights; above about 1.08 the alpha 235 * gloss
// would pass 255.
void glossyBall(QPainter& p, const QRectF& r, const QColor& base, double gloss)
{
    p.save();
    smooth(p);
    const QPointF c = r.center();
    const double rad = r.width() / 2;

    QRadialGradient body(c + QPointF(-rad * 0.35, -rad * 0.4), rad * 1.45);
    body.setColorAt(0.0, lighter(base, 0.35));
    body.setColorAt(0.55, base);
    body.setColorAt(1.0, darker(base, 0.55));
    p.setBrush(body);
    p.drawEllipse(r);

    // Light bounced back from the ground along the lower rim.
    QRadialGradient bounce(c + QPointF(rad * 0.2, rad * 0.75), rad * 0.7);
    bounce.setColorAt(0.0, QColor(255, 255, 255, int(70 * gloss)));
    bounce.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(bounce);
    p.drawEllipse(r);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(darker(base, 0.6), 0.6 + rad * 0.035));
    p.drawEllipse(r.adjusted(0.4, 0.4, -0.4, -0.4));  // the rim
    p.setPen(Qt::NoPen);

    const QRectF spot(c.x() - rad * 0.62, c.y() - rad * 0.78, rad * 0.95, rad * 0.62);
    QRadialGradient shine(spot.center(), spot.width() * 0.6);
    shine.setColorAt(0.0, QColor(255, 255, 255, int(235 * gloss)));
    shine.setColorAt(0.5, QColor(255, 255, 255, int(120 * gloss)));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(spot);
    p.restore();
}

void softShadow(QPainter& p, const QRectF& r, double strength)
{
    p.save();
    smooth(p);
    p.translate(r.center());
    // A circle squeezed vertically makes the gradient elliptical along with the shape. The width
    // of `r` must not be 0.
    p.scale(1.0, r.height() / r.width());
    const double rad = r.width() / 2;
    QRadialGradient g(QPointF(0, 0), rad);
    g.setColorAt(0.0, QColor(0, 0, 0, int(255 * strength)));
    g.setColorAt(0.5, QColor(0, 0, 0, int(170 * strength)));
    g.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), rad, rad);
    p.restore();
}

QImage shadePixels(int width, int height, int samples,
                   const std::function<QColor(double, double)>& shade)
{
    QImage out = picture(width, height, QImage::Format_ARGB32);
    const double n = double(samples * samples);
    const double s = gScale;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples lie at the centres of equal cells. With two per axis at scale 2,
                    // device column 3 is sampled at x = 1.625 and 1.875.
                    const QColor c =
                        shade((x + (sx + 0.5) / samples) / s, (y + (sy + 0.5) / samples) / s);
                    const double ca = c.alphaF();
                    // Weighting by alpha keeps transparent samples from tinting the edge. One
                    // opaque red sample among four gives pure red at alpha 64, not dark red.
                    r += c.redF() * ca;
                    g += c.greenF() * ca;
                    b += c.blueF() * ca;
                    a += ca;
                }
            // Nothing was hit, and dividing by `a` below would fail.
            if (a <= 0) {
                out.setPixel(x, y, 0);
                continue;
            }
            const auto ch = [](double v) { return std::clamp(int(std::lround(v * 255)), 0, 255); };
            out.setPixel(x, y, qRgba(ch(r / a), ch(g / a), ch(b / a), ch(a / n)));
        }
    return out;
}

bool insideRounded(double x, double y, double x0, double y0, double x1, double y1, double r)
{
    if (x < x0 || x >= x1 || y < y0 || y >= y1)
        return false;
    // Finds the nearest point of the rectangle shrunk by r; its distance decides. For a 10 x 10
    // square with r = 3, (1, 1) has squared distance 8 and is inside, while (0.5, 0.5) has 12.5
    // and is out. `r` may be at most half the shorter side, as std::clamp needs ordered limits.
    const double cx = std::clamp(x, x0 + r, x1 - r);
    const double cy = std::clamp(y, y0 + r, y1 - r);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

}  // namespace resgen
