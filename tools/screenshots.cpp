// Writes pictures of the main window for a person to look at: the settings screen, the
// board for every colour and row count, and a game in play, won and lost; then a sheet of
// the settings screen, a game in play, won and lost side by side.
// Usage: quorvex_screenshots [--factor F] [FOLDER]   (default: screenshots/ in the current
// folder). At factor F the window is drawn as on a screen with F device pixels per pixel; the
// files then carry "-F" in their names ("sheet-1.25x.png"). The codes come from a fixed
// seed, so two runs of the same program write the same pictures.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <cstdio>
#include <optional>

#include "controls/XButton.h"
#include "platform/DisplayScale.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

namespace {

// The same codes on every run.
class FixedRandom final : public quorvex::RandomSource {
public:
    void reseed() override {}
    int below(int bound) override { return std::uniform_int_distribution<int>(0, bound - 1)(e_); }

private:
    std::mt19937_64 e_{20261222};
};

}  // namespace

int main(int argc, char* argv[])
{
    std::optional<double> factor;
    QString folder = QStringLiteral("screenshots");
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--factor" && i + 1 < argc) {
            factor = quorvex::scale::parseFactor(argv[++i]);
            if (!factor) {
                std::fprintf(stderr, "quorvex_screenshots: not a factor: %s\n", argv[i]);
                return 2;
            }
        } else {
            folder = QString::fromLocal8Bit(arg);
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (factor && *factor != 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(*factor, 'g', 10));
    else
        qunsetenv("QT_SCALE_FACTOR");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    quorvex::res::registerFonts();
    QDir().mkpath(folder);
    const QString suffix =
        factor ? QStringLiteral("-%1x").arg(QString::number(*factor, 'g', 10)) : QString();

    quorvex::SilentSound silence;
    createForms(&silence);
    TForm1* form1 = Form1;
    FixedRandom fixed;
    form1->game.setRandom(&fixed);
    form1->show();
    QTest::qWait(400);

    QList<QImage> sheet;
    auto save = [&](const QString& name, bool onSheet = false) {
        QTest::qWait(20);
        const QString path = folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png");
        const QImage shot = form1->grab().toImage();
        shot.save(path);
        if (onSheet)
            sheet.append(shot);
        qInfo("%s", qPrintable(path));
    };
    save(QStringLiteral("settings"), true);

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
    save(QStringLiteral("game-playing"), true);
    for (int c : code)
        QTest::mouseClick(form1->pegs()[c], Qt::LeftButton);
    save(QStringLiteral("game-won"), true);

    QTest::mouseClick(form1->XButton1, Qt::LeftButton);
    for (int r = 0; r < 12; ++r) {
        const auto now = form1->game.gitter[0];
        const int row[] = {now[1], now[0], now[2], now[3]};
        for (int c : row)
            QTest::mouseClick(form1->pegs()[c], Qt::LeftButton);
    }
    save(QStringLiteral("game-lost"), true);

    // The sheet: the shots side by side on the desktop grey, at their device pixels.
    const int gap = 16;
    int width = gap, height = 0;
    for (const QImage& shot : sheet) {
        width += shot.width() + gap;
        height = std::max(height, shot.height());
    }
    QImage page(width, height + 2 * gap, QImage::Format_RGB32);
    page.fill(QColor(0x50, 0x50, 0x50));
    {
        QPainter p(&page);
        int x = gap;
        for (QImage shot : sheet) {
            shot.setDevicePixelRatio(1);
            p.drawImage(x, gap, shot);
            x += shot.width() + gap;
        }
    }
    const QString sheetPath = folder + QStringLiteral("/sheet") +
                              (suffix.isEmpty() ? QStringLiteral("-1x") : suffix) +
                              QStringLiteral(".png");
    page.save(sheetPath);
    qInfo("%s", qPrintable(sheetPath));

    destroyForms();
    return 0;
}
