// Every way to end the program runs through the main window's close: the abort question
// for a running game, the farewell, the slide-out; the settings are saved when the window
// goes. A change of the display settings ends the program after a notice. When the session
// goes instead (a signal, the window destroyed from outside), endNow() saves and ends.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <utility>

#include "platform/DisplayScale.h"
#include "platform/WindowCarrier.h"
#include "platform/WindowMapped.h"
#include "platform/WindowShape.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TimeScale.h"

using namespace quorvex;

bool TForm1::FormCloseQuery()
{
    if (Form3 && Form3->isVisible()) {
        Form3->close();
        return true;
    }
    return abbruch();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Once the closing has begun, further close requests change nothing.
    if (eingeleitet) {
        event->ignore();
        return;
    }
    closeQueryWaits_ = true;
    const bool asked = FormCloseQuery();
    closeQueryWaits_ = false;
    // A later request may have closed the question meanwhile; it lets the close go on.
    const bool granted = std::exchange(closeGranted_, false);
    if (!asked && !granted) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    flow.quit();
    QCoreApplication::quit();
}

void TForm1::requestClose()
{
    if (!closeQueryWaits_) {
        close();
        return;
    }
    // An earlier request waits for the question's answer, inside the close handler, where
    // Qt takes no further close: run the close query here and let the waiting one go on.
    if (!eingeleitet && FormCloseQuery())
        closeGranted_ = true;
}

bool TForm1::keptOutWhileClosing(QObject* watched, QEvent* event) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The title strip stays usable: its sound switch still switches.
            return w != Panel1 && !Panel1->isAncestorOf(w);
        case QEvent::KeyPress: {
            const QString text = static_cast<QKeyEvent*>(event)->text().toUpper();
            return text != u"T" && text != u"M";
        }
        case QEvent::KeyRelease:
        case QEvent::Shortcut: return true;
        default: return false;
    }
}

void TForm1::FormClose()
{
    if (eingeleitet)
        return;
    eingeleitet = true;
    sound(Sound::beg, Wait::No);
    // Where the window slides out unmanaged, it changes hands during the farewell pause.
    if (!carryOut(timing::scaled(200)))
        QThread::msleep(timing::scaled(200));
    flow.run(GameFlow::Phase::SlideOut, 10);
    flow.waitWhile(GameFlow::Phase::SlideOut);
}

bool TForm1::carryOut(int pauseMs)
{
    // Sliding in unmanaged, it slides out so; minimised or hidden, it slides unseen.
    if (!slidesUnmanaged_ || unmanaged_ || !isVisible() || isMinimized())
        return false;
    const QDeadlineTimer end(pauseMs);
    QWindow* window = windowHandle();
    showCover();
    // A compositing window manager shows the cover a frame or more after it was mapped; the
    // window goes from the window manager once it has had the first half of the pause for that.
    QThread::msleep(pauseMs / 2);
    const QPoint place = carrier::withdraw(window);
    unmanaged_ = true;
    bool shown = false;
    QEventLoop wait;
    mapped::whenMapped(window, &wait, [&] {
        shown = true;
        if (end.hasExpired())
            wait.quit();
    });
    carrier::mapUnmanagedAt(window, place, int(end.remainingTime()));
    cover_->raise();
    // The rest of the pause (and, should the window not be on the screen by then, up to a
    // fifth of a second more): the window paints itself again under the cover, which then goes.
    QTimer::singleShot(end.remainingTime(), &wait, [&] {
        if (shown)
            wait.quit();
    });
    QTimer::singleShot(end.remainingTime() + 200, &wait, &QEventLoop::quit);
    wait.exec();
    if (shown)
        carrier::takeFocus(window);
    cover_->hide();
    return true;
}

void TForm1::rausTimer()
{
    const QPoint to = placed() - QPoint(40, 0);
    moveTo(to);
    // On Wayland, where the program moves no window, it just goes.
    if (to.x() + width() <= 0 || shape::nativeWayland())
        flow.stop();
}

void TForm1::FormDestroy()
{
    if (durch)
        return;
    durch = true;
    speichern();  // a failure to save is not reported
    bm.image = QImage();
}

void TForm1::endNow()
{
    if (flow.quitting())
        return;   // the program is already leaving (Qt takes down the closed window)
    speichern();  // the windows may never go the usual way
    eingeleitet = true;
    flow.quit();
    QCoreApplication::exit(0);
}

void TForm1::watchDisplay()
{
    const auto changed = [this] { WMDisplayChange(); };
    auto watch = [this, changed](QScreen* s) {
        connect(s, &QScreen::geometryChanged, this, changed);
    };
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    connect(qApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* s) {
        watch(s);
        changed();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, changed);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed);
    // A new scale of the desktop is a change of the display settings too.
    auto* desktop = new scale::DesktopWatch(this);
    connect(desktop, &scale::DesktopWatch::scaleChanged, this, changed);
}

void TForm1::WMDisplayChange()
{
    // A further change while the notice shows, or once the closing runs, changes nothing.
    if (beiende || eingeleitet)
        return;
    hide();
    beiende = true;
    if (Form3)
        Form3->close();
    if (TForm2* notice = noticeWindow())
        notice->showModal();
    close();
}
