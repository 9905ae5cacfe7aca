// The settings screen (option marks and the difficulty number) and the settings file.

#include "controls/XButton.h"
#include "platform/IniFile.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "ui/Accessible.h"
#include "ui/Controls.h"
#include "ui/Screen.h"
#include "ui/SettingsFile.h"
#include "ui/TForm1.h"

using namespace quorvex;

// The settings go into game first, because the three calls after that show what game holds. Status
// gets false so that loading makes no tick.
void TForm1::lesen()
{
    // Without a documents folder there is no file: the reader's defaults apply.
    IniFile ini(doku);
    game.settings() = Settings::read(IniSettingsStore(ini));
    einstellen();
    Status(false);
    anzeige();
}

void TForm1::einstellen()
{
    const QImage on = res::bitmap(u"unten");
    const QImage off = res::bitmap(u"oben");
    const QImage onDetail = res::bitmap(u"unten", screen::ratio());
    const QImage offDetail = res::bitmap(u"oben", screen::ratio());
    const auto mark = [&](TImage* img, bool set) {
        img->setPicture(set ? on : off, set ? onDetail : offDetail);
    };
    mark(r8, game.acht == 8);
    mark(r6, game.acht == 6);
    // Any count other than 8 or 6 marks r4, so exactly one of the three colour marks is set.
    mark(r4, game.acht != 8 && game.acht != 6);
    mark(rd, game.doppelt);
    mark(r12, game.letzte == 11);
    access::settingsChanged(this);
}

void TForm1::Status(bool b)
{
    if (b)
        sound(Sound::tst, Wait::No);
    Label6->setCaption(QString::number(game.difficulty()));
    // Half the difference in width centres Label4: with Label3 at 50 and 200 wide and Label4 80
    // wide, x becomes 50 + 60 = 110.
    Label4->move(Label3->x() + (Label3->width() - Label4->width()) / 2, Label4->y());
}

void TForm1::bei864(int i)
{
    // A visible XButton1 means the board is showing, where settings stay fixed. Pressing the count
    // already set changes nothing, so it makes no tick either.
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
    // Any value other than 11 becomes 11, which is the state r12 shows as marked.
    game.letzte = game.letzte == 11 ? 12 : 11;
    einstellen();
    Status(true);
}

void TForm1::speichern()
{
    if (doku.isEmpty()) {
        qCInfo(lcSettings) << "settings file not written: there is no documents folder";
        return;
    }
    IniFile ini(doku, IniFile::For::Writing);
    IniSettingsStore store(ini);
    game.settings().write(store);
    // The store only writes into ini; save() is what carries the values to the file.
    ini.save();
}

void TForm1::hookSettings()
{
    const std::pair<std::pair<TImage*, TLabel*>, void (TForm1::*)()> lines[] = {
        {{r8, l8}, &TForm1::r8MouseDown},
        {{r6, l6}, &TForm1::r6MouseDown},
        {{r4, l4}, &TForm1::r4MouseDown},
        {{rd, ld}, &TForm1::rdMouseDown},
        {{r12, l12}, &TForm1::r12MouseDown}};
    for (const auto& [controls, handler] : lines) {
        // The handler is copied into the lambda, since the connection outlives this local table.
        connect(controls.first, &TImage::mouseDown, this, [this, h = handler] { (this->*h)(); });
        connect(controls.second, &TLabel::mouseDown, this, [this, h = handler] { (this->*h)(); });
    }
}
