// The diagnostics: silent by default; switched on, they say what was not done and why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/IniFile.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"

using namespace quorvex;

namespace {

// Checks the wording and number of the log lines that IniFile and SingleInstance produce when
// something cannot be done. Each test sets up an obstacle in a temporary folder, builds a Messages
// object, runs the class concerned and compares the lines collected. Those lines travel from Qt's
// message handler through this one pointer into the living Messages object, so only one such
// object may exist at a time. It also has to be built before the call whose messages matter.
// Environment variables changed for the lock tests are put back when each test ends.
QStringList* captured = nullptr;

// Prefixing the category gives lines such as "quorvex.settings: ...", which lets the tests check
// which category spoke as well as what it said.
void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (captured)
        captured->append(QString::fromLatin1(context.category) + QStringLiteral(": ") + message);
}

// Collects what the quorvex categories say while it lives, with `rules` applied.
class Messages {
public:
    explicit Messages(const QString& rules)
    {
        QLoggingCategory::setFilterRules(rules);
        // Set before the handler is installed, so the first message already has a list to go to.
        captured = &lines;
        previous_ = qInstallMessageHandler(capture);
    }
    ~Messages()
    {
        // The handler goes back first; after that nothing can reach capture() while the pointer is
        // cleared and the list is destroyed.
        qInstallMessageHandler(previous_);
        captured = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines;

private:
    QtMessageHandler previous_;
};

}  // namespace

TEST(Log, OffByDefault)
{
    for (const QLoggingCategory* category : {&lcSound(), &lcSettings(), &lcInstance()}) {
        SCOPED_TRACE(category->categoryName());
        EXPECT_TRUE(QString::fromLatin1(category->categoryName()).startsWith(u"quorvex."));
        // Only info and debug have to be off. Warnings are left out of the check, as NoLockFolder
        // expects one line without any rule.
        EXPECT_FALSE(category->isInfoEnabled());
        EXPECT_FALSE(category->isDebugEnabled());
    }
    // And nothing reaches the output of a failed save.
    QTemporaryDir dir;
    // A plain file takes the name the settings folder would need, so neither the folder nor the
    // file in it can be created, whatever rights the test runs with.
    QFile blocker(dir.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Messages messages{QString()};
    IniFile ini(dir.filePath(QStringLiteral("Documents/Qvrx_Stg.ini")));
    EXPECT_FALSE(ini.save());
    EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join(u'\n').toStdString();
}

// Each reason the settings file is not read or not written is said, with the file's path.
TEST(Log, SettingsFileNotReadOrWritten)
{
    struct Case {
        const char* name;
        std::function<QString(const QTemporaryDir&)> make;  // returns the settings path
        bool save;
        const char* said;
    };
    const auto at = [](const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("s.ini")); };
    const Case cases[] = {
        {"missing", at, false, "not there: the defaults apply"},
        {"link",
         [&](const QTemporaryDir& dir) {
             // The target is an ordinary readable settings file, so only the link itself can be
             // the reason for refusing it.
             QFile target(dir.filePath(QStringLiteral("elsewhere.ini")));
             target.open(QIODevice::WriteOnly);
             target.write("[Einstellungen]\r\nacht=8\r\n");
             target.close();
             QFile::link(target.fileName(), at(dir));
             return at(dir);
         },
         true, "not read: it is a symbolic link"},
        {"too large",
         [&](const QTemporaryDir& dir) {
             QFile big(at(dir));
             big.open(QIODevice::WriteOnly);
             // One byte over the limit is the smallest size that must be refused. The expected
             // text spells the limit out as a number, so the two have to change together.
             big.write(QByteArray(IniFile::kMaxSize + 1, ';'));
             big.close();
             return at(dir);
         },
         true, "more than the 1048576 read at most"},
        {"directory",
         [&](const QTemporaryDir& dir) {
             QDir().mkdir(dir.filePath(QStringLiteral("d")));
             return dir.filePath(QStringLiteral("d"));
         },
         true, "not read: it is no regular file"},
        {"no folder",
         [](const QTemporaryDir& dir) {
             QFile blocker(dir.filePath(QStringLiteral("Documents")));
             blocker.open(QIODevice::WriteOnly);
             blocker.close();
             return dir.filePath(QStringLiteral("Documents/Qvrx_Stg.ini"));
         },
         true, "not written: its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = c.make(dir);
        // Built after the obstacle but before IniFile, because the "missing" case never saves and
        // its line has to come from the constructor.
        Messages messages{QStringLiteral("quorvex.settings=true")};
        IniFile ini(path);
        if (c.save) {
            ini.writeInteger(QStringLiteral("Einstellungen"), QStringLiteral("acht"), 4);
            EXPECT_FALSE(ini.save());
        }
        // Exactly one match is wanted: a save after a failed read must not repeat the reason for
        // the read.
        const QStringList said = messages.lines.filter(QString::fromUtf8(c.said));
        ASSERT_EQ(said.size(), 1) << messages.lines.join(u'\n').toStdString();
        EXPECT_TRUE(said[0].startsWith(u"quorvex.settings: "));
        EXPECT_TRUE(said[0].contains(path));
        // A file that is there and was not read is kept, and the save says so.
        if (c.save && QFileInfo(path).exists() && !QString::fromUtf8(c.said).contains(u"written")) {
            // Applies to the link, the oversized file and the directory, which give two lines
            // each: why it was not read, then why it was not written. In "no folder" nothing
            // exists at the path.
            EXPECT_EQ(messages.lines.filter(u"not written: what is there could not be read").size(),
                      1);
        }
    }
}

// Restores the variables the single-instance lock looks at.
class Environment {
public:
    Environment()
    {
        for (const char* name : kNames)
            saved_.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                          : std::nullopt);
    }
    ~Environment()
    {
        for (qsizetype i = 0; i < saved_.size(); ++i)
            saved_[i] ? qputenv(kNames[i], *saved_[i]) : qunsetenv(kNames[i]);
    }

private:
    // saved_ runs parallel to this list by index. A test that changes a further variable needs its
    // name added here, or the change leaks into later tests.
    static constexpr const char* kNames[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME", "TMPDIR"};
    QList<std::optional<QByteArray>> saved_;
};

// A private runtime folder of the test's own, the lock's folder while this lives.
struct PrivateRuntime {
    PrivateRuntime()
    {
        // Owner-only rights matter: a runtime folder open to others is passed over and the lock
        // would go elsewhere.
        QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    // As a member it is built before the constructor body overwrites XDG_RUNTIME_DIR, so it still
    // sees the old value.
    Environment environment;
    QTemporaryDir dir;
};

// A second start that finds nobody listening says where it looked.
TEST(Log, SecondStartFoundNoFirst)
{
    PrivateRuntime runtime;
    SingleInstance nobody(QStringLiteral("log-test"));
    Messages messages{QStringLiteral("quorvex.instance=true")};
    EXPECT_EQ(nobody.requestActivation(QStringLiteral("x"), 300), SingleInstance::Answer::None);
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].startsWith(u"quorvex.instance: "));
    EXPECT_TRUE(messages.lines[0].contains(nobody.socketPath()));
}

