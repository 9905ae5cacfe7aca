#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

class QSocketNotifier;

// Ends the program at once, by `endNow`, when the session around it goes rather than the
// player closing it: a termination signal (SIGTERM, SIGHUP, SIGINT; a hangup or an interrupt
// that the start was told to ignore stays ignored) or the main window's native window
// destroyed by another client. `endNow` runs on the GUI thread, from the loop.
// (A lost display connection ends the process from inside Qt; the program saves in an exit
// handler for that, see main.cpp.)
class Ending final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit Ending(std::function<void()> endNow, QObject* parent = nullptr);
    ~Ending() override;

    // Catches the signals from now on; the Ending made later acts on those that came
    // meanwhile. Called before the toolkit starts, the descriptors it takes are there even
    // where few may be open (the constructor takes them otherwise).
    static void catchSignals();

    // Watches the native window `window` (an X window id).
    void watchWindow(quintptr window) { window_ = window; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void end();

    std::function<void()> endNow_;
    QSocketNotifier* notifier_ = nullptr;
    quintptr window_ = 0;
    bool ended_ = false;
};
