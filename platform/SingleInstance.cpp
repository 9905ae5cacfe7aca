#include "platform/SingleInstance.h"

#include "platform/Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvex {

namespace {

const QByteArray kDone = "done\n";
const QByteArray kClosing = "closing\n";
// The longest request taken: a caption and its line end.
constexpr qsizetype kMaxRequest = 4096;
// How long a connection may take to send its request, in ms; a start sends it at once.
constexpr int kRequestMs = 1000;
// How many connections without a whole request are held at a time.
constexpr std::size_t kMaxPeers = 32;
// How long the listener rests when no descriptor is left for a connection, in ms.
constexpr int kRestMs = 100;
// How often a start that waits for a closing instance asks the lock's holder again, in ms.
constexpr int kAskAgainMs = 250;

// A folder is safe when it is a real directory of ours that nobody else can write to.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// Makes `path` as a private folder unless it is there; true when it is one now.
bool privateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

QString notPrivate(const QByteArray& path)
{
    return QStringLiteral("%1 is no folder of this user that nobody else can write to")
        .arg(QFile::decodeName(path));
}

// The folders that may hold lock and socket, in the order they are tried: the one of
// `index`, made when it is missing; empty when it cannot be had, and then `why` tells why.
constexpr int kFolders = 3;
QByteArray folderAt(int index, QString& why)
{
    if (index == 0) {
        const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
        if (xdg.isEmpty()) {
            why = QStringLiteral("XDG_RUNTIME_DIR is not set");
            return {};
        }
        if (!isPrivateFolder(xdg)) {
            why = notPrivate(xdg);
            return {};
        }
        return xdg;
    }
    if (index == 1) {
        QByteArray cache = qgetenv("XDG_CACHE_HOME");
        if (!cache.startsWith('/')) {
            const QByteArray home = qgetenv("HOME");
            if (!home.startsWith('/')) {
                why = QStringLiteral("neither XDG_CACHE_HOME nor HOME is an absolute path");
                return {};
            }
            cache = home + "/.cache";
        }
        // The cache folder itself is made as the user's own when it is missing.
        if (::mkdir(cache.constData(), 0700) != 0 && errno != EEXIST) {
            why = QStringLiteral("the cache folder %1 cannot be made: %2")
                      .arg(QFile::decodeName(cache), qt_error_string(errno));
            return {};
        }
        const QByteArray own = cache + "/quorvex";
        if (!privateFolder(own)) {
            why = notPrivate(own);
            return {};
        }
        return own;
    }
    const QByteArray tmp =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/quorvex-%1").arg(::getuid()));
    if (!privateFolder(tmp)) {
        why = notPrivate(tmp);
        return {};
    }
    return tmp;
}

// The lock file may be there as a plain file of ours, or not yet.
bool usableLockPath(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

QByteArray lockFile(const QByteArray& folder, const QString& name)
{
    return folder + '/' + QFile::encodeName(name) + ".lock";
}

QByteArray socketFile(const QByteArray& folder, const QString& name)
{
    return folder + '/' + QFile::encodeName(name) + ".sock";
}

// Whether `path` fits the address of a local socket, with the terminating zero.
bool fitsSocketAddress(const QByteArray& path)
{
    return path.size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

// Whether the process at the other end of a connected local socket runs as this user.
bool sameUser(int fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
           cred.uid == ::getuid();
}

socklen_t abstractAddress(const QByteArray& name, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const auto size = std::min<std::size_t>(name.size(), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, name.constData(), size);  // sun_path[0] == 0: abstract
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
}

socklen_t pathAddress(const QByteArray& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (!fitsSocketAddress(path))
        return 0;
    std::memcpy(addr.sun_path, path.constData(), path.size());
    return static_cast<socklen_t>(sizeof addr);
}

// Reads what arrives on `fd` up to a line end, for at most `timeoutMs`.
QByteArray readLine(int fd, int timeoutMs)
{
    QByteArray got;
    const QDeadlineTimer deadline(timeoutMs);
    while (!got.endsWith('\n') && got.size() < 64) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name)
{
    chooseFolder(0);
}

void SingleInstance::chooseFolder(int from)
{
    for (folderIndex_ = from; folderIndex_ < kFolders; ++folderIndex_) {
        QString why;
        folder_ = folderAt(folderIndex_, why);
        if (!folder_.isEmpty() && !usableLockPath(lockFile(folder_, name_)))
            why = QStringLiteral("the lock file %1 is there, but no plain file of this user")
                      .arg(lockPath());
        // A socket no start can reach would leave every later start waiting for an answer.
        else if (!folder_.isEmpty() && !fitsSocketAddress(socketFile(folder_, name_)))
            why = QStringLiteral("the socket path %1 is too long for a socket").arg(socketPath());
        else if (!folder_.isEmpty()) {
            abstract_ = false;
            // Worth saying only where a folder before it was passed over.
            if (folderIndex_ > 0)
                qCInfo(lcInstance).noquote()
                    << "lock and socket in" << QFile::decodeName(folder_) << "instead";
            return;
        }
        qCInfo(lcInstance).noquote()
            << "no lock folder" << folderIndex_ + 1 << "of" << kFolders << "-" << why;
    }
    folder_.clear();
    abstract_ = true;
}

SingleInstance::~SingleInstance()
{
    release();
}

QByteArray SingleInstance::runtimeFolder()
{
    for (int i = 0; i < kFolders; ++i) {
        QString why;
        const QByteArray folder = folderAt(i, why);
        if (!folder.isEmpty())
            return folder;
    }
    return {};
}

QString SingleInstance::lockPath() const
{
    return QFile::decodeName(lockFile(folder_, name_));
}

QString SingleInstance::socketPath() const
{
    return QFile::decodeName(socketFile(folder_, name_));
}

QByteArray SingleInstance::abstractName() const
{
    return "quorvex-" + QByteArray::number(::getuid()) + '-' + name_.toUtf8();
}

bool SingleInstance::acquire()
{
    if (held_)
        return true;
    if (!abstract_) {
        const QByteArray path = lockFile(folder_, name_);
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        QString why;
        struct stat st {};
        if (fd < 0) {
            why = qt_error_string(errno);
        } else if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                // The socket is made with the lock: held in a folder where no socket can be
                // made (no free inode, no write permission), the lock would leave every later
                // start waiting for an answer that cannot come.
                boundFd_ = bindSocket(why);
                if (boundFd_ >= 0) {
                    lockFd_ = fd;
                    held_ = true;
                    return true;
                }
                // The lock stays held: a later start that found it free once the folder
                // takes a socket again would run beside this one.
                passedLocks_.push_back(fd);
                qCInfo(lcInstance).noquote()
                    << "lock and socket not in" << QFile::decodeName(folder_)
                    << "- no socket there:" << why;
                chooseFolder(folderIndex_ + 1);
                return acquire();
            }
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return false;
            why = qt_error_string(error);
        } else {
            why = QStringLiteral("no plain file of this user");
            ::close(fd);
        }
        // Something was put at the lock path since this instance chose its folder: the
        // next folder, as any later start chooses it.
        qCWarning(lcInstance, "quorvex: the lock file %s cannot be used", path.constData());
        qCInfo(lcInstance).noquote() << "the lock file" << lockPath() << ":" << why;
        chooseFolder(folderIndex_ + 1);
        if (!abstract_)
            return acquire();
    }

    // No private folder: the socket name is the lock. Binding it is exclusive, and the
    // kernel frees the name when the process ends.
    if (!warned_) {
        warned_ = true;
        qCWarning(lcInstance,
                  "quorvex: no private folder for the single-instance lock; using the socket "
                  "name @%s",
                  abstractName().constData());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        qCInfo(lcInstance).noquote()
            << "runs without the one-instance lock: no socket:" << qt_error_string(errno);
        return true;
    }
    sockaddr_un addr;
    const socklen_t len = abstractAddress(abstractName(), addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, 16) == 0) {
        abstractFd_ = fd;
        held_ = true;
        return true;
    }
    const int error = errno;
    ::close(fd);
    if (error == EADDRINUSE)
        return false;
    qCInfo(lcInstance).noquote() << "runs without the one-instance lock: the socket name @" +
                                        QString::fromUtf8(abstractName()) + " cannot be bound:"
                                 << qt_error_string(error);
    return true;
}

