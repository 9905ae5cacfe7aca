#pragma once

#include <QObject>
#include <QString>

#include <QByteArray>
#include <QDeadlineTimer>

#include <functional>
#include <list>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace quorvex {

// One running copy per user. The lock is a file lock the kernel drops when the process
// ends, however it ends; the bring-to-front request travels over a local socket in the
// same private folder, so only the same user can reach it. Both ends check that the other
// is a process of the same user. Plain system calls: no network library is loaded for it.
//
// The private folder is the first of: $XDG_RUNTIME_DIR, a folder "quorvex" in the user's
// cache folder ($XDG_CACHE_HOME or ~/.cache), a folder "quorvex-<uid>" under the temp dir;
// each only when it is a directory of the user that nobody else can write to, the lock
// file in it is a plain file of the user, and the socket path in it fits a socket address.
// A folder where the socket cannot be made (no free inode, say) is passed over like one
// where the lock cannot be had: the lock is taken only together with the socket.
// Another user can pre-empt the folder under the temp dir, but not the two before it. When
// none of them can be had, lock and request go through a socket name of the user in the
// abstract namespace instead (which says so in the log): a second window is still refused
// wherever a first one answers.
//
// A connection that has not sent its request within a second is dropped, and only a few are
// held at a time: a new one pushes out the one that has waited longest, so that a process
// that opens connections and sends nothing can neither use up the descriptors nor keep a
// second start out. Out of descriptors, the listener rests until one is free again.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` names both the lock and the socket.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Start { First, Second };
    // The start of a process: First when it took the lock. When another instance holds
    // it, asks that one to bring the window with `caption` to the front: Second once it
    // has. An instance that answers that it is closing is waited for, at most `waitMs`
    // in all: once it has ended this one takes the lock and is First, or Second once a start
    // that took the lock before it has brought its window forward. An instance that does not
    // answer at all within `waitMs` leaves this one Second.
    Start start(const QString& caption, int waitMs = 10000);

    // Takes the lock. True when this process is the first instance (also when no lock can
    // be had at all: then the program runs unguarded, as it would without the lock).
    bool acquire();

    // First instance: listens for requests; emits activationRequested(caption) for each,
    // unless `closing` (see setClosingCheck) says that this instance is on its way out.
    bool listen();

    // While `closing` returns true, requests are answered with "closing" and not passed on.
    void setClosingCheck(std::function<bool()> closing);

    enum class Answer {
        None,     // nobody listening, or no answer in time
        Done,     // brought forward
        Closing,  // the first instance is ending
        Foreign   // the name is not this program's: another user listens at it, or it is
                  // held by a socket that takes no connections (abstract namespace only)
    };
    // Second instance: asks the first to bring the window with `caption` to the front.
    // Waits at most `timeoutMs` for its answer.
    Answer requestActivation(const QString& caption, int timeoutMs = 500) const;

    // Stops answering requests; a start whose request is still unread is answered that this
    // instance is closing. The lock stays.
    void stopListening();
    // Drops the lock and stops listening.
    void release();

    // The private folder of lock and socket, by the order above, as the bytes of its path;
    // empty when none can be had.
    static QByteArray runtimeFolder();
    // Lock and socket path as text, for messages (the bytes of a name that is no UTF-8 are
    // kept only by the paths the instance uses itself).
    QString lockPath() const;
    QString socketPath() const;
    // The socket name in the abstract namespace, used when no private folder can be had.
    QByteArray abstractName() const;
    // Whether lock and socket are in the abstract namespace.
    bool abstract() const { return abstract_; }

signals:
    void activationRequested(const QString& caption);

private:
    // Takes the first usable folder from the one of index `from` on, else the abstract
    // namespace.
    void chooseFolder(int from);
    // A connection taken whose request has not been read whole yet.
    struct Peer {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray request;
        QDeadlineTimer deadline;
    };
    using Peers = std::list<Peer>;
    // Makes the socket of the chosen folder, bound but not yet listening; -1 when it cannot
    // be made, and then `why` tells why.
    int bindSocket(QString& why) const;
    void takeConnections();
    // Reads what has arrived; once the request is whole, or cannot be any more, the peer is
    // answered and let go.
    void readRequest(Peers::iterator peer);
    // Lets go of a peer: its notifier goes, its socket is closed after `reply`, if any.
    void dropPeer(Peers::iterator peer, const QByteArray& reply = {});
    // Drops the peers whose request is overdue and waits for the next one's.
    void dropOverdue();
    // requestActivation without its log: `why` is empty once answered, else says why not.
    Answer ask(const QString& caption, int timeoutMs, QString& why) const;
    // The same at the socket of `folder`, or in the abstract namespace when it is empty.
    Answer askAt(const QByteArray& folder, const QString& caption, int timeoutMs,
                 QString& why) const;
    // Asks in the folders after the chosen one (and the abstract namespace), where a first
    // instance that passed the chosen folder over listens; Done or Closing, else None.
    Answer askPassedOver(const QString& caption, int timeoutMs) const;
    void notReached(const QString& why) const;

    QString name_;
    QByteArray folder_;  // the bytes of its path: a folder name need not be UTF-8
    int folderIndex_ = 0;
    bool abstract_ = false;
    bool held_ = false;
    bool warned_ = false;
    int lockFd_ = -1;
    // The locks of folders passed over for want of a socket, held for the run: a later start
    // finds them taken and asks in the folders after them instead of taking one for its own.
    std::vector<int> passedLocks_;
    int boundFd_ = -1;     // the socket in the folder of the lock, until it listens
    int abstractFd_ = -1;  // the bound socket that is the lock in the abstract namespace
    std::function<bool()> closing_;
    int listenFd_ = -1;
    QSocketNotifier* listening_ = nullptr;
    Peers peers_;                // oldest first
    QTimer* overdue_ = nullptr;  // for the oldest peer's deadline
    QTimer* rested_ = nullptr;   // the listener's rest when descriptors ran out
    int said_ = 0;               // what the log has told about such peers already, as bits
};

}  // namespace quorvex
