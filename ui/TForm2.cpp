/*
 * Shows a borderless picture window and holds its caller in a nested event loop until the window
 * closes. The constructor sizes the window from the picture before FormCreate cuts a mask to that
 * size. A click runs through close() to closeEvent, whose closedNow signal ends the loop in
 * showModal.
 */
#include "ui/TForm2.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include "platform/Resources.h"
#include "platform/WindowShape.h"
#include "ui/Captions.h"
#include "ui/Controls.h"
#include "ui/Screen.h"

using namespace quorvex;

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowIcon(res::mainIcon());
    Image1 = new TImage(this, QStringLiteral("Image1"));
    Image1->setPicture(res::formPicture(u"Form2", u"Image1"),
                       res::formPicture(u"Form2", u"Image1", screen::ratio()));
    screen::useCursor(Image1, screen::crPointer);
    connect(Image1, &TImage::mouseUp, this, [this](Qt::MouseButton) { Image1Click(); });
    // The window takes the size of its picture.
    setFixedSize(Image1->size());
    FormCreate();
}

void TForm2::FormCreate()
{
    setWindowTitle(kAppTitle);
    setMask(screen::roundedRegion(width(), height(), 30));
}

void TForm2::Image1Click()
{
    close();
}

void TForm2::showModal()
{
    // The nested loop keeps handling events, so a second call can arrive meanwhile; it returns
    // without waiting.
    if (modal_)
        return;
    modal_ = true;
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->geometry();
        // On a screen 1920 wide starting at x 0, a window 400 wide lands at 760.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    screen::skipTaskbar(this);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    const auto closed = connect(this, &TForm2::closedNow, &loop, &QEventLoop::quit);
    // After a close that has already happened, no further signal would come to end the loop.
    if (isVisible())
        loop.exec();
    disconnect(closed);
    modal_ = false;
}

void TForm2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shape::roundCorners(windowHandle(), 30);
}

void TForm2::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closedNow();
}