// A start that waits out its time says once why it found no first, not for every round in
// which it asked: whether the holder of the lock never listens, or answers that it is closing
// and then no longer listens.
TEST(Log, WaitingStartSaysWhyOnce)
{
    PrivateRuntime runtime;
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing, then no longer listening" : "never listening");
        SingleInstance waiting(QStringLiteral("log-wait-%1").arg(::getpid()));
        const int held = ::open(QFile::encodeName(waiting.lockPath()).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        // flock belongs to the open file description, so this separate open shuts out the waiting
        // instance even within one process. It stays held until after start() returns, which is
        // why the result must be Second.
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        std::thread holder;
        if (closing) {
            const QByteArray path = QFile::encodeName(waiting.socketPath());
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The zeroed address supplies the terminating null, so the path must be shorter than
            // sun_path.
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                      0);
            ASSERT_EQ(::listen(listener, 4), 0);
            // Plays a first instance on its way out, in its own thread because start() blocks this
            // one. It answers a single request with the 8 bytes of "closing\n" and removes the
            // socket, so later rounds find nobody listening.
            holder = std::thread([listener, path] {
                const int peer = ::accept(listener, nullptr, nullptr);
                char request[64];
                [[maybe_unused]] ssize_t n = ::read(peer, request, sizeof request);
                n = ::write(peer, "closing\n", 8);
                ::close(peer);
                ::unlink(path.constData());
                ::close(listener);
            });
        }
        Messages messages{QStringLiteral("quorvex.instance=true")};
        EXPECT_EQ(waiting.start(QStringLiteral("x"), 1500), SingleInstance::Start::Second);
        if (holder.joinable())
            holder.join();
        ::close(held);
        const std::string all = messages.lines.join(u'\n').toStdString();
        EXPECT_LE(messages.lines.size(), 3) << all;
        EXPECT_EQ(messages.lines.filter(waiting.socketPath()).size(), 1) << all;
        // The reason depends on the round: a holder that said it was closing "did not end", a
        // silent one "did not answer".
        EXPECT_EQ(messages.lines.filter(closing ? u"did not end" : u"did not answer").size(), 1)
            << all;
    }
}

// Without any lock folder each one passed over is named with its reason, and the socket
// name in the abstract namespace that takes their place is said even without the rule.
TEST(Log, NoLockFolder)
{
    Environment environment;
    QTemporaryDir tmp;
    // A file named like the fallback folder, quorvex-1000 for user id 1000, blocks the last of the
    // three choices.
    QFile taken(tmp.filePath(QStringLiteral("quorvex-%1").arg(::getuid())));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_CACHE_HOME");
    // A relative HOME is set but does not count as usable, so the second choice fails too.
    qputenv("HOME", "relative/home");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    {
        // Built before the guard, so lines logged while it looks for a folder are caught even if
        // it does so in its constructor. The inner scope ends this collector before the next one
        // takes over the pointer.
        Messages messages{QStringLiteral("quorvex.instance=true")};
        SingleInstance guard(QStringLiteral("log-test-%1").arg(::getpid()));
        EXPECT_TRUE(guard.abstract());
        EXPECT_TRUE(guard.acquire());
        const QString all = messages.lines.join(u'\n');
        for (const char* why :
             {"no lock folder 1 of 3 - XDG_RUNTIME_DIR is not set",
              "no lock folder 2 of 3 - neither XDG_CACHE_HOME nor HOME", "no lock folder 3 of 3 -"})
            EXPECT_TRUE(all.contains(QString::fromUtf8(why))) << why << "\n" << all.toStdString();
        // The third reason is matched above only by its beginning; here the line must also name
        // the path that was in the way.
        EXPECT_TRUE(all.contains(taken.fileName())) << all.toStdString();
    }
    Messages defaults{QString()};
    SingleInstance other(QStringLiteral("log-test-b-%1").arg(::getpid()));
    EXPECT_TRUE(other.acquire());
    // Exactly one line: the three folder reasons stay silent without the rule, and only the switch
    // to the abstract name is reported.
    ASSERT_EQ(defaults.lines.size(), 1) << defaults.lines.join(u'\n').toStdString();
    EXPECT_TRUE(defaults.lines[0].contains(u"using the socket name @"));
}
