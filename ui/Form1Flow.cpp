// A game from the start click to win, loss or abort: buttons, lid drop, peg slides,
// scoring, the keyboard commands.
//
// Input that arrives while a peg slides or the lid drops is taken at once; the animation
// then checks, at each of its waits, whether its game is still the one being played, and
// when it is not (aborted, settings screen opened, program closing) it stops without
// painting, scoring or showing anything for that game. During the lid drop the two game
// buttons stay disabled until the lid is down, also after the abort question was closed.

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>
#include <QToolTip>
#include <QWindow>

#include "controls/XButton.h"
#include "ui/Accessible.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Screen.h"
#include "ui/Slide.h"
#include "ui/TForm1.h"
#include "ui/TForm3.h"
#include "ui/Wait.h"

using namespace quorvex;

namespace {
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
}  // namespace

void TForm1::hookFlow()
{
    for (TImage* peg : pegs())
        connect(peg, &TImage::mouseUp, this, [this, peg](Qt::MouseButton) { myMouseUp(peg); });
    connect(XButton1, &QPushButton::clicked, this, [this] { XButton1Click(); });
    connect(XButton2, &QPushButton::clicked, this, [this] { XButton2Click(); });
    connect(XButton3, &QPushButton::clicked, this, [this] { XButton3Click(); });
    qApp->installEventFilter(this);
}

bool TForm1::stale(int gameNumber) const
{
    return wait::quitting() || gameNumber != gameNumber_ || !lauf;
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
    // and back: the shape and the control under the pointer follow what moved.
    const QPoint p = QCursor::pos();
    QCursor::setPos(p + QPoint(1, 0));
    QCursor::setPos(p);
}

// Stops a lid drop that belongs to a game that has just ended.
void TForm1::endLidDrop()
{
    if (lidDropping_) {
        Timer1.setInterval(0);
        lidDropping_ = false;
    }
}

void TForm1::XButton1Click()
{
    schluss->hide();
    schlussf->hide();
    if (!beiende)
        sound(QStringLiteral("tst"), 0);
    if (lauf) {
        if (abbruch() && !beiende) {
            x1();
            lauf = false;
            ++gameNumber_;
            endLidDrop();
            deckel->move(deckel->x(), dcklo);
            no->show();
            visi(false);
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
    lauf = true;
    const int thisGame = ++gameNumber_;
    wait::processPending();
    if (stale(thisGame))
        return;
    QThread::msleep(slp);
    slp = 222;
    // The lid drop shares the window's timer with the slide-in; let that finish first.
    wait::whileTrue([this] { return slidingIn_; });
    lidDropping_ = true;
    Timer1.setInterval(12);
    wait::whileTrue([this] { return Timer1.interval() > 0; });
    if (stale(thisGame))
        return;
    frage->hide();
    XButton1->setshd(xbtnRed);
    XButton1->setFontColor(kMaroon);
    game.vorgabe();
    visi(true);
    lbl5(true);
}

void TForm1::myTimer()
{
    deckel->move(deckel->x(), deckel->y() + 4);
    if (deckel->y() < dcklu)
        return;
    const int thisGame = gameNumber_;
    Timer1.setInterval(0);
    lidDropping_ = false;
    wait::processPending();
    if (stale(thisGame))
        return;
    sound(QStringLiteral("no"), 1);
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
        sound(QStringLiteral("tst"), 0);
    if (!abbruch() || beiende)
        return;
    Label7->hide();
    slp = 1;
    lauf = false;
    ++gameNumber_;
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
    Unit3::doch = false;
    sound(QStringLiteral("tst"), 0);
    XButton1->setText(QStringLiteral("&Start"));
    teil2();
    XButton3->hide();
    visv(false);
    Label7->setVisible(game.doppelt);
}

void TForm1::myMouseUp(TImage* peg)
{
    if (akt || game.zeile == 13 || (Form3 && Form3->isVisible()) || !lauf || lidDropping_)
        return;
    sound(QStringLiteral("stn"), 1);
    merk = peg->pos();
    rutsch(peg, ziel);
}

void TForm1::rutsch(TImage* Sender, QPoint wohin)
{
    akt = true;
    const int thisGame = gameNumber_;
    const float stepw = slide::stepFor(wohin.x() - Sender->x());
    const float steps = slide::stepFor(wohin.y() - Sender->y());
    // One horizontal step toward the left edge wt, one vertical step toward the top edge wt.
    const auto seitel = [stepw](TImage* ig, int wt) {
        ig->move(slide::next(ig->x(), wt, stepw), ig->y());
    };
    const auto seiteo = [steps](TImage* ig, int wt) {
        ig->move(ig->x(), slide::next(ig->y(), wt, steps));
    };
    do {
        Sender->show();
        seitel(Sender, wohin.x());
        seiteo(Sender, wohin.y());
        wait::forMs(25);
        if (stale(thisGame)) {
            // The game ended while the peg was on its way: put it back, score nothing.
            Sender->move(merk);
            akt = false;
            return;
        }
    } while (Sender->pos() != wohin);

    drawOnBoard(ziel.x(), ziel.y() - 39, Sender->picture(), Sender->detail(), true,
                Sender->keyColor());
    Sender->move(merk);
    const int colour = Sender->Tag;
    ++game.erlaubt[colour];
    if (game.usedUp(colour))
        Sender->hide();
    game.gitter[game.zeile][game.spalte] = colour;

    if (game.spalte == 3) {
        pfeil->move(pfeil->x(), pfeil->y() + 55);
        pfeil2->move(pfeil2->x(), pfeil->y());
        game.spalte = 0;
        game.schwarz();
        game.weiss();
        ++game.zeile;
        game.erlaubt.fill(0);
        XButton1->setFocus();
        if (game.vergl()) {
            x1();
            lauf = false;
            deckel->move(deckel->x(), dcklo);
            smil->show();
            schluss->show();
            visi(false);
            sound(QStringLiteral("ende"), 1);
            wo();
        } else if (game.lost()) {
            x1();
            sound(QStringLiteral("bells"), 1);
            lauf = false;
            deckel->move(deckel->x(), dcklo);
            no->show();
            visi(false);
            kopf->show();
            schlussf->show();
            verloren->show();
            lbl5(false);
            markWrongPegs();
        } else {
            visi(true);
            sound(QStringLiteral("blub"), 0);
        }
    } else {
        ++game.spalte;
    }
    makeziel();
    akt = false;
    access::boardChanged(this);
    kursor();
}

bool TForm1::FormKeyPress(QChar key)
{
    const QChar k = key.toUpper();
    const QString caption = XButton1->text();
    const bool gameButtonUsable = XButton1->isVisible() && XButton1->isEnabled();
    if (key == QChar(27)) {
        requestClose();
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
    if (!lauf)
        return true;
    Form3->show();
    if (Unit3::doch)
        sound(QStringLiteral("tst"), 1);
    while (Form3->isVisible()) {
        wait::whileTrue([this] { return Form3->isVisible() && !beiende && !wait::quitting(); });
        if (beiende) {
            Form3->close();
            return true;
        }
        if (wait::quitting())
            return true;
    }
    return Unit3::ende;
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
            if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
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
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            myRestore();
    }
    QWidget::changeEvent(event);
}

void TForm1::dialogClosed()
{
    if (lidDropping_)
        return;
    XButton1->setEnabled(true);
    XButton2->setEnabled(true);
}
