// What painting costs, on Qt's offscreen platform: composing one gradient button, building the
// board, the repaint after a peg is placed, the repaint of one step of a sliding peg, and a
// click on a palette peg that places nothing.
// The counter "painted_px" is the area the widgets were asked to paint per iteration.
// Usage: QT_QPA_PLATFORM=offscreen quorvex_bench_paint [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include "controls/XButton.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "ui/Controls.h"
#include "ui/Design.h"
#include "ui/Forms.h"
#include "ui/Screen.h"
#include "ui/TForm1.h"

namespace {

// Adds up the area of every paint event of the main window's widgets.
class PaintedArea : public QObject {
public:
    qint64 area = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && Form1 && w->window() == Form1)
                for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                    area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

PaintedArea* g_painted = nullptr;

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The main window on the board screen with the default settings, slid in.
TForm1* board()
{
    static bool made = false;
    if (!made) {
        static quorvex::SilentSound silence;
        createForms(&silence);
        Form1->show();
        QTest::qWait(400);
        QTest::mouseClick(Form1->XButton3, Qt::LeftButton);
        settle();
        made = true;
    }
    return Form1;
}

void BM_ComposeGradientButton(benchmark::State& state)
{
    QWidget parent;
    parent.resize(200, 100);
    TXButton& b = *designedButton(&parent, "XButton1", QStringLiteral("&Start"),
                                  QRect(10, 10, 113, 29), xbtnBlue, QColor(222, 198, 27),
                                  quorvex::screen::arialNarrow(19), QColor(0, 0, 128));
    QImage target(b.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        b.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ComposeGradientButton)->Unit(benchmark::kMicrosecond);

void BM_BuildBoard(benchmark::State& state)
{
    TForm1* f = board();
    for (auto _ : state) {
        f->makehig(f->hig, QStringLiteral("hig"));
        f->teil2();
        settle();
    }
}
BENCHMARK(BM_BuildBoard)->Unit(benchmark::kMicrosecond);

void BM_PegPlacementRepaint(benchmark::State& state)
{
    TForm1* f = board();
    TImage* peg = f->rot;
    const QImage keyed = quorvex::res::keyed(peg->picture(), peg->keyColor());
    const QPoint at(f->board.ziel.x(), f->board.ziel.y() - quorvex::design::kStripHeight);
    settle();
    g_painted->area = 0;
    for (auto _ : state) {
        QPainter p(&f->hig->canvas());
        p.drawImage(at, keyed);
        p.end();
        f->hig->changed(QRect(at, keyed.size()));
        settle();
    }
    state.counters["painted_px"] =
        benchmark::Counter(double(g_painted->area), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PegPlacementRepaint)->Unit(benchmark::kMicrosecond);

void BM_PegSlideStepRepaint(benchmark::State& state)
{
    TForm1* f = board();
    TImage* peg = f->rot;
    peg->show();
    peg->raise();
    const QPoint home = peg->pos();
    settle();
    g_painted->area = 0;
    int i = 0;
    for (auto _ : state) {
        // Steps of a seventh of the way to a hole and back.
        peg->move(home + ((i++ & 1) ? QPoint(0, 0) : QPoint(-26, -21)));
        settle();
    }
    state.counters["painted_px"] =
        benchmark::Counter(double(g_painted->area), benchmark::Counter::kAvgIterations);
    peg->move(home);
    peg->hide();
    settle();
}
BENCHMARK(BM_PegSlideStepRepaint)->Unit(benchmark::kMicrosecond);

// A click on a palette peg outside a game, where it places nothing, with the focus on the
// game button as after every row: the click itself repaints nothing.
void BM_ClickOnAPeg(benchmark::State& state)
{
    TForm1* f = board();
    TImage* peg = f->rot;
    peg->show();
    f->XButton1->setFocus();
    settle();
    g_painted->area = 0;
    for (auto _ : state) {
        f->XButton1->setFocus();  // as after every row
        QTest::mouseClick(peg, Qt::LeftButton);
        settle();
    }
    state.counters["painted_px"] =
        benchmark::Counter(double(g_painted->area), benchmark::Counter::kAvgIterations);
    peg->hide();
    settle();
}
BENCHMARK(BM_ClickOnAPeg)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quorvex::res::registerFonts();
    PaintedArea painted;
    g_painted = &painted;
    app.installEventFilter(&painted);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyForms();
    return 0;
}
