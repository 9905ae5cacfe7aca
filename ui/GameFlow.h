#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>

#include "ui/FormTimer.h"

// What the flow's timer moves, one step a tick, for the phase it drives; the main window
// implements it. A step that has reached its end calls GameFlow::stop().
class FlowView {
public:
    virtual void slideInStep() = 0;   // the window 40 pixels further in from the left
    virtual void lidDropStep() = 0;   // the lid 4 pixels further down
    virtual void slideOutStep() = 0;  // the window 40 pixels further out to the left

protected:
    ~FlowView() = default;
};

// The state of the game flow and the waits it is paced by: whether a game runs (`lauf`) and
// a peg slides (`akt`), which game is being played, what the window's one timer drives
// (its phase), the pause before the next lid drop (`slp`), and whether the program quits.
// The main window's handlers change it only through these methods; the timer's ticks reach
// the window through FlowView.
//
// Every wait processes events until what it waits for reports its end by a signal, so the
// thread sleeps in between; a wait returns at once when the program quits. Waits nest,
// innermost last:
//   the lid drop (XButton1Click) < a slide's 25 ms steps < the abort question < the slide-out.
// Inside the lid drop's wait the question and the close sequence can run, but no peg can
// slide (the palette is hidden); inside a slide's steps the question and the close can run,
// not a second slide (`akt`); inside the question's wait the close sequence can run, not a
// second question (the game buttons are off); the slide-out's wait ends the program.
class GameFlow : public QObject {
    Q_OBJECT
public:
    // What the window's timer drives: the slide-in at start, the lid drop of a start, the
    // slide-out at the end; Idle while it is stopped in between.
    enum class Phase { SlideIn, Idle, LidDrop, SlideOut };

    // The flow drives `timer` and steps `view` on its ticks.
    GameFlow(FormTimer& timer, FlowView& view, QObject* parent = nullptr);

    bool lauf() const { return lauf_; }  // a game runs: from the start click to its end
    bool akt() const { return akt_; }    // a peg is sliding
    int slp() const { return slp_; }     // pause before the next lid drop, ms
    Phase phase() const { return phase_; }
    bool quitting() const { return quitting_; }

    // A game starts (before its lid drops); returns its number for stale().
    int gameStarts();
    // The running game ends: won, lost or given up.
    void gameEnds();
    // The game being played now.
    int game() const { return game_; }
    // What began in game `game` has lost it: it ended, or the program quits.
    bool stale(int game) const { return quitting_ || game != game_ || !lauf_; }

    void slideStarts() { akt_ = true; }
    void slideEnds() { akt_ = false; }

    // The settings screen opened: the next lid drop starts without a noticeable pause.
    void settingsOpened() { slp_ = 1; }
    // The pause before a lid drop was taken; later starts pause 222 ms.
    void paused() { slp_ = 222; }

    // The timer drives `phase` with a tick every `ms`, one step of the view a tick.
    void run(Phase phase, int ms);
    // Stops the timer: the phase is over; waits on it end.
    void stop();
    // Stops the timer if it drives `phase`.
    void stop(Phase phase);

    // Processes the events pending now, once.
    static void processPending();
    // Processes events while the timer drives `phase`.
    void waitWhile(Phase phase);
    // Steps at a steady pace: each next() processes events at least once, then until `ms`
    // milliseconds after the previous step was due, so the time a step takes does not add to
    // its interval. After a hold-up of more than a step the pace starts anew from now.
    class Pace {
    public:
        Pace(GameFlow& flow, int ms);
        void next();

    private:
        GameFlow& flow_;
        qint64 stepNs_;
        qint64 dueNs_ = 0;
        QElapsedTimer clock_;
    };
    // Processes events until `sender` emits `signal` with `done()` true (checked first).
    template <typename Sender, typename Signal, typename Done>
    void waitFor(const Sender* sender, Signal signal, Done done)
    {
        processPending();
        if (done() || quitting_)
            return;
        QEventLoop loop;
        QObject::connect(sender, signal, &loop, [&] {
            if (done())
                loop.quit();
        });
        QObject::connect(this, &GameFlow::quits, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The program quits: every wait returns at once from now on.
    void quit();

signals:
    void phaseEnded();
    void quits();

private:
    void tick();
    // Processes events at least once, then until `deadline` has expired.
    void waitUntil(const QDeadlineTimer& deadline);

    FormTimer& timer_;
    FlowView& view_;
    bool lauf_ = false;
    bool akt_ = false;
    int slp_ = 1;
    int game_ = 0;
    Phase phase_ = Phase::SlideIn;
    bool quitting_ = false;
};
