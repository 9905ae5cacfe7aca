// The program's entry: one instance per user, the three windows in their order, the loop.

#include <QApplication>
#include <QWidget>

#include "platform/DisplayScale.h"
#include "platform/Resources.h"
#include "platform/SdlSound.h"
#include "platform/SingleInstance.h"
#include "ui/Accessible.h"
#include "ui/Captions.h"
#include "ui/Forms.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

namespace {

// The window places itself (slide-in, slide-out, drag by the title strip), which a Wayland
// compositor does not allow; in a Wayland session the program runs through XWayland.
void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsSet("DISPLAY"))
        return;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// Restores (when minimised) and brings to the front our top-level window with `caption`.
void bringToFront(const QString& caption)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() != caption)
            continue;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
        return;
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    quorvex::SingleInstance instance(quorvex::kMutexName);
    if (!instance.acquire()) {
        // A second start: no window, no settings, no sound; just wake the first.
        QCoreApplication core(argc, argv);
        instance.requestActivation(quorvex::kMainCaption);
        return 0;
    }

    preferX11();
    // One factor for the whole run, decided before Qt connects to the display.
    quorvex::scale::applyAtStart(argc, argv, TForm1::windowSize());
    QApplication app(argc, argv);
    QApplication::setApplicationName(quorvex::kAppTitle);
    QApplication::setWindowIcon(quorvex::res::mainIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    quorvex::res::registerFonts();
    quorvex::access::install();

    QObject::connect(&instance, &quorvex::SingleInstance::activationRequested, &app, &bringToFront);
    instance.listen();

    quorvex::SdlSound speaker;
    createForms(&speaker);
    Form1->setWindowTitle(quorvex::kMainCaption);

    Form1->show();
    const int rc = app.exec();
    instance.release();

    destroyForms();
    return rc;
}
