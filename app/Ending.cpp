#include "Ending.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

// The handler's end of the pair; the handler only writes one byte to it. The loop reads
// the other.
int g_signalWrite = -1;
int g_signalRead = -1;

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
// What each of them did before; restored at the end.
std::array<struct sigaction, 3> g_before{};
std::array<bool, 3> g_caught{};

// A hangup or an interrupt ignored from the start was asked for (nohup; a job a shell put in
// the background): it stays ignored. A termination always saves.
bool keepsIgnored(int s)
{
    return s == SIGHUP || s == SIGINT;
}

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalWrite, &byte, 1);
    errno = saved;
}

}  // namespace

void Ending::catchSignals()
{
    if (g_signalRead >= 0)
        return;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) {
        std::perror("Quorvex: no signal handling");
        return;
    }
    g_signalRead = pair[0];
    g_signalWrite = pair[1];
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        const int s = kSignals[i];
        if (::sigaction(s, nullptr, &g_before[i]) == 0 && g_before[i].sa_handler == SIG_IGN &&
            keepsIgnored(s))
            continue;
        g_caught[i] = ::sigaction(s, &action, nullptr) == 0;
    }
}

Ending::Ending(std::function<void()> endNow, QObject* parent)
    : QObject(parent), endNow_(std::move(endNow))
{
    catchSignals();
    if (g_signalRead >= 0) {
        notifier_ = new QSocketNotifier(g_signalRead, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            char buffer[16];
            while (::read(int(notifier_->socket()), buffer, sizeof buffer) > 0) {
            }
            end();
        });  // also for a signal that came before the loop ran
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

Ending::~Ending()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (g_caught[i])
            ::sigaction(kSignals[i], &g_before[i], nullptr);
        g_caught[i] = false;
    }
    if (g_signalRead >= 0) {
        delete notifier_;
        notifier_ = nullptr;
        ::close(g_signalRead);
        ::close(g_signalWrite);
        g_signalRead = g_signalWrite = -1;
    }
}

bool Ending::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (window_ == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
        reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_) {
        window_ = 0;
        // Not from inside Qt's handling of the event.
        QTimer::singleShot(0, this, &Ending::end);
    }
    return false;
}

void Ending::end()
{
    if (ended_)
        return;
    ended_ = true;
    endNow_();
}
