#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <functional>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/SingleInstance.h"

using quorvex::SingleInstance;

namespace {

int argc = 1;
char arg0[] = "platform_tests";
char* argv[] = {arg0, nullptr};
QCoreApplication& app()
{
    static QCoreApplication instance(argc, argv);
    return instance;
}

QByteArray bytes(const QString& path)
{
    return QFile::encodeName(path);
}

// A socket connected to `first`'s, as anything of the user's could connect; -1 if it cannot.
int connectTo(const SingleInstance& first)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = bytes(first.socketPath());
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks from another thread while this one runs the first instance's event loop, which
// gives the answer.
SingleInstance::Answer ask(const SingleInstance& second, const QString& caption)
{
    std::atomic<SingleInstance::Answer> answer = SingleInstance::Answer::None;
    std::atomic<bool> done = false;
    std::thread asker([&] {
        answer = second.requestActivation(caption, 5000);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    asker.join();
    return answer.load();
}

// Runtime folder, home and temp dir of the test's own; the name is the process's own, so
// that a name in the abstract namespace meets no other test run.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid() && home_.isValid() && tmp_.isValid());
        use(runtime_, home_, tmp_);
    }
    void TearDown() override { qunsetenv("TMPDIR"); }
    static void use(const QTemporaryDir& runtime, const QTemporaryDir& home,
                    const QTemporaryDir& tmp)
    {
        ::chmod(bytes(runtime.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", bytes(runtime.path()));
        qputenv("HOME", bytes(home.path()));
        qunsetenv("XDG_CACHE_HOME");
        qputenv("TMPDIR", bytes(tmp.path()));
    }
    // Makes `first` the first instance, listening, with `fd` a socket connected to it.
    static void listenWithAPeer(SingleInstance& first, int& fd)
    {
        ASSERT_TRUE(first.acquire());
        ASSERT_TRUE(first.listen());
        fd = connectTo(first);
        ASSERT_GE(fd, 0);
    }
    // As another user would leave it: the folder of the temp dir fallback, made first.
    static bool foreignTempFolder()
    {
        const QByteArray folder =
            bytes(QDir::tempPath() + QStringLiteral("/quorvex-%1").arg(::getuid()));
        return ::geteuid() == 0 && ::mkdir(folder.constData(), 0777) == 0 &&
               ::chown(folder.constData(), 65534, 65534) == 0 &&
               ::chmod(folder.constData(), 0777) == 0;
    }
    QTemporaryDir runtime_, home_, tmp_;
    const QString name_ = QStringLiteral("test-instance-%1").arg(::getpid());
};

}  // namespace

// Exactly one holder at a time; the lock is free again once released.
TEST_F(SingleInstanceTest, OnlyOneHolder)
{
    SingleInstance first(name_);
    SingleInstance second(name_);
    ASSERT_TRUE(first.acquire());
    EXPECT_FALSE(second.acquire());
    first.release();
    EXPECT_TRUE(second.acquire());
    EXPECT_TRUE(first.lockPath().startsWith(runtime_.path()));
}

// Where lock and socket go when the runtime folder cannot be used: the user's cache folder,
// else a folder of the user under the temp dir, else the abstract namespace. In each case
// there is one holder and a request reaches it; a folder another user made first, a link at
// the lock path, or a folder so deep that no socket path in it fits, does not switch the
// guard off.
TEST_F(SingleInstanceTest, OneHolderWhereverTheLockGoes)
{
    app();
    struct Case {
        const char* name;
        bool runtime;  // XDG_RUNTIME_DIR set (and private)
        bool home;
        bool foreignTmp;
        bool linkAtLock;       // a symbolic link at the runtime folder's lock path
        bool deep;             // the runtime folder (and home) too deep for a socket path
        const char* expected;  // "runtime", "cache", "tmp" or "abstract"
    };
    const Case cases[] = {
        {"shared runtime folder", false, true, false, false, false, "cache"},
        {"link at the lock path", true, true, false, true, false, "cache"},
        {"no home", false, false, false, false, false, "tmp"},
        {"no home, temp folder taken by another user", false, false, true, false, false,
         "abstract"},
        {"temp folder taken by another user", false, true, true, false, false, "cache"},
        {"runtime folder and home too deep for a socket", true, true, false, false, true, "tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's folders are made in the test's own temp dir, not in the one TMPDIR names:
        // that is the last case's, gone with it, and Qt's temp path with it (empty for a
        // folder that does not exist, so that a folder made there goes to /).
        const auto under = [this](const char* name) { return tmp_.filePath(name); };
        QTemporaryDir runtime(under("runtime-XXXXXX")), home(under("home-XXXXXX")),
            tmp(under("tmp-XXXXXX"));
        for (const QTemporaryDir* dir : {&runtime, &home, &tmp}) {
            ASSERT_TRUE(dir->isValid() && dir->path().startsWith(tmp_.path() + u'/'))
                << "made in " << dir->path().toStdString();
        }
        use(runtime, home, tmp);
        if (c.foreignTmp && !foreignTempFolder())
            continue;  // needs root to set up
        if (!c.runtime)
            ::chmod(bytes(runtime.path()).constData(), 0777);
        if (!c.home)
            qunsetenv("HOME");
        const QString target = tmp.filePath(QStringLiteral("target"));
        if (c.linkAtLock) {
            ASSERT_TRUE(QFile::link(target, runtime.filePath(name_ + QStringLiteral(".lock"))));
        }
        if (c.deep) {
            const QString deep = QStringLiteral("/") + QString(100, u'd');
            ASSERT_TRUE(QDir().mkpath(runtime.path() + deep) && QDir().mkpath(home.path() + deep));
            ::chmod(bytes(runtime.path() + deep).constData(), 0700);
            qputenv("XDG_RUNTIME_DIR", bytes(runtime.path() + deep));
            qputenv("HOME", bytes(home.path() + deep));
        }

        SingleInstance first(name_);
        SingleInstance second(name_);
        ASSERT_TRUE(first.acquire());
        EXPECT_FALSE(second.acquire());
        ASSERT_TRUE(first.listen());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        EXPECT_EQ(ask(second, QStringLiteral("x")), SingleInstance::Answer::Done);
        EXPECT_TRUE(spy.count() == 1 || spy.wait(2000));

        const QString lock = first.lockPath();
        const std::string where = first.abstract()                  ? "abstract"
                                  : lock.startsWith(runtime.path()) ? "runtime"
                                  : lock.startsWith(home.path())    ? "cache"
                                  : lock.startsWith(tmp.path())     ? "tmp"
                                                                    : "elsewhere";
        EXPECT_EQ(where, c.expected);
        if (!first.abstract()) {
            struct stat st {};
            ASSERT_EQ(::stat(bytes(QFileInfo(first.lockPath()).path()).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            EXPECT_EQ(st.st_uid, ::getuid());
        }
        EXPECT_FALSE(QFileInfo::exists(target));
        first.release();
        EXPECT_TRUE(second.acquire());
    }
}

// The request reaches the first instance with the caption, no-break space included; while
// the first is closing it answers so and passes nothing on.
TEST_F(SingleInstanceTest, ActivationRequestAndClosingAnswer)
{
    app();
    SingleInstance first(name_);
    ASSERT_TRUE(first.acquire());
    ASSERT_TRUE(first.listen());
    bool closing = false;
    first.setClosingCheck([&closing] { return closing; });
    QSignalSpy spy(&first, &SingleInstance::activationRequested);

    const QString caption = QStringLiteral("Quorvex") + QChar(0x20) + QChar(0xA0) + QChar(0x20);
    SingleInstance second(name_);
    ASSERT_FALSE(second.acquire());
    EXPECT_EQ(ask(second, caption), SingleInstance::Answer::Done);
    ASSERT_TRUE(spy.count() == 1 || spy.wait(2000));
    EXPECT_EQ(spy.at(0).at(0).toString(), caption);

    closing = true;
    EXPECT_EQ(ask(second, caption), SingleInstance::Answer::Closing);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
}

// A start that finds the lock held by an instance that does not answer waits for it: once
// the lock is free it is the first instance; when the wait runs out, the second.
TEST_F(SingleInstanceTest, StartWaitsForTheLockToBeFree)
{
    SingleInstance probe(name_);
    const int held = ::open(bytes(probe.lockPath()).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    SingleInstance early(name_);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(early.start(QStringLiteral("x"), 300), SingleInstance::Start::Second);
    EXPECT_GE(clock.elapsed(), 300);

    std::thread ender([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ::close(held);
    });
    SingleInstance waiting(name_);
    clock.restart();
    EXPECT_EQ(waiting.start(QStringLiteral("x"), 5000), SingleInstance::Start::First);
    EXPECT_GE(clock.elapsed(), 350);
    ender.join();
}

// A socket file left by a killed holder does not stop the next one from listening, and a
// request with nobody listening fails at once instead of hanging.
TEST_F(SingleInstanceTest, StaleSocketAndNoListener)
{
    app();
    SingleInstance probe(name_);
    QFile stale(probe.socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(probe.requestActivation(QStringLiteral("x"), 300), SingleInstance::Answer::None);
    EXPECT_LT(clock.elapsed(), 2000);

    SingleInstance holder(name_);
    ASSERT_TRUE(holder.acquire());
    EXPECT_TRUE(holder.listen());
}

// Whatever else reaches the socket is no request: an overlong line without its end is cut
// off and dropped, and the next real request still comes through.
TEST_F(SingleInstanceTest, OverlongRequestIsDropped)
{
    app();
    SingleInstance first(name_);
    int fd = -1;
    ASSERT_NO_FATAL_FAILURE(listenWithAPeer(first, fd));
    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    const QByteArray flood(6000, 'x');
    ASSERT_EQ(::send(fd, flood.constData(), size_t(flood.size()), MSG_NOSIGNAL), flood.size());
    QTest::qWait(100);
    EXPECT_EQ(spy.count(), 0);
    // The first instance has hung up on it (a reset, with the rest of the flood unread).
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
    EXPECT_TRUE(n == 0 || (n < 0 && errno != EAGAIN)) << n;
    ::close(fd);

    SingleInstance second(name_);
    EXPECT_EQ(ask(second, QStringLiteral("Quorvex")), SingleInstance::Answer::Done);
    ASSERT_TRUE(spy.count() == 1 || spy.wait(2000));
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Quorvex"));
}

// A start whose connection was taken but whose request was not read yet when the first
// instance stopped listening (on its way out) is told at once that the first is closing,
// instead of being left to wait for an answer that never comes.
TEST_F(SingleInstanceTest, ConnectionTakenBeforeTheEndIsAnsweredClosing)
{
    app();
    SingleInstance first(name_);
    int fd = -1;
    ASSERT_NO_FATAL_FAILURE(listenWithAPeer(first, fd));
    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    QTest::qWait(100);  // taken: nothing sent yet, so nothing read
    first.stopListening();

    pollfd reply{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&reply, 1, 2000), 1) << "no answer";
    char buffer[32] = {};
    const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, MSG_DONTWAIT);
    EXPECT_EQ(QByteArray(buffer, n > 0 ? int(n) : 0), QByteArray("closing\n"));
    EXPECT_EQ(::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT), 0) << "hung up after it";
    ::close(fd);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

// Where the lock is a socket name in the abstract namespace, another user may take that name
// first with a socket that is bound but takes no connections. That is no first instance of
// this program: the start runs unguarded at once, as it does when the name answers as
// another user's, instead of waiting for an answer and ending without a window. (Needs root
// to act as the other user.)
TEST_F(SingleInstanceTest, NameTakenByAnotherUserWithoutListening)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    qunsetenv("HOME");
    ::chmod(bytes(runtime_.path()).constData(), 0777);
    ASSERT_TRUE(foreignTempFolder());
    SingleInstance mine(name_);
    const QByteArray name = mine.abstractName();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The other user: takes the name and holds it, without listening.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        const auto len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool took = ::setresgid(65534, 65534, 65534) == 0 &&
                          ::setresuid(65534, 65534, 65534) == 0 && fd >= 0 &&
                          ::bind(fd, reinterpret_cast<const sockaddr*>(&address), len) == 0;
        const char answer = took ? '1' : '0';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    EXPECT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, '1') << "the other user could not take the name";

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(mine.start(QStringLiteral("x"), 3000), SingleInstance::Start::First);
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(mine.abstract());
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
}

// A start that was answered that the first instance is closing and waits for it: when
// another start takes the lock first as the closing one lets go, the waiting one brings that
// one's window forward at once, instead of waiting out its time and ending without a
// window. While the closing instance, no longer listening, still holds the lock, the waiting
// start neither gives up nor runs beside it; once it has let go, the waiting one is the
// first instance. In a private folder and in the abstract namespace.
TEST_F(SingleInstanceTest, StartWaitingForAClosingInstance)
{
    app();
    struct Case {
        const char* name;
        bool abstract;
        bool takenOver;  // another start takes the lock as the closing one lets go
    };
    const Case cases[] = {
        {"private folder, taken over", false, true},
        {"abstract namespace, taken over", true, true},
        {"private folder, ended", false, false},
        {"abstract namespace, ended", true, false},
    };
    const auto runUntil = [](const std::function<bool()>& condition, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    };
    const QString caption = QStringLiteral("Quorvex");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto under = [this](const char* name) { return tmp_.filePath(name); };
        QTemporaryDir runtime(under("runtime-XXXXXX")), home(under("home-XXXXXX")),
            tmp(under("tmp-XXXXXX"));
        use(runtime, home, tmp);
        if (c.abstract) {
            // No folder to be had: a shared runtime folder, no home, and a folder under the
            // temp dir that others can write to.
            ::chmod(bytes(runtime.path()).constData(), 0777);
            qunsetenv("HOME");
            const QByteArray shared =
                bytes(tmp.filePath(QStringLiteral("quorvex-%1").arg(::getuid())));
            ASSERT_EQ(::mkdir(shared.constData(), 0700), 0);
            ASSERT_EQ(::chmod(shared.constData(), 0777), 0);
        }
        // The later start takes the lock in the moment the closing one lets go. Should the
        // waiting start, which tries it every few milliseconds, catch that moment itself, the
        // race is built again.
        bool built = false;
        for (int attempt = 0; attempt < 3 && !built; ++attempt) {
            std::atomic<int> asked = 0;
            SingleInstance closing(name_);
            ASSERT_TRUE(closing.acquire());
            ASSERT_EQ(closing.abstract(), c.abstract);
            ASSERT_TRUE(closing.listen());
            closing.setClosingCheck([&asked] {
                ++asked;
                return true;
            });

            std::atomic<bool> done = false;
            std::atomic<SingleInstance::Start> result = SingleInstance::Start::First;
            std::atomic<qint64> took = -1;
            std::thread waiter([&] {
                QElapsedTimer clock;
                clock.start();
                SingleInstance waiting(name_);
                result = waiting.start(caption, 10000);
                took = clock.elapsed();
                done = true;
            });
            const auto ended = [&done] { return done.load(); };
            EXPECT_TRUE(runUntil([&asked] { return asked > 0; }, 5000)) << "never asked";

            if (!c.takenOver) {
                closing.stopListening();
                EXPECT_FALSE(runUntil(ended, 1500)) << "ended while the lock was held";
                closing.release();
                EXPECT_TRUE(runUntil(ended, 5000));
                waiter.join();
                EXPECT_EQ(result, SingleInstance::Start::First);
                built = true;
                continue;
            }

            SingleInstance later(name_);
            QSignalSpy spy(&later, &SingleInstance::activationRequested);
            closing.release();
            if (!later.acquire()) {
                runUntil(ended, 12000);
                waiter.join();
                continue;
            }
            built = true;
            EXPECT_TRUE(later.listen());
            EXPECT_TRUE(runUntil(ended, 12000));
            waiter.join();
            EXPECT_EQ(result, SingleInstance::Start::Second);
            EXPECT_LT(took, 5000) << "waited out its time";
            EXPECT_TRUE(spy.count() > 0 || spy.wait(2000)) << "the later start was not asked";
            if (!spy.isEmpty()) {
                EXPECT_EQ(spy.at(0).at(0).toString(), caption);
            }
        }
        EXPECT_TRUE(built) << "the waiting start caught the lock every time";
    }
}

namespace {

// How many descriptors this process has open.
int openDescriptors()
{
    // Every entry is a link; those to files and folders count as much as the others.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                   .size());
}

// Processor time this process has used so far, in ms.
qint64 cpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A process of the user that connects `count` times to `path`, sends one byte on each
// connection and holds them all; it writes the number it got through to `ready` and then
// waits until it is killed. It gives up once the listener has taken nothing for a second.
pid_t holdConnections(const QByteArray& path, int count, int ready)
{
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // Ends with the test, also when the test ends before it could end this.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(1);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    int got = 0;
    for (int i = 0, refused = 0; i < count && refused < 5; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const timeval wait{0, 200000};  // a full backlog fails the connect after 200 ms
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        const bool sent =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, "Q", 1, MSG_NOSIGNAL) == 1;
        got += sent;
        refused = sent ? 0 : refused + 1;
    }
    [[maybe_unused]] const ssize_t n = ::write(ready, &got, sizeof got);
    for (;;)
        ::pause();
}

// A second start in a process of its own: exits with 0 once the first has answered "done".
pid_t askFromOutside(const QByteArray& path)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, "Quorvex\n", 8, MSG_NOSIGNAL) != 8)
        ::_exit(2);
    pollfd p{fd, POLLIN, 0};
    char reply[16] = {};
    const bool done = ::poll(&p, 1, 10000) == 1 && ::recv(fd, reply, sizeof reply - 1, 0) == 5 &&
                      std::strcmp(reply, "done\n") == 0;
    ::_exit(done ? 0 : 1);
}

