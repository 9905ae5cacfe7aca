#include "platform/WindowShape.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVector>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace quorvex::shape {

QRegion roundedRect(QSize size, qreal diameter)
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

void roundCorners(QWindow* window, int d)
{
    if (!window || !window->handle() || window->devicePixelRatio() == 1 ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const qreal ratio = window->devicePixelRatio();
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return;
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(dpy, &eventBase, &errorBase)) {
        XCloseDisplay(dpy);  // Qt's mask stands
        return;
    }
    // An X error (the window gone meanwhile) must not end the program, as Xlib's default
    // handler would; the handler is the process's, so it is put back afterwards.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window id = Window(window->winId());
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(dpy, id, &root, &x, &y, &w, &h, &border, &depth) && w > 0 && h > 0) {
        // The region at the window's device pixels, filled the way the 1x region is.
        const QRegion region = roundedRect(QSize(int(w), int(h)), d * ratio);
        QVector<XRectangle> rects;
        for (const QRect& rect : region)
            rects.append(XRectangle{short(rect.x()), short(rect.y()), ushort(rect.width()),
                                    ushort(rect.height())});
        XShapeCombineRectangles(dpy, id, ShapeBounding, 0, 0, rects.data(), int(rects.size()),
                                ShapeSet, YXBanded);
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    XCloseDisplay(dpy);
}

}  // namespace quorvex::shape
