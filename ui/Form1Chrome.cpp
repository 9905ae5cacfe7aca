// The title strip and the sound routine.

#include <QThread>
#include <QWindow>

#include <utility>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/WindowShape.h"
#include "ui/Accessible.h"
#include "ui/Controls.h"
#include "ui/Design.h"
#include "ui/Forms.h"
#include "ui/Screen.h"
#include "ui/TForm1.h"
#include "ui/TForm3.h"
#include "ui/TimeScale.h"

void TForm1::sound(Sound was, Wait wie)
{
    if (!player_)
        return;
    if (!game.ton) {
        qCInfo(quorvex::lcSound).noquote()
            << "sound" << quorvex::soundName(was) << "not played: sound is off";
        return;
    }
    player_->play(was, wie);
}

void TForm1::anzeige()
{
    const auto name = game.ton ? u"an" : u"aus";
    laut->setPicture(quorvex::res::bitmap(name),
                     quorvex::res::bitmap(name, quorvex::screen::ratio()));
    quorvex::access::settingsChanged(this);
}

void TForm1::tonup()
{
    game.ton = !game.ton;
    sound(Sound::tst, Wait::No);
    anzeige();
}

void TForm1::minimi()
{
    sound(Sound::tst, Wait::UntilEnd);
    showMinimized();
}

void TForm1::myActivate()
{
    Panel1->setColour(quorvex::design::kMaroon);
}

void TForm1::mydeActivate()
{
    Panel1->setColour(quorvex::design::kGrey);
}

void TForm1::myRestore()
{
    sound(Sound::tst, Wait::No);
}

namespace {

// The start of a drag of `tco` (the main window): where the pointer holds it, `pointer` on
// the screen. A Wayland compositor moves no window for its client: there the compositor is
// asked to move the window itself, with the pointer, until the button is released.
void festlegen(TForm1* tco, QPoint pointer)
{
    if (quorvex::shape::nativeWayland()) {
        if (QWindow* window = tco->windowHandle())
            window->startSystemMove();
        return;
    }
    tco->drag.festlegen(pointer, tco->pos());
}

// One step of the drag, the pointer at `pointer`: the window follows it, its size unchanged.
void verschieben(TForm1* tco, QPoint pointer)
{
    if (tco->drag.isdown)
        tco->move(tco->drag.verschieben(pointer));
}

}  // namespace

void TForm1::hookChrome()
{
    Panel1->setMouseTracking(true);
    connect(Panel1, &TPanel::mouseDown, this,
            [this](Qt::MouseButton, QPoint pointer) { Panel1MouseDown(pointer); });
    connect(Panel1, &TPanel::mouseMove, this, [this](Qt::MouseButtons held, QPoint pointer) {
        // The window never hears the release of a press that it was minimised or hidden
        // during: a move without a button held ends that drag.
        if (held == Qt::NoButton)
            Panel1MouseUp();
        Panel1MouseMove(pointer);
    });
    connect(Panel1, &TPanel::mouseUp, this, [this](Qt::MouseButton) { Panel1MouseUp(); });
    for (TImage* img : {laut, min, aus})
        connect(img, &TImage::mouseDown, this, [this, img](Qt::MouseButton) { ausMouseDown(img); });
    connect(laut, &TImage::mouseUp, this, [this](Qt::MouseButton) { lautMouseUp(); });
    for (TImage* img : {min, aus})
        connect(img, &TImage::mouseUp, this, [this, img](Qt::MouseButton) { ausMouseUp(img); });
}

void TForm1::Panel1MouseDown(QPoint pointer)
{
    festlegen(this, pointer);
}

void TForm1::Panel1MouseMove(QPoint pointer)
{
    verschieben(this, pointer);
    if (Form3)
        Form3->mitte();
}

void TForm1::Panel1MouseUp()
{
    drag.release();
}

void TForm1::ausMouseDown(TImage* img)
{
    if (!Form3->closeUnderWay()) {
        img->move(img->x() + 1, img->y() + 1);
        pressedIn_ = img;
    }
}

void TForm1::releasePressedIn()
{
    if (pressedIn_)
        pressedIn_->move(pressedIn_->x() - 1, pressedIn_->y() - 1);
    pressedIn_ = nullptr;
}

void TForm1::lautMouseUp()
{
    // Only an image pressed in goes back: a restore may have put it back already.
    const bool pressedIn = std::exchange(pressedIn_, nullptr) == laut;
    if (pressedIn && !Form3->closeUnderWay())
        laut->move(laut->x() - 1, laut->y() - 1);
    tonup();
    GameFlow::processPending();
    QThread::msleep(quorvex::timing::scaled(225));
}

void TForm1::ausMouseUp(TImage* img)
{
    const bool pressedIn = std::exchange(pressedIn_, nullptr) == img;
    if (Form3->closeUnderWay())
        return;
    Form3->releasedOnStrip(img == aus);
    if (pressedIn)
        img->move(img->x() - 1, img->y() - 1);
    GameFlow::processPending();
    if (img == aus) {
        Form3->closeStarts();
        requestClose();
    } else {
        minimi();
    }
}
