// The program's entry: one instance per user, the three windows in their order, the loop.

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "CommandLine.h"
#include "Ending.h"
#include "Threads.h"
#include "platform/DisplayScale.h"
#include "platform/Resources.h"
#include "platform/SessionBus.h"
#include "platform/SingleInstance.h"
#include "platform/Speaker.h"
#include "ui/Accessible.h"
#include "ui/Captions.h"
#include "ui/Forms.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

namespace {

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

// Two descriptors kept for the settings file, written as the program ends (its folder and
// the file): where few may be open, the toolkit's would otherwise have taken the last.
std::array<int, 2> g_spare{-1, -1};

void keepSpareDescriptors()
{
    for (int& fd : g_spare)
        fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void freeSpareDescriptors()
{
    for (int& fd : g_spare) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// Qt ends the process with exit() when the connection to the display breaks; the settings
// are saved on the way out.
void saveAtExit()
{
    freeSpareDescriptors();
    if (Form1)
        Form1->FormDestroy();
}

// Runs `then` once `widget` has been painted for the first time (or after `latest` ms, should
// it not be).
void afterFirstPaint(QWidget* widget, int latest, std::function<void()> then)
{
    struct Watch : QObject {
        std::function<void()> then;
        void fire()
        {
            if (!then)
                return;
            auto f = std::move(then);
            then = nullptr;
            f();
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && then)
                QTimer::singleShot(0, this, &Watch::fire);  // once the paint is on screen
            return false;
        }
    };
    auto* watch = new Watch;
    watch->setParent(widget);
    watch->then = std::move(then);
    widget->installEventFilter(watch);
    QTimer::singleShot(latest, watch, &Watch::fire);
}

}  // namespace

int main(int argc, char* argv[])
{
    // --help, --version and a bad option answer here: no display, no settings, no first
    // instance woken. Otherwise the platform is chosen here (in a Wayland session, X11
    // through XWayland: app/Platform.h).
    std::optional<double> userScale;
    if (const auto status = quorvex::cli::handle(argc, argv, userScale))
        return *status;

    quorvex::bus::settleAtStart();  // before any thread: no D-Bus autolaunch (SessionBus.h)
    quorvex::SingleInstance instance(quorvex::kMutexName);
    // A second start: no window, no settings, no sound; it has woken the first. A start
    // that met a first instance on its way out has waited for it to end and goes on here.
    if (instance.start(quorvex::kMainCaption) == quorvex::SingleInstance::Start::Second)
        return 0;

    // The window paints small parts many times a second (slides, the lid). Through shared
    // memory each of them costs a round trip to the X server before the next may be drawn;
    // sent in the request, none does.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // One factor for the whole run, decided before Qt connects to the display.
    quorvex::scale::applyAtStart(userScale, TForm1::windowSize());
    // A termination from here on saves and ends once the loop runs.
    Ending::catchSignals();
    const bool limited = quorvex::threads::limited();
    if (limited) {
        quorvex::threads::shareHeap();
        keepSpareDescriptors();
    }
    if (limited && !quorvex::threads::roomForToolkit()) {
        std::fputs(
            "Quorvex: too few processes or open files allowed (ulimit -u, -n, -v) "
            "for the toolkit's threads; not started\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // The toolkit paints nothing into a window of fewer bits per pixel (it has no image
    // format for one): say so instead of showing a black window.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() < 15) {
        std::fprintf(stderr,
                     "Quorvex: the display shows %d bits per pixel; the game needs at least 15 "
                     "(thousands of colours)\n",
                     screen->depth());
        return 1;
    }
    quorvex::threads::keepPool();
    // Where threads are scarce, the accessibility bridge, whose session bus connection needs
    // a thread of the toolkit's, is made before the program's own threads take the room.
    if (limited)
        QAccessible::isActive();
    // With a session bus, the accessibility bridge connects to it as the first control is made,
    // and waits for the connection: made ahead on a thread, it is there by then.
    std::optional<std::thread> busConnector;
    if (!limited && qgetenv("DBUS_SESSION_BUS_ADDRESS") != quorvex::bus::kNoBus) {
        try {
            busConnector.emplace([] { QDBusConnection::sessionBus(); });
        } catch (const std::system_error&) {
        }
    }
    // The icon's images are decoded while the windows are built; where no thread can be
    // started, when the icon is set.
    std::optional<std::thread> iconReader;
    try {
        iconReader.emplace([] { quorvex::res::mainIconImages(); });
    } catch (const std::system_error&) {
    }
    QApplication::setApplicationName(quorvex::kAppTitle);
    QApplication::setQuitOnLastWindowClosed(false);
    quorvex::res::registerFonts();
    quorvex::access::install();

    QObject::connect(&instance, &quorvex::SingleInstance::activationRequested, &app, &bringToFront);
    // Once the farewell has begun, or the notice of a display change shows (after which the
    // program ends), a new start waits for this one to end instead.
    instance.setClosingCheck([] { return Form1 && (Form1->eingeleitet || Form1->beiende); });
    instance.listen();

    // The device opens once the window has been painted first; the start-up sound plays from
    // then on.
    quorvex::Speaker speaker(quorvex::Speaker::Opening::WhenAsked);
    createMainWindow(&speaker);
    Form1->setWindowTitle(quorvex::kMainCaption);
    std::atexit(&saveAtExit);
    Ending ending([] {
        freeSpareDescriptors();
        Form1->endNow();
    });

    Form1->show();
    // While the window manager maps the window: the program icon (set before the window
    // exists, the toolkit would turn it into the window's property twice as it makes the
    // window, about a millisecond each, mostly for the 256-pixel image), and the abort
    // dialog, which then takes the icon as it is made.
    if (busConnector)
        busConnector->join();
    if (iconReader)
        iconReader->join();
    QApplication::setWindowIcon(quorvex::res::mainIcon());
    createQuestion();
    ending.watchWindow(Form1->winId());
    afterFirstPaint(Form1, 1000, [&speaker] { speaker.openDevice(); });
    const int rc = app.exec();
    instance.stopListening();

    freeSpareDescriptors();
    destroyForms();
    // Only now, with the settings saved, may a waiting start take over.
    instance.release();
    return rc;
}
