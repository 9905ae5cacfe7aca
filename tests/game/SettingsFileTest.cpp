/*
 * Checks the settings file from bytes to settings and back to bytes. Each case puts a file into a
 * fresh temporary folder, or leaves it out, reads Settings from it through an IniSettingsStore,
 * and writes the same Settings back through a second IniFile. Both the values read and the
 * complete file afterwards are compared, so a case also shows what the write must leave alone.
 * Since nothing is changed in between, any difference between the two files comes from values
 * corrected on reading, values rewritten in plain form and keys that were missing.
 */
#include <gtest/gtest.h>

#include "support/TestNames.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "PrintSettings.h"
#include "game/Settings.h"
#include "platform/IniFile.h"
#include "ui/SettingsFile.h"

using quorvex::IniFile;
using quorvex::Settings;

namespace {

struct FileCase {
    const char* name;
    // Null and empty differ here: only a default-built QByteArray skips creating the file.
    QByteArray file;  // null: no file
    // In the order acht, doppelt, letzte, ton, which is not the order of the keys in the file: {8,
    // true, 11, false} stands for acht=8, dopp=1, zln=11, ton=0.
    Settings read;
    QByteArray written;
};

class SettingsFileTest : public ::testing::TestWithParam<FileCase> {};

// Opened without the Text flag, so line ends arrive as they are stored. A file that cannot be
// opened gives an empty array, which matches no case, as each expects some bytes.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// A file read at the start and the settings written back into it at the end, as the window
// does: what is read, and every byte of the file then.
TEST_P(SettingsFileTest, ReadThenWrittenBack)
{
    const auto& p = GetParam();
    // A folder for each case, removed with this object, so no case finds a file left by another.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Qvrx_Stg.ini"));
    if (!p.file.isNull()) {
        // The block ends the QFile's life, which flushes and closes it before IniFile opens the
        // same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(p.file), p.file.size());
    }

    IniFile in(path);
    const Settings s = Settings::read(IniSettingsStore(in));
    EXPECT_EQ(s, p.read);

    // Only s is carried over from the reading above; the file's other content has to come through
    // this second object.
    IniFile out(path, IniFile::For::Writing);
    IniSettingsStore store(out);
    s.write(store);
    // A refused save would leave the old bytes in place, so the comparison below means something
    // only once this holds.
    ASSERT_TRUE(out.save());
    EXPECT_EQ(contents(path), p.written);
}

// Colour counts are cut to their low byte: 260 is 256 + 4 and reads as 4, and -$F8 is -248, whose
// low byte is 8. 4294967300 would also end in 4, but it does not fit an int and gives the default
// 6. Row counts are not cut: 267 is 256 + 11 and still becomes 12. Missing keys are added in the
// order zln, acht, dopp, ton, ending in \r\n even where the file's own lines end in \n; without a
// [Setup] section, one is appended at the end.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SettingsFileTest,
    ::testing::Values(
        FileCase{"no file",
                 QByteArray(),
                 {6, false, 12, true},
                 "[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n"},
        FileCase{"all four set stay as they are",
                 "[Setup]\r\nzln=11\r\nacht=8\r\ndopp=1\r\nton=0\r\n",
                 {8, true, 11, false},
                 "[Setup]\r\nzln=11\r\nacht=8\r\ndopp=1\r\nton=0\r\n"},
        // Values are replaced on their own lines, with their own line ends; missing keys follow
        // the section's last key.
        FileCase{"five colours become six",
                 "[Setup]\nacht=5\n",
                 {6, false, 12, true},
                 "[Setup]\nacht=6\nzln=12\r\ndopp=0\r\nton=1\r\n"},
        FileCase{"the low byte of 260 colours",
                 "[Setup]\r\nacht=260\r\n",
                 {4, false, 12, true},
                 "[Setup]\r\nacht=4\r\nzln=12\r\ndopp=0\r\nton=1\r\n"},
        FileCase{"the low byte of a negative hexadecimal count",
                 "[Setup]\r\nacht=-$F8\r\n",
                 {8, false, 12, true},
                 "[Setup]\r\nacht=8\r\nzln=12\r\ndopp=0\r\nton=1\r\n"},
        FileCase{"numbers past the range of int",
                 "[Setup]\r\nacht=4294967300\r\nzln=99999999999\r\n",
                 {6, false, 12, true},
                 "[Setup]\r\nacht=6\r\nzln=12\r\ndopp=0\r\nton=1\r\n"},
        FileCase{"267 rows become twelve",
                 "[Setup]\r\nzln=267\r\n",
                 {6, false, 12, true},
                 "[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n"},
        FileCase{"eleven rows in hexadecimal",
                 "[Setup]\r\nzln=0x0B\r\n",
                 {6, false, 11, true},
                 "[Setup]\r\nzln=11\r\nacht=6\r\ndopp=0\r\nton=1\r\n"},
        FileCase{"quoted rows",
                 "[Setup]\r\nzln=\"11\"\r\n",
                 {6, false, 11, true},
                 "[Setup]\r\nzln=11\r\nacht=6\r\ndopp=0\r\nton=1\r\n"},
        // Names keep their case; a word is no number.
        FileCase{"dopp ja is the default",
                 "[setup]\nDOPP=ja\n",
                 {6, false, 12, true},
                 "[setup]\nDOPP=0\nzln=12\r\nacht=6\r\nton=1\r\n"},
        FileCase{"any number but zero is true",
                 "[Setup]\r\ndopp=-1\r\nton=7\r\n",
                 {6, true, 12, true},
                 "[Setup]\r\ndopp=1\r\nton=1\r\nzln=12\r\nacht=6\r\n"},
        FileCase{"an empty ton is the default",
                 "[Setup]\nton=\nzln=11\n",
                 {6, false, 11, true},
                 "[Setup]\nton=1\nzln=11\nacht=6\r\ndopp=0\r\n"},
        FileCase{"the first of two keys counts and is written",
                 "[Setup]\r\nacht=4\r\nacht=8\r\n",
                 {4, false, 12, true},
                 "[Setup]\r\nacht=4\r\nacht=8\r\nzln=12\r\ndopp=0\r\nton=1\r\n"},
        FileCase{"blanks around a value",
                 "[Setup]\r\n  acht = 8  \r\n",
                 {8, false, 12, true},
                 "[Setup]\r\n  acht =8\r\nzln=12\r\ndopp=0\r\nton=1\r\n"},
        // Everything else in the file stays: comments, other sections with the same keys,
        // other keys, blank lines, a last line without its end, a byte order mark.
        FileCase{"the rest of the file is kept",
                 "; mine\r\n[Other]\r\nzln=11\r\n[Setup]\r\nx=1\r\nzln=12\r\n\r\n[More]\r\ny=2",
                 {6, false, 12, true},
                 "; mine\r\n[Other]\r\nzln=11\r\n[Setup]\r\nx=1\r\nzln=12\r\nacht=6\r\ndopp=0\r\n"
                 "ton=1\r\n\r\n[More]\r\ny=2"},
        FileCase{"a byte order mark",
                 "\xEF\xBB\xBF[Setup]\r\nton=0\r\n",
                 {6, false, 12, false},
                 "\xEF\xBB\xBF[Setup]\r\nton=0\r\nzln=12\r\nacht=6\r\ndopp=0\r\n"},
        FileCase{"junk before the section",
                 "\x01\x02\xff[[[=\n=\n",
                 {6, false, 12, true},
                 "\x01\x02\xff[[[=\n=\n[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n"}),
    [](const auto& info) { return testName(info.param.name); });
