// How much processor time the animations cost: plays rows of pegs (each peg slides into its
// hole in steps of 25 ms) and one lid drop, and compares the process's CPU time with the
// wall time. Waiting must sleep, not spin: the ratio should stay at a few percent.
// Usage: QT_QPA_PLATFORM=offscreen quorvex_bench_slide [ROWS]

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>

#include "controls/XButton.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

namespace {
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void report(const char* what, double wall, double cpu)
{
    std::printf("%-22s wall %8.1f ms   cpu %7.1f ms   cpu/wall %5.1f %%\n", what, wall, cpu,
                100.0 * cpu / wall);
}
}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quorvex::res::registerFonts();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 5;

    quorvex::SilentSound silence;
    createForms(&silence);
    TForm1* form1 = Form1;
    form1->show();
    QTest::qWait(400);
    form1->game.letzte = 12;
    QTest::mouseClick(form1->XButton3, Qt::LeftButton);

    QElapsedTimer wall;
    double cpu = cpuMs();
    wall.start();
    QTest::mouseClick(form1->XButton1, Qt::LeftButton);
    report("lid drop", double(wall.nsecsElapsed()) / 1e6, cpuMs() - cpu);

    // Rows that never win: the code's colours one place to the right.
    const auto code = form1->game.gitter[0];
    const int row[] = {code[3], code[0], code[1], code[2]};
    cpu = cpuMs();
    wall.restart();
    for (int r = 0; r < rows && r < 11; ++r)
        for (int c : row)
            QTest::mouseClick(form1->pegs()[c], Qt::LeftButton);
    char label[64];
    std::snprintf(label, sizeof label, "%d peg slides", 4 * std::min(rows, 11));
    report(label, double(wall.nsecsElapsed()) / 1e6, cpuMs() - cpu);

    destroyForms();
    return 0;
}