int SingleInstance::bindSocket(QString& why) const
{
    sockaddr_un addr;
    const QByteArray path = socketFile(folder_, name_);
    if (pathAddress(path, addr) == 0) {
        why = QStringLiteral("the socket path %1 is too long for a socket").arg(socketPath());
        return -1;
    }
    // Only the lock holder gets here, so a socket file left over is stale.
    ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::chmod(path.constData(), 0600) == 0)
        return fd;
    why = qt_error_string(errno);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.constData());
    }
    return -1;
}

bool SingleInstance::listen()
{
    if (!held_ || listenFd_ >= 0)
        return false;
    int fd = -1;
    if (abstractFd_ >= 0) {
        // The listener gets a descriptor of its own: the name stays bound, and so the lock
        // held, until release() even when listening stops first.
        fd = ::fcntl(abstractFd_, F_DUPFD_CLOEXEC, 0);
    } else if (boundFd_ >= 0) {
        fd = std::exchange(boundFd_, -1);
        if (::listen(fd, 16) != 0) {
            const int why = errno;
            ::close(fd);
            ::unlink(socketFile(folder_, name_).constData());
            fd = -1;
            errno = why;
        }
    } else {
        errno = EBADF;  // no lock of this folder's
    }
    if (fd < 0) {
        qCInfo(lcInstance).noquote()
            << "a second start cannot reach this one: no listening at"
            << (abstractFd_ >= 0 ? QStringLiteral("@") + QString::fromUtf8(abstractName())
                                 : socketPath())
            << ":" << qt_error_string(errno);
        return false;
    }
    listenFd_ = fd;
    listening_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listening_, &QSocketNotifier::activated, this, &SingleInstance::takeConnections);
    overdue_ = new QTimer(this);
    overdue_->setSingleShot(true);
    connect(overdue_, &QTimer::timeout, this, &SingleInstance::dropOverdue);
    rested_ = new QTimer(this);
    rested_->setSingleShot(true);
    rested_->setInterval(kRestMs);
    connect(rested_, &QTimer::timeout, listening_, [this] { listening_->setEnabled(true); });
    return true;
}

