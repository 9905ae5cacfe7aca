#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/SingleInstance.h"

using quorvex::SingleInstance;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }
    QTemporaryDir runtime_;
    const QString name_ = QStringLiteral("test-instance");
};

int argc = 1;
char arg0[] = "platform_tests";
char* argv[] = {arg0, nullptr};
QCoreApplication& app()
{
    static QCoreApplication instance(argc, argv);
    return instance;
}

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

// A runtime folder others can write to is not used; a private one of ours is made instead.
TEST_F(SingleInstanceTest, SharedRuntimeFolderIsNotUsed)
{
    ::chmod(QFile::encodeName(runtime_.path()).constData(), 0777);
    const QString folder = SingleInstance::runtimeFolder();
    EXPECT_NE(folder, runtime_.path());
    ASSERT_FALSE(folder.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

// The request reaches the first instance with the caption, no-break space included.
TEST_F(SingleInstanceTest, ActivationRequestCarriesTheCaption)
{
    app();
    SingleInstance first(name_);
    ASSERT_TRUE(first.acquire());
    ASSERT_TRUE(first.listen());
    QSignalSpy spy(&first, &SingleInstance::activationRequested);

    const QString caption = QStringLiteral("Quorvex") + QChar(0x20) + QChar(0xA0) + QChar(0x20);
    SingleInstance second(name_);
    ASSERT_FALSE(second.acquire());
    EXPECT_TRUE(second.requestActivation(caption));
    ASSERT_TRUE(spy.wait(2000) || spy.count() == 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), caption);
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
    EXPECT_FALSE(probe.requestActivation(QStringLiteral("x"), 300));
    EXPECT_LT(clock.elapsed(), 2000);

    SingleInstance holder(name_);
    ASSERT_TRUE(holder.acquire());
    EXPECT_TRUE(holder.listen());
}
