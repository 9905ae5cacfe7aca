/*
 * Runs the window through a full life around a settings file: a test prepares the file, creates a
 * Program that reads it, and lets the Program go out of scope, which writes it back. The checks on
 * the file therefore come after the inner block closes. The path follows the home directory of the
 * moment, which is fresh for each test, so no test sees another's settings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "Program.h"
#include "platform/IniFile.h"
#include "support/TestNames.h"

using namespace testing_support;

namespace {

// Worked out anew on each call and not cached, because HOME changes between tests and even within
// one.
QString settingsPath()
{
    app();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Qvrx_Stg.ini");
}

void writeSettings(const QByteArray& text)
{
    QDir().mkpath(QFileInfo(settingsPath()).path());
    QFile f(settingsPath());
    // ASSERT_TRUE returns from this helper only; the calling test runs on, though it is marked as
    // failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QByteArray readSettings()
{
    QFile f(settingsPath());
    // A missing file and an empty one both come back as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One settings file and what must come of it: the values after reading, which are also the values
// saved, and the difficulty number shown for them.
struct FileCase {
    const char* name;
    const char* file;  // nullptr: no file
    int acht;
    bool doppelt;
    int letzte;
    bool ton;
    const char* number;
};

class SettingsFileTest : public ::testing::TestWithParam<FileCase> {};

}  // namespace

// What the window shows for a settings file, and what it leaves behind when it goes.
TEST_P(SettingsFileTest, ReadAtStartWrittenAtTheEnd)
{
    const auto& p = GetParam();
    QFile::remove(settingsPath());
    if (p.file)
        writeSettings(p.file);
    {
        // The block ends the Program before the file is examined, since saving happens when the
        // window goes.
        Program program;
        TForm1& f = *Form1;
        EXPECT_EQ(f.game.acht, p.acht);
        EXPECT_EQ(f.game.doppelt, p.doppelt);
        EXPECT_EQ(f.game.letzte, p.letzte);
        EXPECT_EQ(f.game.ton, p.ton);
        EXPECT_EQ(f.Label6->caption(), QString::fromLatin1(p.number));
        // QImage's comparison fails for differing pixel formats, so the resource is brought to
        // RGB32 before it is compared with the control's picture.
        const QImage on = quorvex::res::bitmap(u"unten").convertToFormat(QImage::Format_RGB32);
        // Comparing two bools checks both directions: the picture must be the "unten" one when
        // letzte is 11 and must differ when it is 12.
        EXPECT_EQ(f.r12->picture() == on, p.letzte == 11);
        EXPECT_EQ(f.rd->picture() == on, p.doppelt);
        EXPECT_EQ(f.r6->picture() == on, p.acht == 6);
        const QImage sound =
            quorvex::res::bitmap(p.ton ? u"an" : u"aus").convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(f.laut->picture(), sound);
    }
    const QByteArray expected = QByteArray("[Setup]\r\nzln=") + QByteArray::number(p.letzte) +
                                "\r\nacht=" + QByteArray::number(p.acht) +
                                "\r\ndopp=" + (p.doppelt ? "1" : "0") +
                                "\r\nton=" + (p.ton ? "1" : "0") + "\r\n";
    // Only a file made from nothing has a fully known text. An existing one keeps its own layout
    // and extra lines, so there only the values count.
    if (!p.file) {
        EXPECT_EQ(readSettings(), expected);
    } else {
        // The values as the next start reads them.
        const quorvex::IniFile saved(settingsPath());
        // The fallback of -1 is no valid setting, so a key that was not saved shows up as a
        // mismatch.
        EXPECT_EQ(saved.readInteger("Setup", "zln", -1), p.letzte);
        EXPECT_EQ(saved.readInteger("Setup", "acht", -1), p.acht);
        EXPECT_EQ(saved.readInteger("Setup", "dopp", -1), p.doppelt ? 1 : 0);
        EXPECT_EQ(saved.readInteger("Setup", "ton", -1), p.ton ? 1 : 0);
    }
}

// The number grows as the game gets harder: 4 colours in 12 rows give 1, 6 give 3, and taking one
// row away or allowing duplicates raises that 3 to 7. Values out of range are corrected on
// reading, and the corrected value is saved: acht=5 ends as 6, zln=40 as 12.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileTest,
    ::testing::Values(
        FileCase{"no file", nullptr, 6, false, 12, true, "3"},
        FileCase{"all set", "[Setup]\r\nzln=11\r\nacht=8\r\ndopp=1\r\nton=0\r\n", 8, true, 11,
                 false, "20"},
        FileCase{"five colours become six", "[Setup]\nacht=5\n", 6, false, 12, true, "3"},
        FileCase{"dopp 2 is true", "[Setup]\ndopp=2\n", 6, true, 12, true, "7"},
        FileCase{"dopp ja is the default", "[setup]\nDOPP=ja\n", 6, false, 12, true, "3"},
        FileCase{"empty ton is the default", "[Setup]\nton=\nzln=11\n", 6, false, 11, true, "7"},
        FileCase{"row count outside 11 and 12", "[Setup]\nzln=40\nacht=4\n", 4, false, 12, true,
                 "1"},
        FileCase{"junk", "\x01\x02\xff[[[=\n=\n", 6, false, 12, true, "3"}),
    [](const auto& info) { return testName(info.param.name); });

// Other sections and comments of the file survive the save; switching sound off ends
// with ton=0.
TEST(SettingsFile, SaveKeepsTheRestOfTheFile)
{
    writeSettings("; mine\r\n[Other]\r\nx=1\r\n[Setup]\r\nzln=12\r\n");
    {
        Program program;
        // The file has no ton key, so sound starts on and a single call switches it off.
        Form1->tonup();
    }
    // zln stays on its line and the three keys the file lacked follow it within the section.
    EXPECT_EQ(readSettings(),
              QByteArray("; mine\r\n[Other]\r\nx=1\r\n[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\n"
                         "ton=0\r\n"));
}

// Without a documents folder the file and its folder are made when the window goes.
TEST(SettingsFile, MissingDocumentsFolder)
{
    QDir(QFileInfo(settingsPath()).path()).removeRecursively();
    {
        Program program;
        EXPECT_EQ(Form1->game.acht, 6);
    }
    EXPECT_TRUE(readSettings().startsWith("[Setup]\r\nzln=12\r\n"));
}

// Without a home (HOME unset or empty) the defaults apply and nothing is written anywhere:
// no documents folder is made up at the root of the file system.
TEST(SettingsFile, NoHomeNoFile)
{
    app();
    const QByteArray home = qgetenv("HOME");
    // The machine may have such a folder already, so the test compares with this earlier state and
    // does not demand its absence.
    const bool rootDocuments = QFileInfo::exists(QStringLiteral("/Documents"));
    // Stores values unlike the defaults while HOME is still valid. Reading 6 and 12 below then
    // proves that this file was not used.
    writeSettings("[Setup]\r\nzln=11\r\nacht=8\r\n");
    const QByteArray before = readSettings();
    for (const bool unset : {true, false}) {
        SCOPED_TRACE(unset ? "HOME unset" : "HOME empty");
        if (unset)
            qunsetenv("HOME");
        else
            qputenv("HOME", "");
        {
            Program program;
            EXPECT_TRUE(Form1->doku.isEmpty()) << Form1->doku.toStdString();
            EXPECT_EQ(Form1->game.acht, 6);
            EXPECT_EQ(Form1->game.letzte, 12);
            // Changes a setting, so the window has something new to save when it goes.
            Form1->tonup();
        }
        // Must come before readSettings, whose path depends on HOME; it also gives the second pass
        // the same start.
        qputenv("HOME", home);
        EXPECT_EQ(QFileInfo::exists(QStringLiteral("/Documents")), rootDocuments);
        EXPECT_EQ(readSettings(), before);
    }
}
