/*
 * Gives the button tests one shared application, a window to hold buttons, and helpers that read a
 * painted button back as pixels. A Screen creates the application before its window; buttons are
 * added first, then show() waits for the window to become active and parks the pointer beside
 * them, after which look() grabs what a button paints.
 */
#include "ButtonTesting.h"

#include <QCursor>
#include <QDir>
#include <QFontDatabase>
#include <QTest>

namespace button_testing {

QApplication& app()
{
    // QApplication keeps references to argc and argv for its whole life, so they are static. The
    // instance is created on the first call and never deleted.
    static int argc = 1;
    static char arg0[] = "controls_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* instance = [] {
        auto* a = new QApplication(argc, argv);
        const QDir dir(QStringLiteral("/usr/share/fonts/truetype/liberation"));
        for (const QString& f : dir.entryList({QStringLiteral("LiberationSans*.ttf")})) {
            QFontDatabase::addApplicationFont(dir.filePath(f));
        }
        return a;
    }();
    return *instance;
}

QFont narrow16()
{
    QFont f(QStringLiteral("Liberation Sans Narrow"));
    f.setPixelSize(16);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TXButtonProps jaProps()
{
    TXButtonProps p;
    p.Bounds = QRect(10, 10, 64, 25);
    p.Caption = QStringLiteral("&Ja");
    p.Color = QColor(187, 103, 11);
    p.ParentColor = false;
    p.TextMoving = true;
    p.Shading = xbtnBrown;
    p.Bright = true;
    p.Kind = xbtnHorizontal;
    p.FocusFrame = false;
    p.CaptureFrame = true;
    p.DefaultFrames = false;
    return p;
}

// The comma operator runs app() first, because a QWidget must not be constructed before the
// application exists.
Screen::Screen() : window((app(), std::make_unique<QWidget>()))
{
    window->resize(300, 200);
}

Screen::~Screen() = default;

TXButton* Screen::add(const TXButtonProps& props)
{
    auto* b = new TXButton(props, window.get());
    b->setFont(narrow16());
    b->setFontColor(QColor(128, 0, 0));
    return b;
}

void Screen::show()
{
    // Keep the pointer off the new window, or it enters a button the moment it is shown.
    QCursor::setPos(QPoint(5000, 5000));
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get()) || !QTest::qWaitForWindowActive(window.get())) {
        qFatal("test window not shown");
    }
    // The pointer enters the window beside the buttons, as a window system would tell it.
    const QPoint beside(window->width() - 5, window->height() - 5);
    QCursor::setPos(window->mapToGlobal(beside));
    QTest::mouseMove(window.get(), beside);
}

QImage look(TXButton* b)
{
    return b->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb rgb(const TXArray& c)
{
    return qRgb(c[0], c[1], c[2]);
}

// Leaves out a border of 3 pixels on each side, where the frames are drawn. Without any dark
// enough pixel the result is a null rectangle, as uniting starts from one.
QRect inkBox(const QImage& img, int below)
{
    QRect box;
    for (int y = 3; y < img.height() - 3; ++y) {
        for (int x = 3; x < img.width() - 3; ++x) {
            if (qGreen(img.pixel(x, y)) < below) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

}  // namespace button_testing
