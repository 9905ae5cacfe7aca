// The stored files are read from the executable's file: each exactly as in the data folder,
// without making the stored bytes resident, and through the mapping where no descriptor is
// left to open the file with.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/Resources.h"
#include "resources/EmbeddedFiles.h"

namespace {

QByteArray source(const QString& name)
{
    QFile f(QStringLiteral(QUORVEX_DATA "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pages of [begin, end) that are in the process's memory (/proc/self/pagemap).
int residentPages(const unsigned char* begin, const unsigned char* end)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const auto first = reinterpret_cast<std::uintptr_t>(begin) / page;
    const auto last = (reinterpret_cast<std::uintptr_t>(end) + page - 1) / page;
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::vector<std::uint64_t> entries(last - first);
    const auto bytes = ssize_t(entries.size() * sizeof(std::uint64_t));
    const bool read = ::pread(fd, entries.data(), size_t(bytes), off_t(first * 8)) == bytes;
    ::close(fd);
    if (!read)
        return -1;
    int n = 0;
    for (const std::uint64_t e : entries)
        n += int(e >> 63);
    return n;
}

TEST(StoredFiles, EveryFileOfTheDataFolderAsItIs)
{
    int count = 0;
    QDirIterator it(QStringLiteral(QUORVEX_DATA), QDir::Files, QDirIterator::Subdirectories);
    const QDir data(QStringLiteral(QUORVEX_DATA));
    while (it.hasNext()) {
        const QString name = data.relativeFilePath(it.next());
        // The desktop's icons are installed beside the program, not stored in it.
        if (name.startsWith(u"icons/") && name != u"icons/mainicon.ico")
            continue;
        ++count;
        EXPECT_EQ(quorvex::res::file(name), source(name)) << name.toStdString();
    }
    EXPECT_EQ(count, qsizetype(quorvex::res::embeddedFiles().size()));
    EXPECT_TRUE(quorvex::res::file(u"bitmaps/none.bmp").isEmpty());
    EXPECT_TRUE(quorvex::res::file(u"bitmaps").isEmpty());
}

// Read through the mapping, the kernel would bring in the pages around each one touched: the
// few files read at start made nearly all of the stored bytes resident.
TEST(StoredFiles, ReadingLeavesTheStoredBytesOutOfMemory)
{
    const auto files = quorvex::res::embeddedFiles();
    ASSERT_FALSE(files.empty());
    const unsigned char* begin = quorvex::res::embeddedBytes();
    const unsigned char* end = begin + files.back().offset + files.back().size;
    for (const auto& f : files)
        ASSERT_FALSE(quorvex::res::file(QString::fromUtf8(f.name)).isEmpty()) << f.name;
    const int resident = residentPages(begin, end);
    ASSERT_GE(resident, 0);
    // What lies beside them in the read-only data may bring in a window at either edge.
    EXPECT_LE(resident, 2 * 16) << "of " << (end - begin) / 4096 << " pages";
}

TEST(StoredFiles, WithoutAFreeDescriptorThroughTheMapping)
{
    const QByteArray expected = source(QStringLiteral("sounds/beg.wav"));
    ASSERT_FALSE(expected.isEmpty());
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // No descriptor may be opened at all.
    rlimit low = old;
    low.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    ASSERT_LT(::open("/dev/null", O_RDONLY | O_CLOEXEC), 0);
    const QByteArray read = quorvex::res::file(u"sounds/beg.wav");
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_EQ(read, expected);
}

}  // namespace
