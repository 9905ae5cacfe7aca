#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace quorvex {

// One running copy per user. The lock is a file lock the kernel drops when the process
// ends, however it ends; the bring-to-front request travels over a local socket in the
// same private folder, so only the same user can reach it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` names both the lock and the socket.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock. True when this process is the first instance (also when no lock can
    // be had at all: then the program runs unguarded, as it would without the lock).
    bool acquire();

    // First instance: listens for requests; emits activationRequested(caption) for each.
    bool listen();

    // Second instance: asks the first to bring the window with `caption` to the front.
    // Waits at most `timeoutMs`; returns whether the request was delivered.
    bool requestActivation(const QString& caption, int timeoutMs = 500) const;

    // Drops the lock and stops listening.
    void release();

    // The private folder of lock and socket: $XDG_RUNTIME_DIR, or a 0700 folder of the
    // user under the temp dir. Empty when no safe folder can be had.
    static QString runtimeFolder();
    QString lockPath() const;
    QString socketPath() const;

signals:
    void activationRequested(const QString& caption);

private:
    void readRequest();

    QString name_;
    QString folder_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};

}  // namespace quorvex