void SingleInstance::setClosingCheck(std::function<bool()> closing)
{
    closing_ = std::move(closing);
}

void SingleInstance::takeConnections()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            // Out of descriptors: the one of the peer that has waited longest is the next
            // connection's.
            if ((error == EMFILE || error == ENFILE) && !peers_.empty()) {
                dropPeer(peers_.begin());
                continue;
            }
            // The connection stays in the backlog, where the listener would find it ready
            // again at once, over and over: the listener rests for a moment instead.
            listening_->setEnabled(false);
            rested_->start();
            if (!(said_ & 1))
                qCInfo(lcInstance).noquote()
                    << "no connection taken for a while:" << qt_error_string(error);
            said_ |= 1;
            return;
        }
        if (!sameUser(fd)) {
            qCInfo(lcInstance) << "a request from a process of another user refused";
            ::close(fd);
            continue;
        }
        if (peers_.size() >= kMaxPeers) {
            if (!(said_ & 2))
                qCInfo(lcInstance) << kMaxPeers
                                   << "connections without a whole request held; "
                                      "the oldest are let go for newer ones";
            said_ |= 2;
            dropPeer(peers_.begin());
        }
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        const auto peer =
            peers_.insert(peers_.end(), Peer{fd, notifier, {}, QDeadlineTimer(kRequestMs)});
        connect(notifier, &QSocketNotifier::activated, this, [this, peer] { readRequest(peer); });
        if (!overdue_->isActive())
            overdue_->start(kRequestMs);
        // A start sends its request right after it has connected: mostly it is there already.
        readRequest(peer);
    }
}

