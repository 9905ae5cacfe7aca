#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include "ui/TimeScale.h"

// A window's timer: an interval of 0 stops it; every tick calls the one handler set.
class FormTimer : public QObject {
    Q_OBJECT
public:
    explicit FormTimer(QObject* parent = nullptr) : QObject(parent)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (onTimer_)
                onTimer_();
        });
    }

    // An interval of 0 stops the timer and reports it through stopped().
    void setInterval(int ms)
    {
        interval_ = ms;
        if (ms > 0) {
            timer_.start(quorvex::timing::scaled(ms));
        } else {
            timer_.stop();
            emit stopped();
        }
    }
    int interval() const { return interval_; }
    void setOnTimer(std::function<void()> handler) { onTimer_ = std::move(handler); }

signals:
    void stopped();

private:
    QTimer timer_;
    int interval_ = 0;
    std::function<void()> onTimer_;
};
