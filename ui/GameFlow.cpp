/*
 * Runs the window's animation phases on one timer and lets callers wait for them while events are
 * still handled. run() sets the phase and starts the ticks, tick() hands each one to the view's
 * step for that phase, and stop() ends the phase and wakes its waits.
 */
#include "ui/GameFlow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>

#include "ui/TimeScale.h"

GameFlow::GameFlow(FormTimer& timer, FlowView& view, QObject* parent)
    : QObject(parent), timer_(timer), view_(view)
{
    timer_.setOnTimer([this] { tick(); });
    connect(&timer_, &FormTimer::stopped, this, &GameFlow::phaseEnded);
}

void GameFlow::tick()
{
    switch (phase_) {
        case Phase::SlideIn: view_.slideInStep(); break;
        case Phase::LidDrop: view_.lidDropStep(); break;
        case Phase::SlideOut: view_.slideOutStep(); break;
        case Phase::Idle: break;
    }
}

int GameFlow::gameStarts()
{
    lauf_ = true;
    return ++game_;
}

void GameFlow::gameEnds()
{
    lauf_ = false;
    // Counting here as well keeps an old number stale: game 1 ends as 2, the next starts as 3, so
    // 1 never matches again.
    ++game_;
}

void GameFlow::run(Phase phase, int ms)
{
    phase_ = phase;
    timer_.setInterval(ms);
}

void GameFlow::stop()
{
    // Set before the timer stops: stopped() is emitted inside setInterval(0), and waitWhile()
    // tests the phase at that moment.
    phase_ = Phase::Idle;
    timer_.setInterval(0);
}

void GameFlow::stop(Phase phase)
{
    if (phase_ == phase)
        stop();
}

void GameFlow::processPending()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void GameFlow::waitWhile(Phase phase)
{
    waitFor(this, &GameFlow::phaseEnded, [this, phase] { return phase_ != phase; });
}

void GameFlow::waitUntil(const QDeadlineTimer& deadline)
{
    processPending();
    while (!deadline.hasExpired() && !quitting_) {
        QEventLoop loop;
        QTimer::singleShot(int(std::max<qint64>(1, deadline.remainingTime())), Qt::PreciseTimer,
                           &loop, &QEventLoop::quit);
        connect(this, &GameFlow::quits, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

GameFlow::Pace::Pace(GameFlow& flow, int ms)
    : flow_(flow), stepNs_(qint64(quorvex::timing::scaled(ms)) * 1000000)
{
    clock_.start();
}

void GameFlow::Pace::next()
{
    const qint64 now = clock_.nsecsElapsed();
    // With 25 ms steps and 100 due last, arriving at 110 makes 125 due; arriving at 130 is over a
    // step late, so 155.
    dueNs_ = dueNs_ == 0 || now - dueNs_ > stepNs_ ? now + stepNs_ : dueNs_ + stepNs_;
    QDeadlineTimer deadline(Qt::PreciseTimer);
    deadline.setPreciseRemainingTime(0, std::max<qint64>(0, dueNs_ - now), Qt::PreciseTimer);
    flow_.waitUntil(deadline);
}

void GameFlow::quit()
{
    // Set before the signal, so that waitUntil() finds it when its loop wakes and does not start
    // another.
    quitting_ = true;
    emit quits();
}
