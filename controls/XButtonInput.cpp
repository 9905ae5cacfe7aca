// Interaction of the gradient button: hover, press, release, click, and the window's Enter
// target (the button whose look says "Enter presses me").
//
// Every TXButton watches focus changes and keeps Fdef of all TXButtons of its window current;
// a key filter on the window presses enterTarget() when an Enter or Return reaches the window
// unhandled (its focus widget ignored it), and a focused TXButton handles Enter itself.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>

#include "controls/XButton.h"

// Presses the window's Enter target for an Enter or Return that no child took.
class TXButtonWindowKeys : public QObject {
public:
    static TXButtonWindowKeys* instance()
    {
        static QPointer<TXButtonWindowKeys> keys;
        if (keys.isNull()) {
            keys = new TXButtonWindowKeys(qApp);
        }
        return keys;
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        auto* window = qobject_cast<QWidget*>(watched);
        if (!TXButton::isEnterKey(key) || window == nullptr || !window->isWindow()) {
            return false;
        }
        TXButton* target = TXButton::enterTarget(window);
        if (target == nullptr || !target->isEnabled() || !target->isVisible()) {
            return false;
        }
        target->click();
        return true;
    }

private:
    using QObject::QObject;
};

bool TXButton::isEnterKey(const QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    return enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void TXButton::watchFocus()
{
    static QPointer<QCoreApplication> watchedApp;
    if (watchedApp == QCoreApplication::instance()) {
        return;
    }
    watchedApp = QCoreApplication::instance();
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (now != nullptr) {
            updateWindowButtons(now->window());
        }
    });
}

TXButton* TXButton::enterTarget(QWidget* window)
{
    if (window == nullptr) {
        return nullptr;
    }
    // A focused push button takes Enter itself; it is a TXButton in this program.
    if (auto* focused = qobject_cast<QPushButton*>(window->focusWidget())) {
        return qobject_cast<TXButton*>(focused);
    }
    for (TXButton* b : window->findChildren<TXButton*>()) {
        if (b->window() == window && b->isDefault()) {
            return b;
        }
    }
    return nullptr;
}

void TXButton::updateWindowButtons(QWidget* window)
{
    TXButton* target = enterTarget(window);
    for (TXButton* b : window->findChildren<TXButton*>()) {
        if (b->window() == window) {
            b->SetButtonStyle(b == target);
        }
    }
}

void TXButton::setDefault(bool enable)
{
    QPushButton::setDefault(enable);
    updateWindowButtons(window());
}

void TXButton::SetButtonStyle(bool ADefault)
{
    Fdef = ADefault;
    repaint();
}

void TXButton::hoch()
{
    Fdown = false;
    FCapt = FDrin;
    repaint();
}

void TXButton::MEnter()
{
    Fdown = FMerk;
    FCapt = !FMerk;
    FDrin = true;
    repaint();
}

void TXButton::MLeave()
{
    FDrin = false;
    hoch();
}

void TXButton::Capchg()
{
    FMerk = false;
    hoch();
}

void TXButton::MouseDown()
{
    Fdown = true;
    FMerk = true;
    FCapt = false;
    repaint();
}

void TXButton::MouseUp()
{
    hoch();
}

void TXButton::Click()
{
    hoch();
}

// Enter and leave come once each; Qt does not send them while the left button is held, so
// mouseMoveEvent reports them itself then, and the late leave after the release is ignored.
void TXButton::enterEvent(QEnterEvent* e)
{
    QPushButton::enterEvent(e);
    if (!FDrin) {
        MEnter();
    }
}

void TXButton::leaveEvent(QEvent* e)
{
    QPushButton::leaveEvent(e);
    if (FDrin) {
        MLeave();
    }
}

void TXButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        if (!FDrin) {
            MEnter();
        }
        MouseDown();
    }
    QPushButton::mousePressEvent(e);
}

void TXButton::mouseMoveEvent(QMouseEvent* e)
{
    if (FMerk) {
        const bool over = rect().contains(e->position().toPoint());
        if (over && !FDrin) {
            MEnter();
        } else if (!over && FDrin) {
            MLeave();
        }
    }
    QPushButton::mouseMoveEvent(e);
}

void TXButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing the left button ends the mouse grab that the press began.
    if (e->button() == Qt::LeftButton && FMerk) {
        Capchg();
    }
    if (e->button() == Qt::LeftButton) {
        MouseUp();
    }
    QPushButton::mouseReleaseEvent(e);  // clicks (nextCheckState) when released over it
}

// Every click passes here before clicked() is emitted: by mouse, Space, Enter, Alt+letter.
void TXButton::nextCheckState()
{
    Click();
    QPushButton::nextCheckState();
}

void TXButton::keyPressEvent(QKeyEvent* e)
{
    if (isEnterKey(e)) {
        click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

bool TXButton::event(QEvent* e)
{
    switch (e->type()) {
        case QEvent::Shortcut:
            // The accelerator letter clicks at once (QPushButton would animate the click for
            // 100 ms first); an ambiguous letter is left to QPushButton, which moves the focus.
            if (!static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
                click();
                return true;
            }
            break;
        case QEvent::Show:
        case QEvent::ParentChange:
            window()->installEventFilter(TXButtonWindowKeys::instance());
            if (FParentColor) {
                takeParentColor();
            }
            break;
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
        case QEvent::UngrabMouse:
            // The grab of a held press is lost without a release.
            if (FMerk) {
                Capchg();
            }
            break;
        default: break;
    }
    return QPushButton::event(e);
}
