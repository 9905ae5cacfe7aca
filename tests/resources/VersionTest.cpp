// The version block is in the program file and reads back as the version text.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "platform/VersionInfo.h"
#include "resources/version/Version.h"

namespace {

// Checks the version block from both sides: the built program must yield its version as text and
// as separate fields, and files with no usable block must yield an empty text. The failing inputs
// are made at run time from the program's own bytes, loaded whole by one helper and written to a
// temporary directory by the other. Both helpers report failure through an empty result, and the
// file closes when the writer returns, so its data is complete before the reader opens it.
QString copyOf(const QTemporaryDir& dir, const QByteArray& data, const char* name)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return {};
    return path;
}

QByteArray program()
{
    QFile f(QStringLiteral(QUORVEX_PROGRAM));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(VersionBlock, TheProgramReadsAsVersionMajorDotMinor)
{
    // Only major and minor enter the text: 2 and 5 would give "Version 2.5", whatever the patch
    // number.
    EXPECT_EQ(
        GetFileVersion1(QStringLiteral(QUORVEX_PROGRAM)),
        QStringLiteral("Version %1.%2").arg(QUORVEX_VERSION_MAJOR).arg(QUORVEX_VERSION_MINOR));
}

TEST(VersionBlock, CarriesTheFixedPartAndTheStringTable)
{
    const auto info = quorvex::version::read(QStringLiteral(QUORVEX_PROGRAM));
    // Stops here on failure, since the lines below dereference the result.
    ASSERT_TRUE(info);
    // The fourth number is fixed at 0, matching the ".0" appended to FileVersion below.
    EXPECT_EQ((std::array{info->fileMajor, info->fileMinor, info->fileBuild, info->fileRevision}),
              (std::array{QUORVEX_VERSION_MAJOR, QUORVEX_VERSION_MINOR, QUORVEX_VERSION_PATCH, 0}));
    EXPECT_EQ((std::array{info->productMajor, info->productMinor, info->productBuild,
                          info->productRevision}),
              (std::array{1, 0, 0, 0}));
    EXPECT_EQ(info->language, 0x0407);
    EXPECT_EQ(info->codePage, 0x04E4);
    const std::pair<const char*, const char*> strings[] = {
        {"FileVersion", QUORVEX_VERSION ".0"},
        {"ProductVersion", "1.0.0.0"},
        {"CompanyName", "NUV"},
        {"FileDescription", "Quorvex"},
        {"ProductName", "Quorvex"},
        {"OriginalFilename", "Quorvex.exe"},
        {"Comments", "Logikspiel"},
    };
    for (const auto& [key, value] : strings)
        EXPECT_EQ(info->value(QLatin1String(key)), QLatin1String(value)) << key;
}

TEST(VersionBlock, FilesWithoutAReadableBlockGiveAnEmptyText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray exe = program();
    ASSERT_FALSE(exe.isEmpty());

    QByteArray damaged = exe;
    // The block is the magic followed by the fixed part's signature (the reader's own copy
    // of the magic elsewhere in the file is followed by something else).
    const QByteArray blockStart =
        QByteArray(quorvex::version::kMagic, 8) + QByteArray::fromHex("bd04effe");
    const qsizetype at = damaged.indexOf(blockStart);
    // Without a match the index would be -1, and the flip below would hit byte 7 of the file.
    ASSERT_GE(at, 0);
    // Offset 8 skips the magic; XOR with 0xff turns 0xbd into 0x42, so the magic still matches but
    // the signature cannot.
    damaged[at + 8] = char(damaged[at + 8] ^ 0xff);  // the fixed part's signature

    const struct {
        const char* what;
        QString file;
    } cases[] = {
        {"an ELF file without the section", QCoreApplication::applicationFilePath()},
        {"a text file", copyOf(dir, "not a program\n", "text")},
        {"an empty file", copyOf(dir, QByteArray(), "empty")},
        {"the program cut short", copyOf(dir, exe.left(4096), "cut")},
        {"a damaged block", copyOf(dir, damaged, "damaged")},
        {"a missing file", dir.filePath(QStringLiteral("missing"))},
    };
    // A null and an empty QString compare equal, so either passes.
    for (const auto& c : cases)
        EXPECT_EQ(GetFileVersion1(c.file), QString()) << c.what;
}

}  // namespace
