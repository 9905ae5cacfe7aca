#include "ui/Forms.h"

#include <memory>

#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;

namespace {

// The windows, owned here from createForms to destroyForms. A process that ends by exit()
// before destroyForms (Qt ends it so when the connection to the display breaks) leaves them
// to the end of the process: taking a window down needs the display.
struct Windows {
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    ~Windows()
    {
        (void)form3.release();
        (void)form2.release();
        (void)form1.release();
    }
};
Windows windows;

}  // namespace

void createMainWindow(quorvex::SoundPlayer* player)
{
    windows.form1 = std::make_unique<TForm1>(player);
    Form1 = windows.form1.get();
}

void createQuestion()
{
    windows.form3 = std::make_unique<TForm3>(Form1);
    Form3 = windows.form3.get();
}

void createForms(quorvex::SoundPlayer* player)
{
    createMainWindow(player);
    createQuestion();
}

TForm2* noticeWindow()
{
    if (!windows.form2 && Form1) {
        windows.form2 = std::make_unique<TForm2>(Form1);
        Form2 = windows.form2.get();
    }
    return Form2;
}

void destroyForms()
{
    // The two dialogs belong to the main window: they go first, so nothing is freed twice.
    Form3 = nullptr;
    windows.form3.reset();
    Form2 = nullptr;
    windows.form2.reset();
    Form1 = nullptr;
    windows.form1.reset();
}