void SingleInstance::readRequest(Peers::iterator peer)
{
    // One request is one line: the caption of the window to bring forward.
    QByteArray& request = peer->request;
    char buffer[512];
    ssize_t n = -1;
    while (request.size() <= kMaxRequest && (n = ::read(peer->fd, buffer, sizeof buffer)) > 0)
        request.append(buffer, qsizetype(n));
    const qsizetype end = request.indexOf('\n');
    const bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    if (end < 0 && !gone && request.size() <= kMaxRequest)
        return;
    // Done with this peer: a whole line, a peer that went away, or too much without a line.
    const bool line = end >= 0 && end <= kMaxRequest;
    if (!line && !gone)
        qCInfo(lcInstance) << "a request longer than" << kMaxRequest << "bytes dropped";
    const bool closing = line && closing_ && closing_();
    const QString caption = line ? QString::fromUtf8(request.left(end)) : QString();
    dropPeer(peer, !line ? QByteArray() : closing ? kClosing : kDone);
    if (line && !closing)
        emit activationRequested(caption);
}

void SingleInstance::dropPeer(Peers::iterator peer, const QByteArray& reply)
{
    // Called from the notifier's own signal, among others: it goes once that has returned.
    peer->notifier->setEnabled(false);
    peer->notifier->deleteLater();
    if (!reply.isEmpty())
        ::send(peer->fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(peer->fd);
    peers_.erase(peer);
}

void SingleInstance::dropOverdue()
{
    bool dropped = false;
    while (!peers_.empty() && peers_.front().deadline.hasExpired()) {
        // While this instance ends, a start that is that slow is told so, as one whose request
        // is read on the way out is; it then waits for the end instead of for an answer.
        dropPeer(peers_.begin(), closing_ && closing_() ? kClosing : QByteArray());
        dropped = true;
    }
    if (dropped && !(said_ & 4))
        qCInfo(lcInstance) << "a connection that sent no whole request within" << kRequestMs
                           << "ms let go";
    said_ |= dropped ? 4 : 0;
    if (!peers_.empty())
        overdue_->start(int(qMax<qint64>(1, peers_.front().deadline.remainingTime())));
}

SingleInstance::Answer SingleInstance::requestActivation(const QString& caption,
                                                         int timeoutMs) const
{
    QString why;
    const Answer answer = ask(caption, timeoutMs, why);
    if (!why.isEmpty())
        notReached(why);
    return answer;
}

void SingleInstance::notReached(const QString& why) const
{
    const QString where =
        abstract_ ? QStringLiteral("@") + QString::fromUtf8(abstractName()) : socketPath();
    qCInfo(lcInstance).noquote() << "the first start was not reached at" << where << ":" << why;
}

SingleInstance::Answer SingleInstance::ask(const QString& caption, int timeoutMs,
                                           QString& why) const
{
    return askAt(abstract_ ? QByteArray() : folder_, caption, timeoutMs, why);
}

SingleInstance::Answer SingleInstance::askPassedOver(const QString& caption, int timeoutMs) const
{
    if (abstract_)
        return Answer::None;
    for (int i = folderIndex_ + 1; i <= kFolders; ++i) {
        QString why;
        const QByteArray folder = i < kFolders ? folderAt(i, why) : QByteArray();
        if (i < kFolders && folder.isEmpty())
            continue;
        const Answer answer = askAt(folder, caption, timeoutMs, why);
        if (answer == Answer::Done || answer == Answer::Closing)
            return answer;
    }
    return Answer::None;
}

SingleInstance::Answer SingleInstance::askAt(const QByteArray& folder, const QString& caption,
                                             int timeoutMs, QString& why) const
{
    why.clear();
    const bool abstract = folder.isEmpty();
    sockaddr_un addr;
    const socklen_t len = abstract ? abstractAddress(abstractName(), addr)
                                   : pathAddress(socketFile(folder, name_), addr);
    if (len == 0) {
        why = QStringLiteral("the path is too long for a socket");
        return Answer::None;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        why = qt_error_string(errno);
        return Answer::None;
    }
    Answer answer = Answer::None;
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    // In the abstract namespace a first instance listens from the moment it holds the name,
    // so a name that is held but refuses the connection is no first instance of this program:
    // someone else took it. Asked once more after a moment, for an instance caught between
    // its bind and its listen.
    if (!connected && abstract && errno == ECONNREFUSED && timeoutMs > 0) {
        QThread::msleep(qMin(50, timeoutMs));
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
        if (!connected && errno == ECONNREFUSED) {
            why = QStringLiteral("the name is held by a socket that takes no connections");
            ::close(fd);
            return Answer::Foreign;
        }
    }
    if (!connected) {
        why = qt_error_string(errno);
    } else if (!sameUser(fd)) {
        why = QStringLiteral("it belongs to a process of another user");
        answer = Answer::Foreign;
    } else {
        const QByteArray request = caption.toUtf8() + '\n';
        if (::send(fd, request.constData(), request.size(), MSG_NOSIGNAL) != request.size()) {
            why = qt_error_string(errno);
        } else {
            const QByteArray reply = readLine(fd, timeoutMs);
            answer = reply == kDone      ? Answer::Done
                     : reply == kClosing ? Answer::Closing
                                         : Answer::None;
            if (answer == Answer::None)
                why = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
        }
    }
    ::close(fd);
    return answer;
}

SingleInstance::Start SingleInstance::start(const QString& caption, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    bool closing = false;
    // While a closing instance is waited for, the holder of the lock is asked again now and
    // then: a start that took the lock when that instance ended answers as brought forward.
    QDeadlineTimer askAgain(0);
    // Why the last request went unanswered: a reason is logged once, not for every round.
    QString lastWhy;
    for (;;) {
        if (acquire())
            return Start::First;
        if (!closing || askAgain.hasExpired()) {
            const int wait = int(qBound(qint64(0), deadline.remainingTime(), qint64(500)));
            QString why;
            Answer answer = ask(caption, wait, why);
            // No socket beside a lock that is held: its holder may have passed the folder
            // over, and listens in a later one.
            if (answer == Answer::None) {
                if (const Answer later = askPassedOver(caption, wait); later != Answer::None) {
                    answer = later;
                    why.clear();
                }
            }
            if (!why.isEmpty() && why != lastWhy)
                notReached(why);
            lastWhy = why;
            askAgain.setRemainingTime(kAskAgainMs);
            switch (answer) {
                case Answer::Done: return Start::Second;
                case Answer::Closing:
                    if (!closing)
                        qCInfo(lcInstance) << "the first instance is closing; this start waits "
                                              "for it to end";
                    closing = true;
                    break;
                case Answer::Foreign:
                    // Once an instance of this program has answered, a name that refuses is
                    // most likely that one's, just gone: the lock is tried again. Should
                    // another start have taken it first, that one is asked in turn; this
                    // start does not run unguarded beside it.
                    if (closing)
                        break;
                    // Only in the abstract namespace, where anyone can take a name. A name
                    // that has come free meanwhile is this start's lock after all.
                    if (!acquire())
                        qCWarning(lcInstance,
                                  "quorvex: the single-instance socket belongs to another user; "
                                  "running unguarded");
                    return Start::First;
                case Answer::None: break;
            }
        }
        if (deadline.hasExpired()) {
            qCInfo(lcInstance).noquote() << (closing ? "the first instance did not end"
                                                     : "the first instance did not answer")
                                         << "within" << waitMs << "ms; this start ends";
            return Start::Second;
        }
        QThread::msleep(20);
    }
}

void SingleInstance::stopListening()
{
    if (listenFd_ < 0)
        return;
    delete listening_;
    listening_ = nullptr;
    delete overdue_;
    overdue_ = nullptr;
    delete rested_;
    rested_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    if (!abstract_)
        ::unlink(socketFile(folder_, name_).constData());
    // Starts whose connection was taken but whose request has not been read are told that
    // this instance is ending, so that they wait for it instead of for an answer.
    while (!peers_.empty())
        dropPeer(peers_.begin(), kClosing);
}

void SingleInstance::release()
{
    stopListening();
    if (boundFd_ >= 0) {
        ::close(boundFd_);
        boundFd_ = -1;
        ::unlink(socketFile(folder_, name_).constData());
    }
    if (lockFd_ >= 0) {
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
        lockFd_ = -1;
    }
    for (const int fd : passedLocks_)
        ::close(fd);  // the lock goes with the descriptor
    passedLocks_.clear();
    if (abstractFd_ >= 0) {
        ::close(abstractFd_);
        abstractFd_ = -1;
    }
    held_ = false;
}

}  // namespace quorvex
