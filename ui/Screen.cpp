#include "ui/Screen.h"

#include <QBitmap>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>
#include <QWidget>

namespace quorvex::screen {

namespace {
QHash<int, QCursor>& table()
{
    static QHash<int, QCursor> cursors;
    return cursors;
}

QFont font(const QString& family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
}  // namespace

void registerCursor(int number, const QCursor& cursor)
{
    table().insert(number, cursor);
}

QCursor cursor(int number)
{
    return table().value(number, QCursor(Qt::ArrowCursor));
}

void useCursor(QWidget* widget, int number)
{
    widget->setProperty("cursorNumber", number);
    widget->setCursor(cursor(number));
}

int cursorNumber(const QWidget* widget)
{
    return widget->property("cursorNumber").toInt();
}

void refreshCursors(QWidget* root)
{
    if (const int n = cursorNumber(root))
        root->setCursor(cursor(n));
    for (QWidget* w : root->findChildren<QWidget*>())
        if (const int n = cursorNumber(w))
            w->setCursor(cursor(n));
}

void setWindowColour(QWidget* window, const QColor& colour)
{
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, colour);
    window->setPalette(pal);
}

QRegion roundedRegion(int width, int height, int d)
{
    QBitmap mask(width, height);
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width, height), d / 2.0, d / 2.0);
    p.drawPath(path);
    p.end();
    return QRegion(mask);
}

QFont arial(int pixels, bool bold)
{
    return font(QStringLiteral("Liberation Sans"), pixels, bold);
}

QFont arialNarrow(int pixels, bool bold)
{
    return font(QStringLiteral("Liberation Sans Narrow"), pixels, bold);
}

}  // namespace quorvex::screen
