#include "ui/TForm3.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>

#include "controls/XButton.h"
#include "platform/Resources.h"
#include "platform/WindowShape.h"
#include "ui/Captions.h"
#include "ui/Controls.h"
#include "ui/Design.h"
#include "ui/GameFlow.h"
#include "ui/Screen.h"
#include "ui/TForm1.h"

using namespace quorvex;

namespace {

// A dialog of the main window. A Wayland compositor places a dialog where it likes (weston
// anywhere on the screen) and lets no client move it; a popup it places where the client
// asks, relative to its parent. There the question is a popup of the main window, centred
// over it (mitte): it takes the keyboard while it shows, and a click beside it closes it,
// which answers no.
Qt::WindowType questionKind()
{
    return shape::nativeWayland() ? Qt::Popup : Qt::Dialog;
}

}  // namespace

// A dialog of its parent, the main window: the window manager keeps it above that window,
// gives it no taskbar entry and minimises and restores it with it.
TForm3::TForm3(TForm1* owner)
    : QWidget(owner, questionKind() | Qt::FramelessWindowHint), owner_(owner)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowIcon(res::mainIcon());
    setFixedSize(214, 141);
    screen::setWindowColour(this, design::kWindowGround);
    setFont(screen::arial(19));

    Image1 = new TImage(this, QStringLiteral("Image1"));
    Image1->setCanvas(size(), design::kWindowGround, screen::ratio());
    screen::useCursor(Image1, screen::crPointer);
    Label1 = new TLabel(this, QStringLiteral("Label1"), QStringLiteral("Spiel abbrechen?"),
                        screen::arial(19), design::kPaleYellow);
    Label1->move(33, 28);
    screen::useCursor(Label1, screen::crPointer);

    const auto button = [this](const char* name, const QString& caption, int left) {
        return designedButton(this, name, caption, QRect(left, 85, 64, 25), xbtnBrown,
                              design::kWindowGround, screen::arialNarrow(16), design::kMaroon);
    };
    XButton1 = button("XButton1", QStringLiteral("&Ja"), 33);
    XButton1->setDefault(true);
    XButton2 = button("XButton2", QStringLiteral("&Nein"), 118);
    setTabOrder(XButton1, XButton2);
    connect(XButton1, &QPushButton::clicked, this, [this] { XButton1Click(); });
    connect(XButton2, &QPushButton::clicked, this, [this] { XButton2Click(); });
    FormCreate();
}

void TForm3::FormCreate()
{
    setWindowTitle(kAppTitle);
    owner_->makehig(Image1, QStringLiteral("hign"));
    setMask(screen::roundedRegion(width(), height(), 30));
    shape::clearCornersOnWayland(this, 30);
}

bool TForm3::ask(GameFlow& flow, const std::function<bool()>& ending)
{
    show();
    if (doch)
        owner_->sound(TForm1::Sound::tst, TForm1::Wait::No);
    flow.waitFor(this, &TForm3::hidden, [this, &ending] { return !isVisible() || ending(); });
    if (ending()) {
        close();
        return true;
    }
    return flow.quitting() || ende;
}

void TForm3::releasedOnStrip(bool closeImage)
{
    // A release while the question is open clears the flag, even one on the close image.
    doch = closeImage && !isVisible();
}

void TForm3::showEvent(QShowEvent* event)
{
    // Runs before the window is mapped.
    screen::skipTaskbar(this);
    QWidget::showEvent(event);
    shape::roundCorners(windowHandle(), 30);
    FormShow();
}

void TForm3::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit hidden();
}

void TForm3::FormShow()
{
    // A new question has no answer yet: closed without one, it means "Nein".
    ende = false;
    schon = false;
    mitte();
    owner_->questionOpens();
    activateWindow();
    XButton1->setFocus();
    // FormClose sets the pegs back to the hand cursor, so the two calls belong together.
    ks(screen::crPointer);
}

void TForm3::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TForm3::FormClose()
{
    owner_->dialogClosed();
    ks(screen::crHand);
}

void TForm3::mitte()
{
    // On Wayland, where only the compositor knows where the main window stands, Qt takes it
    // to stand at the top left; the popup is placed relative to that.
    const QWindow* main = owner_->windowHandle();
    const QPoint origin = shape::nativeWayland() && main ? main->geometry().topLeft() : owner_->pos();
    move(origin.x() + (owner_->width() - width()) / 2,
         origin.y() + (owner_->height() - height()) / 2);
}

void TForm3::ks(int i)
{
    for (TImage* peg : owner_->pegs())
        screen::useCursor(peg, i);
    owner_->kursor();
}

void TForm3::XButton1Click()
{
    if (!doch)
        owner_->sound(TForm1::Sound::tst, TForm1::Wait::UntilEnd);
    ende = true;
    close();
}

void TForm3::XButton2Click()
{
    raus();
}

void TForm3::raus()
{
    doch = false;
    owner_->sound(TForm1::Sound::tst, TForm1::Wait::UntilEnd);
    ende = false;
    close();
}

bool TForm3::FormKeyPress(QChar key)
{
    // Upper-casing lets "j" and "J" answer alike; 27 is Escape and is unaffected.
    switch (key.toUpper().unicode()) {
        case 27: raus(); return true;
        case u'T': owner_->tonup(); return true;
        case u'M': owner_->minimi(); return true;
        // The dialog takes no text, so the plain accelerator letters answer too.
        case u'J': XButton1->click(); return true;
        case u'N': XButton2->click(); return true;
        default: return false;
    }
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // As in the main window, a key pressed with Alt, Ctrl or the logo key held is no command.
    if (!screen::heldWithModifier(event)) {
        // Escape is recognised by its key code, so it does not depend on the text of the event.
        if (event->key() == Qt::Key_Escape && FormKeyPress(QChar(27)))
            return;
        // Keys that yield no text, such as the arrows, fall through to the base class.
        const QString text = event->text();
        if (text.size() == 1 && FormKeyPress(text[0]))
            return;
    }
    QWidget::keyPressEvent(event);
}
