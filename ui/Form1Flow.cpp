// A game from the start click to win, loss or abort: buttons, lid drop, peg slides and
// what a placed peg shows (the rules decide it in Game::place), the keyboard commands (the
// digit keys on the board place pegs as clicks on the palette do).
//
// Input that arrives while a peg slides or the lid drops is taken at once; the animation
// then checks, at each of its waits, whether its game is still the one being played, and
// when it is not (aborted, settings screen opened, program closing) it stops without
// painting, scoring or showing anything for that game. During the lid drop the two game
// buttons stay disabled until the lid is down, also after the abort question was closed.

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QTimer>
#include <QLabel>
#include <QThread>
#include <QToolTip>
#include <QWindow>

#include <utility>

#include "controls/XButton.h"
#include "platform/WindowShape.h"
#include "ui/Accessible.h"
#include "ui/Controls.h"
#include "ui/Design.h"
#include "ui/Forms.h"
#include "ui/Screen.h"
#include "ui/Slide.h"
#include "ui/TForm1.h"
#include "ui/TForm3.h"
#include "ui/TimeScale.h"

using namespace quorvex;

using design::kMaroon;
using design::kNavy;
using design::kStripHeight;

void TForm1::hookFlow()
{
    for (TImage* peg : pegs())
        connect(peg, &TImage::mouseUp, this, [this, peg](Qt::MouseButton) { myMouseUp(peg); });
    connect(XButton1, &QPushButton::clicked, this, [this] { XButton1Click(); });
    connect(XButton2, &QPushButton::clicked, this, [this] { XButton2Click(); });
    connect(XButton3, &QPushButton::clicked, this, [this] { XButton3Click(); });
    qApp->installEventFilter(this);
}

void TForm1::x1()
{
    XButton1->setText(QStringLiteral("&Neu"));
    XButton1->setshd(xbtnBlue);
    XButton1->setFontColor(kNavy);
}

void TForm1::kursor()
{
    // A warp to the spot the pointer already is brings no motion on X11, so step aside
    // and back: the shape and the control under the pointer follow what moved. Wayland lets
    // no client warp the pointer (Qt would say so on the terminal each time).
    if (quorvex::shape::nativeWayland())
        return;
    const QPoint p = QCursor::pos();
    QCursor::setPos(p + QPoint(1, 0));
    QCursor::setPos(p);
}

// Stops a lid drop that belongs to a game that has just ended.
void TForm1::endLidDrop()
{
    flow.stop(GameFlow::Phase::LidDrop);
}

void TForm1::XButton1Click()
{
    schluss->hide();
    schlussf->hide();
    if (!beiende)
        sound(Sound::tst, Wait::UntilEnd);
    if (flow.lauf()) {
        if (abbruch() && !beiende) {
            game.giveUp();
            endLidDrop();
            gameOver(no);
            lbl5(false);
            XButton1->setEnabled(true);
            XButton2->setEnabled(true);
            access::boardChanged(this);
        }
        return;
    }

    leerg();
    leerk();
    access::boardChanged(this);
    for (QWidget* w : std::initializer_list<QWidget*>{herz, gewonnen, kopf, verloren})
        w->hide();
    XButton1->setEnabled(false);
    XButton2->setEnabled(false);
    game.start();
    const int thisGame = flow.gameStarts();
    GameFlow::processPending();
    if (flow.stale(thisGame))
        return;
    QThread::msleep(timing::scaled(flow.slp()));
    flow.paused();
    // The lid drop shares the window's timer with the slide-in; let that finish first.
    flow.waitWhile(GameFlow::Phase::SlideIn);
    flow.run(GameFlow::Phase::LidDrop, 12);
    flow.waitWhile(GameFlow::Phase::LidDrop);
    if (flow.stale(thisGame))
        return;
    frage->hide();
    XButton1->setshd(xbtnRed);
    XButton1->setFontColor(kMaroon);
    game.vorgabe();
    visi(true);
    lbl5(true);
}

// The lid is down: what belongs to that moment happens here, also under a question that
// was opened during the drop. The rest of the start (code drawn, palette shown) follows in
// XButton1Click when its wait returns, which under such a question is once it has closed.
void TForm1::myTimer()
{
    deckel->move(deckel->x(), deckel->y() + 4);
    if (deckel->y() < board.dcklu)
        return;
    const int thisGame = flow.game();
    flow.stop();
    GameFlow::processPending();
    if (flow.stale(thisGame))
        return;
    sound(Sound::no, Wait::No);
    // Under an open question the game buttons stay off; they come back when it closes.
    if (!(Form3 && Form3->isVisible())) {
        XButton1->setEnabled(true);
        XButton2->setEnabled(true);
    }
    XButton1->setText(QStringLiteral("&Abbruch"));
    Label7->setVisible(game.doppelt);
    XButton1->setFocus();
    kursor();
}

