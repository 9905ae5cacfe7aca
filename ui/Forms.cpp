#include "ui/Forms.h"

#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

void createForms(quorvex::SoundPlayer* player)
{
    new TForm1(player);
    new TForm2(Form1);
    new TForm3(Form1);
}

void destroyForms()
{
    // The dialog belongs to the main window; it goes first so nothing is freed twice.
    delete Form3;
    delete Form2;
    delete Form1;
}
