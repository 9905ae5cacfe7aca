#include <gtest/gtest.h>

#include <QMoveEvent>
#include <QPaintEvent>

#include <vector>

#include "Program.h"

using namespace testing_support;

namespace {

// Collects, in the main window's coordinates, the places a peg moves through and what the
// window's widgets paint after each of its steps.
class SlideWatch : public QObject {
public:
    explicit SlideWatch(QWidget* peg) : peg_(peg) { qApp->installEventFilter(this); }
    ~SlideWatch() override { qApp->removeEventFilter(this); }

    // Moves with no paint between them (a step goes across, then down) make one step.
    struct Step {
        QRegion places;
        QRegion painted;
    };
    std::vector<Step> steps;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == peg_ && event->type() == QEvent::Move) {
            const auto* move = static_cast<QMoveEvent*>(event);
            if (steps.empty() || !steps.back().painted.isEmpty())
                steps.emplace_back();
            steps.back().places += QRect(move->oldPos(), peg_->size());
            steps.back().places += QRect(move->pos(), peg_->size());
        } else if (event->type() == QEvent::Paint && !steps.empty()) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window() == Form1) {
                const QPoint at = w == Form1 ? QPoint() : w->mapTo(Form1, QPoint());
                steps.back().painted += static_cast<QPaintEvent*>(event)->region().translated(at);
            }
        }
        return false;
    }

private:
    QWidget* peg_;
};

}  // namespace

// Each step of a sliding peg repaints the places the peg left and reached, not the window
// around them.
TEST(RepaintTest, SlidingPegRepaintsItsOldAndNewPlaceOnly)
{
    Program program;
    program.showAndSettle();
    program.toBoard();
    program.start();
    QWidget* peg = Form1->pegs()[0];
    SlideWatch watch(peg);
    program.place(0);

    // The first step also takes down the hint over the palette; from the second on only the
    // peg moves.
    ASSERT_GE(watch.steps.size(), 4u);
    for (std::size_t i = 1; i < watch.steps.size(); ++i) {
        const auto& s = watch.steps[i];
        if (i + 1 < watch.steps.size()) {  // the way back to the palette paints later
            EXPECT_FALSE(s.painted.isEmpty()) << "step " << i;
        }
        const QRect outside = (s.painted - s.places).boundingRect();
        EXPECT_TRUE(outside.isEmpty())
            << "step " << i << " of " << watch.steps.size() << " also painted " << outside.x()
            << "," << outside.y() << " " << outside.width() << "x" << outside.height();
    }
}
