#include "platform/WindowShape.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace quorvex::shape {

namespace {

// Where the rows `area` covers are filled when the whole rounded rectangle is: for each row,
// the first filled column and the one after the last (the same: none), within `area`'s
// columns. The shape is convex: the filled pixels of a row are one run.
std::vector<std::pair<int, int>> filledRuns(QSize size, qreal diameter, const QRect& area)
{
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.translate(-area.topLeft());
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), diameter / 2.0, diameter / 2.0);
    p.drawPath(path);
    p.end();
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        int first = 0;
        while (first < mask.width() && qAlpha(line[first]) == 0)
            ++first;
        int end = mask.width();
        while (end > first && qAlpha(line[end - 1]) == 0)
            --end;
        runs.emplace_back(area.left() + first, area.left() + end);
    }
    return runs;
}

// One corner square of a window, above all its other children: clears the window's pixels
// there outside the rounded rectangle, after whatever lies below has been painted (Qt paints
// the children that overlap a repainted area in their stacking order). It takes no input.
class CornerClear : public QWidget {
public:
    CornerClear(QWidget* window, const QRect& square, const QRegion& outside)
        : QWidget(window), outside_(outside.translated(-square.topLeft()))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(square);
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& rect : outside_)
            p.fillRect(rect, Qt::transparent);
    }

private:
    QRegion outside_;
};

}  // namespace

QRegion roundedRect(QSize size, qreal diameter)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return QRegion();
    // Only the corners are round: outside the corner squares every row is filled from edge to
    // edge. So only the corners are drawn, each in a small mask of its own; drawn whole, the
    // large mask would be filled on a pool of threads started for it, which the caller waits
    // for. Where the corners meet (a small rectangle), it is drawn whole.
    const int k = int(std::ceil(std::max<qreal>(diameter, 0) / 2)) + 1;
    std::vector<std::pair<int, int>> rows;
    if (2 * k > w || 2 * k > h) {
        rows = filledRuns(size, diameter, QRect(QPoint(0, 0), size));
    } else {
        rows.assign(size_t(h), {0, w});
        for (const int top : {0, h - k}) {
            const auto left = filledRuns(size, diameter, QRect(0, top, k, k));
            const auto right = filledRuns(size, diameter, QRect(w - k, top, k, k));
            for (int y = 0; y < k; ++y) {
                // A corner row with nothing filled in its square is filled from the square's
                // inner edge on.
                const auto [lf, le] = left[size_t(y)];
                const auto [rf, re] = right[size_t(y)];
                rows[size_t(top + y)] = {lf < le ? lf : k, rf < re ? re : w - k};
            }
        }
    }
    // One rectangle for each run of rows alike, top to bottom.
    QList<QRect> rects;
    for (int y = 0; y < h;) {
        int next = y + 1;
        while (next < h && rows[size_t(next)] == rows[size_t(y)])
            ++next;
        const auto [first, end] = rows[size_t(y)];
        if (first < end)
            rects.append(QRect(first, y, end - first, next - y));
        y = next;
    }
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

bool nativeWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void clearCornersOnWayland(QWidget* window, int d)
{
    if (!window || !nativeWayland())
        return;
    window->setAttribute(Qt::WA_TranslucentBackground);
    const QRect whole = window->rect();
    const QRegion outside = QRegion(whole) - roundedRect(whole.size(), d);
    const int k = std::min({(d + 1) / 2 + 1, whole.width(), whole.height()});
    for (const QPoint corner : {whole.topLeft(), QPoint(whole.right() - k + 1, 0),
                                QPoint(0, whole.bottom() - k + 1),
                                QPoint(whole.right() - k + 1, whole.bottom() - k + 1)}) {
        const QRect square(corner, QSize(k, k));
        new CornerClear(window, square, outside & square);
    }
}

void roundCorners(QWindow* window, int d)
{
    if (!window || !window->handle() || window->devicePixelRatio() == 1 ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return;  // Qt's mask stands
    // The requests are checked, so that an error (the window gone meanwhile) comes back here
    // instead of to the toolkit's event handling.
    const auto id = xcb_window_t(window->winId());
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error);
    std::free(error);
    if (!geometry)
        return;
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    if (size.isEmpty())
        return;
    // The region at the window's device pixels, filled the way the 1x region is.
    const QRegion region = roundedRect(size, d * window->devicePixelRatio());
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(region.rectCount()));
    for (const QRect& rect : region)
        rects.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                         uint16_t(rect.height())});
    std::free(xcb_request_check(
        c, xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                        XCB_CLIP_ORDERING_YX_BANDED, id, 0, 0,
                                        uint32_t(rects.size()), rects.data())));
}

}  // namespace quorvex::shape
