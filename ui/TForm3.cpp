#include "ui/TForm3.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "controls/XButton.h"
#include "platform/Resources.h"
#include "platform/WindowShape.h"
#include "ui/Captions.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Screen.h"
#include "ui/TForm1.h"

using namespace quorvex;

TForm3* Form3 = nullptr;

// A dialog of its parent, the main window: the window manager keeps it above that window,
// gives it no taskbar entry and minimises and restores it with it.
TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    Form3 = this;
    setObjectName(QStringLiteral("Form3"));
    setWindowIcon(res::mainIcon());
    setFixedSize(214, 141);
    screen::setWindowColour(this, QColor(187, 103, 11));
    setFont(screen::arial(19));

    Image1 = new TImage(this, QStringLiteral("Image1"));
    Image1->setCanvas(size(), QColor(187, 103, 11), screen::ratio());
    screen::useCursor(Image1, screen::crPointer);
    Label1 = new TLabel(this, QStringLiteral("Label1"), QStringLiteral("Spiel abbrechen?"),
                        screen::arial(19), QColor(255, 255, 128));
    Label1->move(33, 28);
    screen::useCursor(Label1, screen::crPointer);

    const auto button = [this](const char* name, const QString& caption, int left) {
        return designedButton(this, name, caption, QRect(left, 85, 64, 25), xbtnBrown,
                              QColor(187, 103, 11), screen::arialNarrow(16), QColor(128, 0, 0));
    };
    XButton1 = button("XButton1", QStringLiteral("&Ja"), 33);
    XButton1->setDefault(true);
    XButton2 = button("XButton2", QStringLiteral("&Nein"), 118);
    setTabOrder(XButton1, XButton2);
    connect(XButton1, &QPushButton::clicked, this, [this] { XButton1Click(); });
    connect(XButton2, &QPushButton::clicked, this, [this] { XButton2Click(); });
    FormCreate();
}

TForm3::~TForm3()
{
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::FormCreate()
{
    setWindowTitle(kAppTitle);
    if (Form1)
        Form1->makehig(Image1, QStringLiteral("hign"));
    setMask(screen::roundedRegion(width(), height(), 30));
}

void TForm3::showEvent(QShowEvent* event)
{
    // Runs before the window is mapped.
    screen::skipTaskbar(this);
    QWidget::showEvent(event);
    shape::roundCorners(windowHandle(), 30);
    FormShow();
}

void TForm3::FormShow()
{
    if (!Form1)
        return;
    Form1->aus->setToolTip(QStringLiteral("Programm beenden"));
    // A new question has no answer yet: closed without one, it means "Nein".
    Unit3::ende = false;
    Unit3::schon = false;
    mitte();
    Form1->XButton1->setEnabled(false);
    Form1->XButton2->setEnabled(false);
    activateWindow();
    XButton1->setFocus();
    ks(screen::crPointer);
}

void TForm3::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TForm3::FormClose()
{
    if (!Form1)
        return;
    Form1->aus->setToolTip(QStringLiteral("Programm beenden {Esc}"));
    Form1->dialogClosed();
    ks(screen::crHand);
}

void TForm3::mitte()
{
    if (!Form1)
        return;
    move(Form1->x() + (Form1->width() - width()) / 2,
         Form1->y() + (Form1->height() - height()) / 2);
}

void TForm3::ks(int i)
{
    for (TImage* peg : Form1->pegs())
        screen::useCursor(peg, i);
    Form1->kursor();
}

void TForm3::XButton1Click()
{
    if (!Unit3::doch)
        Form1->sound(QStringLiteral("tst"), 0);
    Unit3::ende = true;
    close();
}

void TForm3::XButton2Click()
{
    raus();
}

void TForm3::raus()
{
    Unit3::doch = false;
    Form1->sound(QStringLiteral("tst"), 0);
    Unit3::ende = false;
    close();
}

bool TForm3::FormKeyPress(QChar key)
{
    switch (key.toUpper().unicode()) {
        case 27: raus(); return true;
        case u'T': Form1->tonup(); return true;
        case u'M': Form1->minimi(); return true;
        // The dialog takes no text, so the plain accelerator letters answer too.
        case u'J': XButton1->click(); return true;
        case u'N': XButton2->click(); return true;
        default: return false;
    }
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && FormKeyPress(QChar(27)))
        return;
    const QString text = event->text();
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) && text.size() == 1 &&
        FormKeyPress(text[0]))
        return;
    QWidget::keyPressEvent(event);
}
