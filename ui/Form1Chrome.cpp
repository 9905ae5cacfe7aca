// The title strip and the sound routine.

#include "platform/Resources.h"
#include "platform/Sound.h"
#include "ui/Controls.h"
#include "ui/TForm1.h"

void TForm1::sound(const QString* was, int wie)
{
    if (!game.ton || !player_)
        return;
    if (!was)
        player_->stop();
    else
        player_->play(*was, wie == 0);
}

void TForm1::anzeige()
{
    laut->setPicture(quorvex::res::bitmap(game.ton ? u"an" : u"aus"));
}

void TForm1::tonup()
{
    game.ton = !game.ton;
    sound(QStringLiteral("tst"), 1);
    anzeige();
}

void TForm1::minimi()
{
    sound(QStringLiteral("tst"), 0);
    showMinimized();
}

void TForm1::myActivate()
{
    Panel1->setColour(QColor(128, 0, 0));
}

void TForm1::mydeActivate()
{
    Panel1->setColour(QColor(128, 128, 128));
}

void TForm1::myRestore()
{
    sound(QStringLiteral("tst"), 1);
}
