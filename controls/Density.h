#pragma once

#include <QPainter>
#include <QTransform>
#include <QWidget>

// Qt scales what a painter draws by the screen's device pixel ratio only when that is above 1
// (its painter takes max(1, ratio)), while the window, the places of its widgets and the clip
// of each paint shrink with a ratio below 1. Below 1 the painter of `widget` is therefore
// scaled here, with the widget's place in its window, so what it draws lands where Qt shows
// the widget. At a ratio of 1 or more nothing changes.
inline void fitPainter(QPainter& p, const QWidget* widget)
{
    const qreal r = widget->devicePixelRatioF();
    if (r >= 1)
        return;
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    QTransform t;
    t.translate((r - 1) * at.x(), (r - 1) * at.y());
    t.scale(r, r);
    p.setWorldTransform(t);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}
