// The settings screen: option marks and the difficulty number.

#include "controls/XButton.h"
#include "platform/Resources.h"
#include "ui/Controls.h"
#include "ui/TForm1.h"

using namespace quorvex;

void TForm1::lesen()
{
    // Until the settings file is read, the reader's defaults apply.
    game.letzte = 12;
    game.acht = 6;
    game.doppelt = false;
    game.ton = true;
    einstellen();
    Status(false);
    anzeige();
}

void TForm1::einstellen()
{
    const QImage on = res::bitmap(u"unten");
    const QImage off = res::bitmap(u"oben");
    r8->setPicture(game.acht == 8 ? on : off);
    r6->setPicture(game.acht == 6 ? on : off);
    r4->setPicture(game.acht != 8 && game.acht != 6 ? on : off);
    rd->setPicture(game.doppelt ? on : off);
    r12->setPicture(game.letzte == 11 ? on : off);
}

void TForm1::Status(bool b)
{
    if (b)
        sound(QStringLiteral("tst"), 1);
    Label6->setCaption(QString::number(game.difficulty()));
    Label4->move(Label3->x() + (Label3->width() - Label4->width()) / 2, Label4->y());
}

void TForm1::bei864(int i)
{
    if (XButton1->isVisible() || game.acht == i)
        return;
    game.acht = static_cast<std::uint8_t>(i);
    einstellen();
    Status(true);
}

void TForm1::dopp()
{
    if (XButton1->isVisible())
        return;
    game.doppelt = !game.doppelt;
    einstellen();
    Status(true);
}

void TForm1::b12()
{
    if (XButton1->isVisible())
        return;
    game.letzte = game.letzte == 11 ? 12 : 11;
    einstellen();
    Status(true);
}
