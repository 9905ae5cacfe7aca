/*
 * Waits for one window's map event with a one-shot native event filter, then runs the callback
 * from a zero timer. The filter object is a child of the caller's context, so it goes with it and
 * the callback is dropped.
 */
#include "platform/WindowMapped.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <utility>

namespace quorvex::mapped {

namespace {

// Sees the MapNotify of one window (Qt selects the structure events of its windows), calls
// back and removes itself.
class MapWatch : public QObject, public QAbstractNativeEventFilter {
public:
    MapWatch(xcb_window_t id, QObject* context, std::function<void()> then)
        : QObject(context), id_(id), then_(std::move(then))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~MapWatch() override
    {
        // The application object may already be gone when the context is destroyed.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !then_)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The mask drops the top bit, which marks events sent by another client.
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY ||
            static_cast<const xcb_map_notify_event_t*>(message)->window != id_)
            return false;
        // Called from the event loop, once Qt has seen the map too.
        QTimer::singleShot(0, this, [this] {
            // The local keeps the callback alive even if it destroys the context, and this object
            // with it.
            auto then = std::exchange(then_, nullptr);
            deleteLater();
            then();
        });
        return false;
    }

private:
    xcb_window_t id_;
    std::function<void()> then_;
};

}  // namespace

void whenMapped(QWindow* window, QObject* context, std::function<void()> then)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) {
        // A null window also ends here; the timer is dropped if the context goes first.
        QTimer::singleShot(0, context, std::move(then));
        return;
    }
    // winId() creates the native window if needed, so the id is known before the map.
    new MapWatch(xcb_window_t(window->winId()), context, std::move(then));
}

}  // namespace quorvex::mapped
