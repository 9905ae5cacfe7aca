// Writes pictures of the main window for a person to look at: the settings screen, the
// board for every colour and row count, and a game in play.
// Usage: quorvex_screenshots [FOLDER]   (default: screenshots/ in the current folder)

#include <QApplication>
#include <QDir>
#include <QTest>

#include "platform/Resources.h"
#include "platform/Sound.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

#include "controls/XButton.h"

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    quorvex::res::registerFonts();
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);

    quorvex::SilentSound silence;
    createForms(&silence);
    TForm1* form1 = Form1;
    form1->show();
    QTest::qWait(400);

    auto save = [&](const QString& name) {
        QTest::qWait(20);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        form1->grab().save(path);
        qInfo("%s", qPrintable(path));
    };
    save(QStringLiteral("settings"));

    for (int acht : {4, 6, 8}) {
        for (int letzte : {11, 12}) {
            form1->game.acht = static_cast<std::uint8_t>(acht);
            form1->game.letzte = letzte;
            QTest::mouseClick(form1->XButton3, Qt::LeftButton);
            save(QStringLiteral("board-%1-colours-%2-rows").arg(acht).arg(letzte));
            QTest::mouseClick(form1->XButton2, Qt::LeftButton);
        }
    }

    // A game: two rows played, then won.
    form1->game.acht = 6;
    form1->game.letzte = 12;
    QTest::mouseClick(form1->XButton3, Qt::LeftButton);
    QTest::mouseClick(form1->XButton1, Qt::LeftButton);
    const auto code = form1->game.gitter[0];
    const int row1[] = {code[1], code[0], code[2], code[3]};
    for (int c : row1)
        QTest::mouseClick(form1->pegs()[c], Qt::LeftButton);
    save(QStringLiteral("game-playing"));
    for (int c : code)
        QTest::mouseClick(form1->pegs()[c], Qt::LeftButton);
    save(QStringLiteral("game-won"));

    QTest::mouseClick(form1->XButton1, Qt::LeftButton);
    for (int r = 0; r < 12; ++r) {
        const auto now = form1->game.gitter[0];
        const int row[] = {now[1], now[0], now[2], now[3]};
        for (int c : row)
            QTest::mouseClick(form1->pegs()[c], Qt::LeftButton);
    }
    save(QStringLiteral("game-lost"));

    destroyForms();
    return 0;
}