void TForm1::XButton2Click()
{
    schluss->hide();
    schlussf->hide();
    if (!beiende)
        sound(Sound::tst, Wait::UntilEnd);
    if (!abbruch() || beiende)
        return;
    Label7->hide();
    flow.settingsOpened();
    flow.gameEnds();
    // The board goes: no game is on it until "Weiter" builds the next one.
    game.newBoard();
    endLidDrop();
    visi(false);
    deckel->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{herz, gewonnen, kopf, verloren, smil, no, frage})
        w->hide();
    XButton1->hide();
    XButton2->hide();
    XButton1->setEnabled(true);
    XButton2->setEnabled(true);
    XButton3->show();
    leuchtv(false);
    x1();
    makehig(hig, QStringLiteral("hig"));
    visv(true);
    access::boardChanged(this);
    repaint();
}

void TForm1::XButton3Click()
{
    Form3->settingsLeft();
    // The board is drawn on the canvas once the click has been heard; the canvas's pixels
    // are made meanwhile.
    hig->makeCanvasAside();
    sound(Sound::tst, Wait::UntilEnd);
    XButton1->setText(QStringLiteral("&Start"));
    teil2();
    XButton3->hide();
    visv(false);
    Label7->setVisible(game.doppelt);
}

void TForm1::myMouseUp(TImage* peg)
{
    if (flow.akt() || game.zeile == kRows || (Form3 && Form3->isVisible()) || !flow.lauf() ||
        flow.phase() == GameFlow::Phase::LidDrop)
        return;
    sound(Sound::stn, Wait::No);
    merk = peg->pos();
    rutsch(peg, board.ziel);
}

bool TForm1::slide(TImage* Sender, QPoint wohin)
{
    const int thisGame = flow.game();
    const float stepw = slide::stepFor(wohin.x() - Sender->x());
    const float steps = slide::stepFor(wohin.y() - Sender->y());
    // One horizontal step toward the left edge wt, one vertical step toward the top edge wt.
    const auto seitel = [stepw](TImage* ig, int wt) {
        ig->move(slide::next(ig->x(), wt, stepw), ig->y());
    };
    const auto seiteo = [steps](TImage* ig, int wt) {
        ig->move(ig->x(), slide::next(ig->y(), wt, steps));
    };
    GameFlow::Pace pace(flow, 25);
    do {
        Sender->show();
        seitel(Sender, wohin.x());
        seiteo(Sender, wohin.y());
        pace.next();
        if (flow.stale(thisGame))
            return false;
    } while (Sender->pos() != wohin);
    return true;
}

void TForm1::gameOver(TImage* face)
{
    x1();
    flow.gameEnds();
    deckel->move(deckel->x(), board.dcklo);
    face->show();
    visi(false);
}

void TForm1::rutsch(TImage* Sender, QPoint wohin)
{
    flow.slideStarts();
    if (!slide(Sender, wohin)) {
        // The game ended while the peg was on its way: put it back, score nothing.
        Sender->move(merk);
        flow.slideEnds();
        return;
    }
    drawOnBoard(board.ziel.x(), board.ziel.y() - kStripHeight, Sender->picture(), Sender->detail(),
                true, Sender->keyColor());
    Sender->move(merk);
    const Placed placed = game.place(Sender->Tag);
    if (placed.usedUp)
        Sender->hide();
    if (placed.rowComplete) {
        pfeil->move(pfeil->x(), pfeil->y() + 55);
        pfeil2->move(pfeil2->x(), pfeil->y());
        XButton1->setFocus();
        switch (placed.outcome) {
            case Placed::Outcome::Won:
                gameOver(smil);
                schluss->show();
                sound(Sound::ende, Wait::No);
                wo();
                break;
            case Placed::Outcome::Lost:
                gameOver(no);
                sound(Sound::bells, Wait::No);
                kopf->show();
                schlussf->show();
                verloren->show();
                lbl5(false);
                markWrongPegs();
                break;
            case Placed::Outcome::Playing:
                visi(true);
                sound(Sound::blub, Wait::UntilEnd);
                break;
            case Placed::Outcome::None:
            case Placed::Outcome::GivenUp:
                break;  // a placed peg neither starts nor gives up a game
        }
    }
    makeziel();
    flow.slideEnds();
    access::boardChanged(this);
    kursor();
}

