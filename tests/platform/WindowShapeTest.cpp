// The rounded window shape: the region drawn corner by corner is the region of the whole
// rounded rectangle filled in one mask without antialiasing.

#include <gtest/gtest.h>

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

#include "platform/WindowShape.h"

namespace {

QRegion filledWhole(QSize size, qreal diameter)
{
    QBitmap mask(size);
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), diameter / 2.0, diameter / 2.0);
    p.drawPath(path);
    p.end();
    return QRegion(mask);
}

struct Shape {
    QSize size;
    qreal diameter;
};

class RoundedRect : public ::testing::TestWithParam<Shape> {};

TEST_P(RoundedRect, IsTheWholeRectangleFilled)
{
    const auto [size, diameter] = GetParam();
    const QRegion ours = quorvex::shape::roundedRect(size, diameter);
    const QRegion whole = filledWhole(size, diameter);
    EXPECT_TRUE(ours.xored(whole).isEmpty())
        << "differs in " << ours.xored(whole).boundingRect().x() << ","
        << ours.xored(whole).boundingRect().y() << " " << ours.xored(whole).boundingRect().width()
        << "x" << ours.xored(whole).boundingRect().height();
    EXPECT_EQ(ours.boundingRect(), whole.boundingRect());
}

// The main window, the dialogs, both at the scales the window takes (its corners drawn at
// the screen's density), and rectangles too small for their corners.
INSTANTIATE_TEST_SUITE_P(Shapes, RoundedRect,
                         ::testing::Values(Shape{{565, 900}, 35}, Shape{{372, 190}, 30},
                                           Shape{{706, 1125}, 43.75}, Shape{{848, 1350}, 52.5},
                                           Shape{{1130, 1800}, 70}, Shape{{480, 765}, 29.75},
                                           Shape{{465, 238}, 37.5}, Shape{{101, 37}, 35},
                                           Shape{{36, 36}, 35}, Shape{{20, 300}, 35},
                                           Shape{{300, 3}, 10}, Shape{{1, 1}, 2},
                                           Shape{{50, 50}, 0}));

TEST(RoundedRectEmpty, HasNoPixels)
{
    EXPECT_TRUE(quorvex::shape::roundedRect(QSize(0, 40), 35).isEmpty());
}

}  // namespace
