// The icons the desktop shows: the scalable one draws the same picture as the bitmaps.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>

namespace {

const QString kIcons = QStringLiteral(QUORVEX_DATA "/icons/hicolor");

QImage rendered(int size)
{
    QSvgRenderer svg(kIcons + QStringLiteral("/scalable/apps/de.nuv.Quorvex.svg"));
    EXPECT_TRUE(svg.isValid());
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    svg.render(&p);
    return out;
}

// The largest difference of any channel, alpha included, over all pixels.
int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                worst =
                    std::max(worst, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    return worst;
}

}  // namespace

// Drawn at 256 pixels, the SVG gives the 256-pixel bitmap: gradients, frame and gloss all
// reach the vector form (a few levels of rounding apart).
TEST(Icons, ScalableIconDrawsTheBitmapsPicture)
{
    const QImage bitmap(kIcons + QStringLiteral("/256x256/apps/de.nuv.Quorvex.png"));
    ASSERT_EQ(bitmap.size(), QSize(256, 256));
    const QImage svg = rendered(256);
    EXPECT_LE(largestDifference(svg, bitmap.convertToFormat(QImage::Format_ARGB32)), 8);
}