// Runs the event loop until `condition` holds, at most `ms`.
bool runUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Runs the event loop until the child process `pid` ends, at most `ms`: its exit code, or -1.
int exitCode(pid_t pid, int ms)
{
    int status = -1;
    bool ended = false;
    runUntil([&] { return ended = ended || ::waitpid(pid, &status, WNOHANG) == pid; }, ms);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A connection that sends part of a request and then nothing is hung up on after a short
// time; until then it is kept, so that a start caught between its connect and its request
// still gets through.
TEST_F(SingleInstanceTest, SilentConnectionIsDroppedAfterAShortTime)
{
    app();
    SingleInstance first(name_);
    int fd = -1;
    ASSERT_NO_FATAL_FAILURE(listenWithAPeer(first, fd));
    ASSERT_EQ(::send(fd, "Q", 1, MSG_NOSIGNAL), 1);
    const auto hungUp = [fd] {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN);
    };
    EXPECT_FALSE(runUntil(hungUp, 300)) << "dropped at once";
    EXPECT_TRUE(runUntil(hungUp, 3000)) << "still held after 3 s";
    ::close(fd);
}

// Many connections of the user's that each send one byte and wait, from another process: the
// first instance holds only a few of them, spends next to no processor time on them, and a
// second start still brings the window forward, whether descriptors are plenty, nearly gone
// or all taken (by the process itself, so that none of them is the listener's to free; the
// request then gets through once one is free again).
TEST_F(SingleInstanceTest, HeldConnectionsLeaveRoomForASecondStart)
{
    app();
    struct Case {
        const char* name;
        int spare;  // descriptors left under the limit; -1: the limit as it is
    };
    const Case cases[] = {
        {"plenty of descriptors", -1}, {"descriptor limit near", 8}, {"no descriptor free", 0}};
    rlimit normal{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &normal), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance first(name_);
        ASSERT_TRUE(first.acquire());
        ASSERT_TRUE(first.listen());
        const QByteArray path = bytes(first.socketPath());
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const int before = openDescriptors();
        // The limit bounds a new descriptor's number, not how many are open: the room under
        // it is filled up, then `spare` of it given back. The fillers are descriptors of the
        // test's own, not copies of the standard input, which a test run may have closed.
        std::vector<int> fillers;
        if (c.spare >= 0) {
            rlimit low = normal;
            low.rlim_cur = rlim_t(before + c.spare + 16);
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
            for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                fillers.push_back(fd);
            ASSERT_EQ(errno, EMFILE);
            ASSERT_GT(fillers.size(), size_t(c.spare)) << "no room under the limit";
            for (int i = 0; i < c.spare; ++i) {
                ::close(fillers.back());
                fillers.pop_back();
            }
        }

        const pid_t holder = holdConnections(path, 1100, ready[1]);
        ASSERT_GT(holder, 0);
        int held = -1;
        const auto connected = [&] {
            pollfd p{ready[0], POLLIN, 0};
            return ::poll(&p, 1, 0) == 1;
        };
        EXPECT_TRUE(runUntil(connected, 30000)) << "the holder never got through";
        if (connected()) {
            EXPECT_EQ(::read(ready[0], &held, sizeof held), ssize_t(sizeof held));
        }
        EXPECT_GT(held, 10) << "the holder got hardly any connection in";

        const qint64 cpu = cpuMs();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1000);
        // Waiting in poll costs nothing, however loaded the machine: a listener that finds the
        // same connection ready again and again takes all of the second.
        EXPECT_LT(cpuMs() - cpu, clock.elapsed() / 2) << "busy with the held connections";
        // Counting takes a descriptor itself: with none free, one filler makes room for it.
        if (!fillers.empty()) {
            ::close(fillers.back());
            fillers.pop_back();
        }
        const int open = openDescriptors();
        EXPECT_GE(open, 3) << "the descriptors were not counted";  // the standard three at least
        EXPECT_LE(open, before + int(fillers.size()) + 40);

        for (const int fd : fillers)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &normal);
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        const pid_t asker = askFromOutside(path);
        EXPECT_EQ(exitCode(asker, 5000), 0) << "not answered";
        EXPECT_TRUE(spy.count() == 1 || spy.wait(1000));
        ::kill(asker, SIGKILL);
        ::waitpid(asker, nullptr, 0);
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
    }
}

