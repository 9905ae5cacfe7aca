/*
 * Runs nested event loops until a condition fails, a time passes or the shared quit flag is seen.
 */
#include "ui/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace quorvex::wait {

namespace {
bool g_quitting = false;
}

bool quitting()
{
    return g_quitting;
}

void setQuitting(bool on)
{
    g_quitting = on;
}

void processPending()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void whileTrue(const std::function<bool()>& condition)
{
    processPending();
    // The events just handled may have settled the matter, so no loop is started then.
    if (!condition() || g_quitting)
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!condition() || g_quitting)
            loop.quit();
    });
    // Polling notices a change within about 2 ms even when no event announces it.
    poll.start(2);
    loop.exec();
}

void forMs(int ms)
{
    QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    processPending();
    // A loop that ends early is started again for the remaining time only.
    while (!deadline.hasExpired() && !g_quitting) {
        QEventLoop loop;
        QTimer::singleShot(int(std::max<qint64>(1, deadline.remainingTime())), Qt::PreciseTimer,
                           &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace quorvex::wait
