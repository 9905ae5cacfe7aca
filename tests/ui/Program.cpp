/*
 * Drives the real forms for the widget tests. A listener gives each test a temporary home, app()
 * builds the one QApplication on first use, and a Program creates the forms on top of it and
 * destroys them again. The remaining methods send mouse clicks to the form's own controls, so a
 * test runs the same handlers as a user; onBoard then compares the painted board pixel by pixel.
 */
#include "Program.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "controls/XButton.h"
#include "ui/Accessible.h"
#include "ui/TimeScale.h"

namespace testing_support {

namespace {

// Every test plays in a home of its own, so its settings file is its own also when the whole
// binary runs as one process.
class OwnHome final : public ::testing::EmptyTestEventListener {
public:
    // googletest calls this before it constructs the fixture, so a Program held as a fixture
    // member already sees the new home.
    void OnTestStart(const ::testing::TestInfo&) override
    {
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("HOME", QFile::encodeName(home_->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->path() + QStringLiteral("/.config")));
    }
    // Runs after the fixture is gone; dropping the QTemporaryDir deletes the directory with
    // whatever the test left in it.
    void OnTestEnd(const ::testing::TestInfo&) override { home_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> home_;
};

// Initialising this constant registers the listener before main runs any test. Append takes
// ownership, so the listener is not deleted here.
const bool ownHomes = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnHome);
    return true;
}();

}  // namespace

QApplication& app()
{
    // QApplication keeps references to argc and argv, so both must live as long as it does, hence
    // static.
    static int argc = 1;
    static char arg0[] = "ui_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* instance = [] {
        auto* a = new QApplication(argc, argv);
        quorvex::res::registerFonts();
        quorvex::access::install();
        return a;
    }();
    return *instance;
}

Program::Program(int speedUp)
{
    // Widgets need an existing QApplication, so this has to precede createForms.
    app();
    quorvex::timing::setSpeedUp(speedUp);
    createForms(&sound);
    form1 = Form1;
}

Program::~Program()
{
    // The forms go first, while the members sound and code_, whose addresses they were given, are
    // still alive. The speed is global and returns to 1 for the next test.
    destroyForms();
    quorvex::timing::setSpeedUp(1);
}

void Program::showAndSettle()
{
    form1->show();
    QTest::qWait(1);
    QTRY_VERIFY_WITH_TIMEOUT(form1->x() == form1->fpo && form1->Timer1.interval() == 0, 5000);
}

void Program::toBoard()
{
    QTest::mouseClick(form1->XButton3, Qt::LeftButton);
}

void Program::start()
{
    QTest::mouseClick(form1->XButton1, Qt::LeftButton);
}

void Program::place(int colour)
{
    QTest::mouseClick(form1->pegs()[colour], Qt::LeftButton);
}

void Program::placeRow(const std::array<std::int32_t, 4>& row)
{
    for (int c : row)
        place(c);
}

void Program::setCode(const std::array<std::int32_t, 4>& code)
{
    // The optional holds the source inside this Program, so a second call replaces it in place at
    // the same address.
    code_.emplace(std::vector<int>(code.begin(), code.end()));
    form1->game.setRandom(&*code_);
}

bool onBoard(const QImage& picture, int x, int y, bool keyed)
{
    const QRgb key = quorvex::res::autoKey(picture) | 0xff000000u;
    for (int py = 0; py < picture.height(); ++py) {
        for (int px = 0; px < picture.width(); ++px) {
            const QRgb want = picture.pixel(px, py) | 0xff000000u;
            // Key-coloured pixels are see-through in a keyed picture, so the board may show
            // anything there.
            if (keyed && want == key)
                continue;
            if (boardPixel(x + px, y + py) != want) {
                if (qEnvironmentVariableIsSet("QUORVEX_DEBUG_PIXELS"))
                    qWarning("pixel %d,%d: board %08x picture %08x", x + px, y + py,
                             boardPixel(x + px, y + py), want);
                return false;
            }
        }
    }
    return true;
}

}  // namespace testing_support