// A runtime folder where the lock file is there but no socket can be made: a file system
// with no inode left (as root: a tmpfs of two inodes, its root and the lock file), or a
// folder that takes no new file from this user. The
// first start passes it over as it would a folder whose lock cannot be had, and a second start
// reaches it there at once instead of waiting out its time without an answer.
TEST_F(SingleInstanceTest, FolderWhereNoSocketCanBeMadeIsPassedOver)
{
    app();
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        bool full;  // no inode left, else no write permission
        bool back;  // the folder takes a socket again before the second start
    };
    const Case cases[] = {{"no inode left", true, false},
                          {"no inode left, then room again", true, true},
                          {"folder that takes no new file", false, false},
                          {"folder that takes new files again", false, true}};
    // Each case points TMPDIR into a folder of its own, gone when the case ends: the next one
    // makes its folders where the test began.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.full != root)
            continue;  // the full file system needs root to mount; root writes anywhere
        if (tmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdir);
        QTemporaryDir runtime, home, tmp;
        use(runtime, home, tmp);
        const QByteArray folder = bytes(runtime.path());
        if (c.full) {
            ASSERT_EQ(::mount("tmpfs", folder.constData(), "tmpfs", 0, "nr_inodes=2,mode=0700"), 0)
                << std::strerror(errno);
        }
        const std::shared_ptr<void> undo(nullptr, [&](void*) {
            ::chmod(folder.constData(), 0700);
            if (c.full)
                ::umount2(folder.constData(), MNT_DETACH);
        });
        {
            QFile lock(runtime.filePath(name_ + QStringLiteral(".lock")));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        if (!c.full)
            ::chmod(folder.constData(), 0500);

        SingleInstance first(name_);
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(first.listen());
        EXPECT_FALSE(first.socketPath().startsWith(runtime.path())) << "the folder was kept";
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        // Room again: the later start must not take the folder for its own beside the first.
        if (c.back && c.full) {
            ASSERT_EQ(::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT,
                              "nr_inodes=16,mode=0700"),
                      0)
                << std::strerror(errno);
        }
        if (c.back && !c.full)
            ::chmod(folder.constData(), 0700);
        // The second start, a process of its own: exits with 0 once it is the second.
        QElapsedTimer clock;
        clock.start();
        const pid_t second = ::fork();
        ASSERT_GE(second, 0);
        if (second == 0) {
            SingleInstance later(name_);
            ::_exit(later.start(QStringLiteral("Quorvex"), 3000) == SingleInstance::Start::Second
                        ? 0
                        : 1);
        }
        EXPECT_EQ(exitCode(second, 10000), 0) << "not the second";
        EXPECT_LT(clock.elapsed(), 2000) << "waited out its time";
        EXPECT_TRUE(spy.count() == 1 || spy.wait(1000)) << "the window was not brought forward";
        first.release();
    }
}

// A home whose name is no UTF-8 ("j\xF6rg" in Latin-1) and a runtime folder that cannot be
// used: lock and socket go into the cache folder of that very home, and a second start
// reaches the first there.
TEST_F(SingleInstanceTest, LockInAHomeNamedInLatin1)
{
    app();
    ::chmod(bytes(runtime_.path()).constData(), 0777);
    const QByteArray home = bytes(home_.path()) + "/j\xF6rg";
    ASSERT_EQ(::mkdir(home.constData(), 0700), 0);
    // Qt's own removal of the temporary folder passes over a name that is no UTF-8.
    const std::shared_ptr<void> remove(nullptr, [&](void*) {
        std::error_code ignored;
        std::filesystem::remove_all(home.toStdString(), ignored);
    });
    qputenv("HOME", home);
    SingleInstance first(name_);
    ASSERT_TRUE(first.acquire());
    ASSERT_TRUE(first.listen());
    struct stat st {};
    EXPECT_EQ(::lstat((home + "/.cache/quorvex/" + bytes(name_) + ".lock").constData(), &st), 0);
    SingleInstance second(name_);
    EXPECT_EQ(ask(second, QStringLiteral("Quorvex")), SingleInstance::Answer::Done);
}