void TForm1::placeByKey(int colour)
{
    // A peg that is not shown takes no click: a colour not in play, one used up in the row,
    // or the whole palette while no row is open.
    if (colour < game.acht && pegs()[colour]->isVisible())
        myMouseUp(pegs()[colour]);
}

bool TForm1::FormKeyPress(QChar key)
{
    const QChar k = key.toUpper();
    const QString caption = XButton1->text();
    const bool gameButtonUsable = XButton1->isVisible() && XButton1->isEnabled();
    if (key == QChar(27)) {
        requestClose();
    } else if (k >= u'1' && k <= u'9' && XButton1->isVisible()) {
        placeByKey(k.digitValue() - 1);
    } else if (k == u'4' || k == u'6' || k == u'8') {
        bei864(k.digitValue());
    } else if (k == u'D') {
        dopp();
    } else if (k == u'B') {
        b12();
    } else if (k == u'T') {
        tonup();
    } else if (k == u'M') {
        minimi();
    } else if (k == u'A' || k == u'S' || k == u'N') {
        const QString wanted = k == u'A'   ? QStringLiteral("&Abbruch")
                               : k == u'S' ? QStringLiteral("&Start")
                                           : QStringLiteral("&Neu");
        if (gameButtonUsable && caption == wanted)
            XButton1Click();
    } else {
        return false;
    }
    return true;
}

void TForm1::FormActivate()
{
    if (Form3 && Form3->isVisible() && QCursor::pos().y() > y() + Panel1->height())
        Form3->activateWindow();
}

bool TForm1::abbruch()
{
    return !flow.lauf() || Form3->ask(flow, [this] { return beiende; });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->inherits("QTipLabel")) {
        auto* tip = static_cast<QLabel*>(watched);
        if (tip->devicePixelRatioF() < 1) {
            paintSmallHint(tip);
            return true;
        }
    }
    if (eingeleitet && keptOutWhileClosing(watched, event))
        return true;
    // Qt drops a close request of the window system that arrives while the close handler
    // runs; one that comes while an earlier request waits for its answer is taken here.
    if (event->type() == QEvent::Close && closeQueryWaits_ && watched == windowHandle()) {
        requestClose();
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && !w->toolTip().isEmpty()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            QToolTip::showText(help->globalPos() + QPoint(0, 15), w->toolTip(), w);
            return true;
        }
    }
    // The window sees every typed character of its controls before they do.
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (screen::heldWithModifier(key))
                return false;
            if (key->key() == Qt::Key_Escape)
                return FormKeyPress(QChar(27));
            const QString text = key->text();
            if (text.size() == 1 && text[0].isPrint())
                return FormKeyPress(text[0]);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // The window's size is fixed and it places itself: a maximise or full-screen state
        // that a window manager sets anyway is taken back, and the window goes back to where
        // the program had put it (the window manager may have moved it already).
        const auto larger = Qt::WindowMaximized | Qt::WindowFullScreen;
        if ((windowState() & larger) && !(change->oldState() & larger)) {
            const QPoint place = ownPlace_.value_or(normalGeometry().topLeft());
            QTimer::singleShot(0, this, [this, larger, place] {
                setWindowState(windowState() & ~larger);
                move(place);
            });
        }
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) {
            if (owedPlace_)
                move(*std::exchange(owedPlace_, std::nullopt));
            releasePressedIn();
            myRestore();
        }
    }
    QWidget::changeEvent(event);
}

void TForm1::moveEvent(QMoveEvent* event)
{
    // The program's own moves (the slides, the drag) come as moves it made itself; a window
    // manager's come from outside (spontaneous).
    if (!event->spontaneous() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        ownPlace_ = pos();
    QWidget::moveEvent(event);
}

void TForm1::questionOpens()
{
    aus->setToolTip(QStringLiteral("Programm beenden"));
    XButton1->setEnabled(false);
    XButton2->setEnabled(false);
}

void TForm1::dialogClosed()
{
    aus->setToolTip(QStringLiteral("Programm beenden {Esc}"));
    if (flow.phase() == GameFlow::Phase::LidDrop)
        return;
    XButton1->setEnabled(true);
    XButton2->setEnabled(true);
}
