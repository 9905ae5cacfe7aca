#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <csignal>
#include <ctime>
#include <optional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/IniFile.h"
#include "support/TestNames.h"

using quorvex::IniFile;

namespace {

const QString kSetup = QStringLiteral("Setup");
const QByteArray kDefaultFile = "[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n";

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A private folder with the settings file's name in it.
struct Folder {
    Folder() { EXPECT_TRUE(dir.isValid()); }
    QString ini() const { return dir.filePath(QStringLiteral("Qvrx_Stg.ini")); }
    // The settings file with `bytes` in it.
    QString holding(const QByteArray& bytes) const
    {
        put(ini(), bytes);
        return ini();
    }
    QStringList entries() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

struct Settings {
    int zln;
    int acht;
    bool dopp;
    bool ton;
};

// The reads and writes of the main window, with its defaults and in its order.
Settings readSettings(const IniFile& ini)
{
    return {ini.readInteger(kSetup, QStringLiteral("zln"), 12),
            ini.readInteger(kSetup, QStringLiteral("acht"), 6),
            ini.readBool(kSetup, QStringLiteral("dopp"), false),
            ini.readBool(kSetup, QStringLiteral("ton"), true)};
}

void writeSettings(IniFile& ini, const Settings& s)
{
    ini.writeInteger(kSetup, QStringLiteral("zln"), s.zln);
    ini.writeInteger(kSetup, QStringLiteral("acht"), s.acht);
    ini.writeBool(kSetup, QStringLiteral("dopp"), s.dopp);
    ini.writeBool(kSetup, QStringLiteral("ton"), s.ton);
}

void expectDefaults(const IniFile& ini)
{
    const Settings s = readSettings(ini);
    EXPECT_EQ(s.zln, 12);
    EXPECT_EQ(s.acht, 6);
    EXPECT_FALSE(s.dopp);
    EXPECT_TRUE(s.ton);
}

// --- value text to integer ---------------------------------------------------------------

struct NumberCase {
    const char* name;
    const char* text;             // what follows "v=" on the line
    std::optional<int> expected;  // nullopt: the default
};

class IniNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(IniNumberTest, ValueTextAsInteger)
{
    constexpr int kDefault = 4242;
    const auto& p = GetParam();
    Folder folder;
    IniFile ini(folder.holding(QByteArray("[Setup]\r\nv=") + p.text + "\r\n"));
    EXPECT_EQ(ini.readInteger(kSetup, QStringLiteral("v"), kDefault),
              p.expected.value_or(kDefault));
}

INSTANTIATE_TEST_SUITE_P(
    Values, IniNumberTest,
    ::testing::Values(
        NumberCase{"decimal", "12", 12}, NumberCase{"zero", "0", 0},
        NumberCase{"leading_zeros_stay_decimal", "010", 10}, NumberCase{"negative", "-5", -5},
        NumberCase{"plus_sign", "+7", 7}, NumberCase{"dollar_hex", "$1F", 31},
        NumberCase{"dollar_hex_lower", "$1f", 31}, NumberCase{"0x_lower", "0x1f", 31},
        NumberCase{"0X_upper", "0X1F", 31}, NumberCase{"negative_hex", "-$10", -16},
        NumberCase{"blanks_around", "  12  ", 12}, NumberCase{"tabs_around", "\t12\t", 12},
        NumberCase{"quoted", "\"12\"", 12}, NumberCase{"quoted_hex", "\"$1F\"", 31},
        NumberCase{"int_max", "2147483647", INT_MAX}, NumberCase{"int_min", "-2147483648", INT_MIN},
        NumberCase{"hex_int_max", "0x7FFFFFFF", INT_MAX}, NumberCase{"empty", "", std::nullopt},
        NumberCase{"blanks_only", "   ", std::nullopt}, NumberCase{"word", "ja", std::nullopt},
        NumberCase{"trailing_letters", "12abc", std::nullopt},
        NumberCase{"inner_blank", "1 2", std::nullopt},
        NumberCase{"inline_comment", "12 ; rows", std::nullopt},
        NumberCase{"fraction", "12.5", std::nullopt}, NumberCase{"exponent", "1e3", std::nullopt},
        NumberCase{"sign_only", "-", std::nullopt}, NumberCase{"double_sign", "--1", std::nullopt},
        NumberCase{"blank_after_sign", "- 1", std::nullopt},
        NumberCase{"dollar_only", "$", std::nullopt}, NumberCase{"0x_only", "0x", std::nullopt},
        NumberCase{"hex_letters_without_prefix", "1F", std::nullopt},
        NumberCase{"bad_hex_digit", "$1G", std::nullopt},
        NumberCase{"too_large", "99999999999", std::nullopt},
        NumberCase{"one_above_int_max", "2147483648", std::nullopt},
        NumberCase{"one_below_int_min", "-2147483649", std::nullopt},
        NumberCase{"hex_above_int_max", "$80000000", std::nullopt},
        NumberCase{"many_digits", "000000000000000000000000000012", 12},
        NumberCase{"quote_unmatched", "\"12", std::nullopt},
        NumberCase{"quotes_only", "\"\"", std::nullopt}),
    [](const auto& info) { return testName(info.param.name); });

// --- finding section and key ---------------------------------------------------------------

struct LookupCase {
    const char* name;
    const char* file;
    int expected;  // of "zln" in "Setup", default 12
};

class IniLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookupTest, FindsTheKeyByTheFileRules)
{
    const auto& p = GetParam();
    Folder folder;
    IniFile ini(folder.holding(p.file));
    EXPECT_EQ(ini.readInteger(kSetup, QStringLiteral("zln"), 12), p.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniLookupTest,
    ::testing::Values(
        LookupCase{"crlf", "[Setup]\r\nacht=8\r\nzln=11\r\n", 11},
        LookupCase{"lf_only", "[Setup]\nacht=8\nzln=11\n", 11},
        LookupCase{"last_line_without_newline", "[Setup]\r\nzln=11", 11},
        LookupCase{"utf8_bom", "\xEF\xBB\xBF[Setup]\r\nzln=11\r\n", 11},
        LookupCase{"section_other_case", "[sETUP]\r\nzln=11\r\n", 11},
        LookupCase{"key_other_case", "[Setup]\r\nZLN=11\r\n", 11},
        LookupCase{"blanks_around_names", "  [ Setup ]  \r\n\t zln \t=  11 \r\n", 11},
        LookupCase{"text_after_header", "[Setup] ; by hand [2]\r\nzln=11\r\n", 11},
        LookupCase{"first_section_wins", "[Setup]\r\nzln=11\r\n[setup]\r\nzln=9\r\n", 11},
        LookupCase{"only_first_section_searched", "[Setup]\r\nacht=4\r\n[Setup]\r\nzln=11\r\n", 12},
        LookupCase{"first_key_wins", "[Setup]\r\nzln=11\r\nZln=9\r\n", 11},
        LookupCase{"key_of_other_section", "[Other]\r\nzln=11\r\n[Setup]\r\nacht=4\r\n", 12},
        LookupCase{"key_before_any_section", "zln=11\r\n[Setup]\r\n", 12},
        LookupCase{"key_after_section_ended", "[Setup]\r\n[Next]\r\nzln=11\r\n", 12},
        LookupCase{"commented_keys", "[Setup]\r\n;zln=11\r\n  # zln=10\r\n", 12},
        LookupCase{"line_without_equals", "[Setup]\r\nzln\r\nzln=11\r\n", 11},
        LookupCase{"longer_and_shorter_keys", "[Setup]\r\nzlnx=11\r\nzl=10\r\n", 12},
        LookupCase{"longer_section_name", "[Setup2]\r\nzln=11\r\n", 12},
        LookupCase{"empty_file", "", 12}),
    [](const auto& info) { return testName(info.param.name); });

// --- the settings as the main window reads them ----------------------------------------------

// Values the settings screen has to cope with: the reader hands them over unchanged (the
// caller maps a colour count of 5 to 6), Booleans are numbers, words and empty values are
// defaults.
TEST(IniFileSettings, HandEditedValues)
{
    struct Case {
        const char* file;
        Settings expected;
    };
    const Case cases[] = {
        {"[Setup]\r\nzln=11\r\nacht=5\r\ndopp=2\r\nton=\r\n", {11, 5, true, true}},
        {"[Setup]\r\nzln=12\r\nacht=8\r\ndopp=ja\r\nton=0\r\n", {12, 8, false, false}},
        {"[Setup]\r\nzln=$B\r\nacht=4\r\ndopp=-1\r\nton=ja\r\n", {11, 4, true, true}},
        {"[Setup]\r\nzln=0x0C\r\nacht=\"8\"\r\ndopp=0\r\nton=$0\r\n", {12, 8, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Folder folder;
        const Settings s = readSettings(IniFile(folder.holding(c.file)));
        EXPECT_EQ(s.zln, c.expected.zln);
        EXPECT_EQ(s.acht, c.expected.acht);
        EXPECT_EQ(s.dopp, c.expected.dopp);
        EXPECT_EQ(s.ton, c.expected.ton);
    }
}

// First start: no file, defaults read; the file is made on save, folder included, and holds
// exactly the four lines.
TEST(IniFileSettings, FirstStartCreatesFolderAndDefaultFile)
{
    Folder folder;
    const QString path = folder.dir.filePath(QStringLiteral("home/Documents/Qvrx_Stg.ini"));
    IniFile ini(path);
    expectDefaults(ini);
    writeSettings(ini, {12, 6, false, true});
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(contents(path), kDefaultFile);
}

// What is written is read back by the next start; rewriting a key keeps one line for it.
TEST(IniFileSettings, WrittenValuesReadBack)
{
    Folder folder;
    {
        IniFile ini(folder.ini());
        writeSettings(ini, {12, 6, false, true});
        writeSettings(ini, {11, 8, true, false});
        ini.writeInteger(kSetup, QStringLiteral("low"), INT_MIN);
        ASSERT_TRUE(ini.save());
    }
    EXPECT_EQ(contents(folder.ini()),
              "[Setup]\r\nzln=11\r\nacht=8\r\ndopp=1\r\nton=0\r\nlow=-2147483648\r\n");
    const IniFile ini(folder.ini());
    const Settings s = readSettings(ini);
    EXPECT_EQ(s.zln, 11);
    EXPECT_EQ(s.acht, 8);
    EXPECT_TRUE(s.dopp);
    EXPECT_FALSE(s.ton);
    EXPECT_EQ(ini.readInteger(kSetup, QStringLiteral("low"), 0), INT_MIN);
}

// --- writing in place ------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    const char* before;
    const char* after;  // once the default settings are written and saved
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, KeepsEverythingElse)
{
    const auto& p = GetParam();
    Folder folder;
    IniFile ini(folder.holding(p.before));
    writeSettings(ini, {12, 6, false, true});
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(contents(folder.ini()), QByteArray(p.after));
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniWriteTest,
    ::testing::Values(
        WriteCase{"empty_file", "", kDefaultFile.constData()},
        WriteCase{"values_replaced_in_place_rest_kept",
                  "; Quorvex\n\n[Other]\nzln=3\n\n[setup]\n  ZLN = 11\n; colours\nAcht=8\n"
                  "extra=x\ndopp=\"1\"\nton=0\n\n[Last]\nk=v",
                  "; Quorvex\n\n[Other]\nzln=3\n\n[setup]\n  ZLN =12\n; colours\nAcht=6\n"
                  "extra=x\ndopp=0\nton=1\n\n[Last]\nk=v"},
        WriteCase{"each_line_keeps_its_ending", "[Setup]\r\nzln=11\n; note\r\n\n[Other]\r\n",
                  "[Setup]\r\nzln=12\nacht=6\r\ndopp=0\r\nton=1\r\n; note\r\n\n[Other]\r\n"},
        WriteCase{"last_key_without_line_ending", "[Setup]\nzln=11",
                  "[Setup]\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n"},
        WriteCase{"no_line_ending_added_at_the_end", "[Setup]\nzln=11\nacht=8\ndopp=1\nton=0",
                  "[Setup]\nzln=12\nacht=6\ndopp=0\nton=1"},
        WriteCase{"carriage_return_inside_kept", "[Setup]\r\r\nzln=11\r\r\nx=\ry\n",
                  "[Setup]\r\r\nzln=12\r\nx=\ry\nacht=6\r\ndopp=0\r\nton=1\r\n"},
        WriteCase{"missing_keys_follow_the_last_key",
                  "[Setup]\r\nzln=11\r\n; end of setup\r\n\r\n[Other]\r\na=1\r\n",
                  "[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n; end of setup\r\n\r\n"
                  "[Other]\r\na=1\r\n"},
        WriteCase{"section_without_keys", "[Setup]\r\n\r\n[Other]\r\na=1\r\n",
                  "[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n\r\n[Other]\r\na=1\r\n"},
        WriteCase{"missing_section_goes_last", "[Other]\r\na=1",
                  "[Other]\r\na=1\r\n[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n"},
        WriteCase{"only_first_of_two_sections", "[Setup]\r\nzln=11\r\n[Setup]\r\nacht=8\r\n",
                  "[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n[Setup]\r\nacht=8\r\n"},
        WriteCase{"bom_and_foreign_bytes_kept",
                  "\xEF\xBB\xBF[Setup]\r\nname=J\xF6rg \xC3\xA4\x01\r\nzln=11\r\n",
                  "\xEF\xBB\xBF[Setup]\r\nname=J\xF6rg \xC3\xA4\x01\r\nzln=12\r\nacht=6\r\n"
                  "dopp=0\r\nton=1\r\n"}),
    [](const auto& info) { return testName(info.param.name); });

// Names that would break lines or read as another line are not written.
TEST(IniFileWrite, NamesThatWouldChangeTheLayoutAreDropped)
{
    Folder folder;
    const QByteArray before = "[Setup]\r\nzln=11\r\n";
    IniFile ini(folder.holding(before));
    ini.writeInteger(kSetup, QStringLiteral("x=1\r\n[Evil]\r\ny"), 1);
    ini.writeInteger(QStringLiteral("Setup]\r\nevil=1\r\n[x"), QStringLiteral("a"), 1);
    ini.writeInteger(kSetup, QStringLiteral("a=b"), 1);
    ini.writeInteger(kSetup, QStringLiteral("[Evil]"), 1);
    ini.writeInteger(kSetup, QStringLiteral(";zln"), 1);
    ini.writeInteger(kSetup, QStringLiteral(" zln"), 1);
    ini.writeInteger(kSetup, QString(), 1);
    ini.writeBool(QString(), QStringLiteral("a"), true);
    ini.writeBool(kSetup, QStringLiteral("z\u00E4hler"), true);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(contents(folder.ini()), before);
}

// --- failures --------------------------------------------------------------------------------

// The documents folder cannot be made because a file has its name: no success is claimed and
// nothing is left behind. (Permissions would not stop a test run as root; this does.)
TEST(IniFileFailure, ParentIsAFile)
{
    Folder folder;
    const QString documents = folder.dir.filePath(QStringLiteral("Documents"));
    put(documents, "not a folder");
    IniFile ini(documents + QStringLiteral("/Qvrx_Stg.ini"));
    expectDefaults(ini);
    writeSettings(ini, {11, 8, true, false});
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(contents(documents), "not a folder");
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Documents")});
}

// A write that fails part-way (here: the file size limit) leaves the old file as it was and
// no temporary file beside it.
TEST(IniFileFailure, FailedWriteKeepsTheOldFile)
{
    Folder folder;
    const QByteArray before = "[Setup]\r\nzln=11\r\n";
    IniFile ini(folder.holding(before));
    writeSettings(ini, {12, 6, false, true});
    ini.writeInteger(kSetup, QStringLiteral("padding"), INT_MAX);

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 16;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = ini.save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_EQ(contents(folder.ini()), before);
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Qvrx_Stg.ini")});
}

// Whatever lies at the path, the reader comes back with the defaults. Something that was not
// read is not replaced by the save; junk that was read is kept, with the settings added.
TEST(IniFileFailure, DamagedFilesReadAsDefaults)
{
    // Valid settings first, so that reading past the size limit would show.
    QByteArray huge = "[Setup]\r\nzln=11\r\nacht=8\r\ndopp=1\r\nton=0\r\n";
    huge += QByteArray(5 * 1024 * 1024, ';');

    QByteArray junk;
    quint32 seed = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += static_cast<char>(seed >> 24);
    }

    struct Case {
        const char* name;
        bool replaced;  // whether save() may put the settings there
    };
    for (const Case c :
         {Case{"junk", true}, Case{"huge", false}, Case{"directory", false}, Case{"fifo", false}}) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const std::string kind = c.name;
        const QString path = folder.ini();
        if (kind == "junk")
            put(path, junk);
        else if (kind == "huge")
            put(path, huge);
        else if (kind == "directory")
            ASSERT_TRUE(QDir().mkdir(path));
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        IniFile ini(path);
        expectDefaults(ini);
        writeSettings(ini, {11, 4, true, false});
        EXPECT_EQ(ini.save(), c.replaced);
        EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Qvrx_Stg.ini")});

        const QFileInfo after(path);
        if (kind == "junk") {
            EXPECT_GE(after.size(), junk.size());
            const Settings s = readSettings(IniFile(path));
            EXPECT_EQ(s.zln, 11);
            EXPECT_EQ(s.acht, 4);
        } else if (kind == "huge") {
            EXPECT_EQ(contents(path), huge);
        } else if (kind == "directory") {
            EXPECT_TRUE(after.isDir());
        } else {
            EXPECT_FALSE(after.isFile());
            EXPECT_FALSE(after.isDir());
        }
    }
}

// A save that would make the file larger than its reader takes is refused and the old file
// stays readable; a save that reaches the limit exactly is made.
TEST(IniFileFailure, SaveStaysWithinTheSizeLimit)
{
    const QByteArray head = "[Setup]\r\nzln=11\r\n";
    const qsizetype added = QByteArray("acht=6\r\ndopp=0\r\nton=1\r\n").size();
    struct Case {
        const char* name;
        qsizetype size;  // of the file before the save
        bool saved;
    };
    for (const Case c : {Case{"reaches_the_limit", IniFile::kMaxSize - added, true},
                         Case{"one_byte_over", IniFile::kMaxSize - added + 1, false},
                         Case{"at_the_limit_already", IniFile::kMaxSize, false}}) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const QByteArray before = head + "; " + QByteArray(c.size - head.size() - 4, 'x') + "\r\n";
        ASSERT_EQ(before.size(), c.size);
        IniFile ini(folder.holding(before));
        ASSERT_EQ(ini.readInteger(kSetup, QStringLiteral("zln"), 12), 11);
        writeSettings(ini, {12, 6, false, true});
        EXPECT_EQ(ini.save(), c.saved);
        const IniFile again(folder.ini());
        EXPECT_EQ(again.readInteger(kSetup, QStringLiteral("zln"), -1), c.saved ? 12 : 11);
        if (!c.saved) {
            EXPECT_EQ(contents(folder.ini()), before);
        }
        EXPECT_LE(QFileInfo(folder.ini()).size(), IniFile::kMaxSize);
        EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Qvrx_Stg.ini")});
    }
}

// --- what the file is ------------------------------------------------------------------------

// A symbolic link in the file's place is neither read through nor written through: the
// defaults apply, the save is refused, the link and what it points to stay as they were. A
// file of another user is read but not replaced. (The foreign cases need root to set up.)
TEST(IniFileSafety, LinksAndForeignFilesAreNotWritten)
{
    const QByteArray theirs = "root:x:0:0:root:/root:/bin/bash\n[Setup]\nzln=11\n";
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        bool link;        // the settings path is a link to `target`
        bool targetMade;  // `target` exists
        bool foreign;     // `target` belongs to another user, world-writable
    };
    for (const Case c :
         {Case{"link_to_a_file", true, true, false}, Case{"dangling_link", true, false, false},
          Case{"link_to_another_users_file", true, true, true},
          Case{"another_users_file", false, true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.foreign && !root)
            continue;
        Folder folder, elsewhere;
        const QString target =
            c.link ? elsewhere.dir.filePath(QStringLiteral("passwd")) : folder.ini();
        if (c.targetMade) {
            put(target, theirs);
            if (c.foreign) {
                ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kNobody, kNobody), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
            }
        }
        if (c.link) {
            ASSERT_TRUE(QFile::link(target, folder.ini()));
        }

        IniFile ini(folder.ini());
        EXPECT_EQ(ini.readInteger(kSetup, QStringLiteral("zln"), 12), c.link ? 12 : 11);
        writeSettings(ini, {11, 8, true, false});
        EXPECT_FALSE(ini.save());

        EXPECT_EQ(QFileInfo(folder.ini()).isSymLink(), c.link);
        EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Qvrx_Stg.ini")});
        if (c.targetMade) {
            EXPECT_EQ(contents(target), theirs);
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, c.foreign ? kNobody : ::geteuid());
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_TRUE(elsewhere.entries().isEmpty());
        }
    }
}

// --- a folder that takes no new file ---------------------------------------------------------

// Loads the file at `path`, writes the default settings and saves, in a child process of a
// user whom permissions hold: nobody where the tests run as root, else this user. With
// `sizeLimit` the child may make no file larger. Gives the child's exit code: 0 when the save
// was made, 1 when it was refused, 2 when the child could not become that user.
int saveAsPlayer(const QString& path, std::optional<rlim_t> sizeLimit)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
             ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(2);
        if (sizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*sizeLimit, *sizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(2);
        }
        IniFile ini(path);
        writeSettings(ini, {12, 6, false, true});
        ::_exit(ini.save() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The documents folder may not be written by the player (made read-only, or another user's
// folder holding the player's file): no temporary file can go beside the settings file. A
// file of the player's that the player may write is then written in place, to exactly the
// new contents, keeping its permissions. What is not the player's to write stays as it was:
// a read-only file, another user's file, a file with a second name elsewhere (which a
// replacement would not have changed either), and the old contents when the new ones find
// no room to grow (here: a file size limit one byte past the old size). Nothing is left
// beside it.
TEST(IniFileSave, FolderThatTakesNoNewFile)
{
    const bool root = ::geteuid() == 0;
    const uid_t player = root ? 65534 : ::geteuid();
    const QByteArray same = "[Setup]\r\nzln=11\r\nacht=8\r\ndopp=1\r\nton=0\r\n";
    const QByteArray shorter = "; mine\r\n[Setup]\r\nzln=0x0B\r\nacht=0008\r\ndopp=1\r\nton=0\r\n";
    const QByteArray longer = "[Setup]\r\nzln=11\r\n";
    struct Case {
        const char* name;
        QByteArray before;
        std::optional<QByteArray> after;  // nullopt: not saved, the file stays as before
        mode_t mode;
        bool players = true;      // the file belongs to the player, else to root
        bool secondName = false;  // the file has another name in another folder
        bool room = true;         // the file may grow
    };
    const Case cases[] = {
        {"same_length", same, kDefaultFile, 0640},
        {"shorter", shorter, "; mine\r\n[Setup]\r\nzln=12\r\nacht=6\r\ndopp=0\r\nton=1\r\n", 0600},
        {"longer", longer, kDefaultFile, 0600},
        {"read_only_file", same, std::nullopt, 0444},
        {"another_users_file", same, std::nullopt, 0666, false},
        {"second_name", same, std::nullopt, 0600, true, true},
        {"no_room_to_grow", longer, std::nullopt, 0600, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.players && !root)
            continue;
        Folder folder, elsewhere;
        const QByteArray ini = QFile::encodeName(folder.ini());
        const QByteArray other = QFile::encodeName(elsewhere.dir.filePath(QStringLiteral("x.ini")));
        put(folder.ini(), c.before);
        ASSERT_EQ(::chown(ini.constData(), c.players ? player : 0, c.players ? player : 0), 0);
        ASSERT_EQ(::chmod(ini.constData(), c.mode), 0);
        if (c.secondName) {
            ASSERT_EQ(::link(ini.constData(), other.constData()), 0);
        }
        // Root's folder is another user's to nobody; this user's own is made read-only.
        const QByteArray dir = QFile::encodeName(folder.dir.path());
        ASSERT_EQ(::chmod(dir.constData(), 0555), 0);
        // Room for one byte more than the old file: the growth is cut short partway.
        const int code = saveAsPlayer(
            folder.ini(), c.room ? std::nullopt : std::optional<rlim_t>(c.before.size() + 1));
        ::chmod(dir.constData(), 0700);

        ASSERT_NE(code, 2) << "could not act as user " << player;
        EXPECT_EQ(code, c.after ? 0 : 1);
        EXPECT_EQ(contents(folder.ini()), c.after.value_or(c.before));
        EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Qvrx_Stg.ini")});
        struct stat st {};
        ASSERT_EQ(::lstat(ini.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, c.players ? player : 0);
        if (c.secondName) {
            EXPECT_EQ(contents(elsewhere.dir.filePath(QStringLiteral("x.ini"))), c.before);
        }
    }
}

// Temporary files of saves that were cut off (a kill between writing and renaming) go at the
// next save once they are minutes old. A younger one, which may be another copy's save under
// way, stays, as do files a person named alike, temporary files of other programs (an editor
// saving the file makes them beside it, under the same name with six letters and digits
// after a dot), and anything not a plain file of ours.
TEST(IniFileSave, RemovesOldTemporariesOfCutOffSavesOnly)
{
    Folder folder;
    IniFile ini(folder.holding("[Setup]\r\nzln=11\r\n"));
    const QStringList stale = {QStringLiteral("Qvrx_Stg.ini.quorvex-a1B2c3"),
                               QStringLiteral("Qvrx_Stg.ini.quorvex-ZqxYwV"),
                               QStringLiteral("Qvrx_Stg.ini.quorvex-000x00")};
    QStringList kept = {QStringLiteral("Qvrx_Stg.ini"),
                        QStringLiteral("Qvrx_Stg.ini.quorvex-backup"),
                        QStringLiteral("Qvrx_Stg.ini.quorvex-Backup"),
                        QStringLiteral("Qvrx_Stg.ini.quorvex-202401"),
                        QStringLiteral("Qvrx_Stg.ini.quorvex-a1B2c3d"),
                        QStringLiteral("Qvrx_Stg.ini.quorvex-a1B2c"),
                        QStringLiteral("Qvrx_Stg.ini.quorvex-a1-2c3"),
                        QStringLiteral("Other.ini.quorvex-a1B2c3"),
                        QStringLiteral("Qvrx_Stg.ini.a1B2c3"),
                        QStringLiteral("Qvrx_Stg.ini.D1r2x3"),
                        QStringLiteral("Qvrx_Stg.ini.quorvex-D1r2x3"),
                        QStringLiteral("Qvrx_Stg.ini.quorvex-L1nk2x")};
    // An hour ago, and a moment ago.
    const auto written = [&](const QString& name, qint64 secondsAgo) {
        const QByteArray path = QFile::encodeName(folder.dir.filePath(name));
        const timespec when[2] = {{::time(nullptr) - secondsAgo, 0},
                                  {::time(nullptr) - secondsAgo, 0}};
        return ::utimensat(AT_FDCWD, path.constData(), when, AT_SYMLINK_NOFOLLOW) == 0;
    };
    for (const QString& name : stale) {
        put(folder.dir.filePath(name), "[Setup]\r\nzln=1");
        ASSERT_TRUE(written(name, 3600));
    }
    for (const QString& name : kept.mid(1, 8)) {
        put(folder.dir.filePath(name), "a copy\r\n");
        ASSERT_TRUE(written(name, 3600));
    }
    ASSERT_TRUE(QDir(folder.dir.path()).mkdir(QStringLiteral("Qvrx_Stg.ini.quorvex-D1r2x3")));
    ASSERT_TRUE(QFile::link(folder.ini(),
                            folder.dir.filePath(QStringLiteral("Qvrx_Stg.ini.quorvex-L1nk2x"))));
    ASSERT_TRUE(written(QStringLiteral("Qvrx_Stg.ini.quorvex-L1nk2x"), 3600));
    put(folder.dir.filePath(QStringLiteral("Qvrx_Stg.ini.D1r2x3")), "[Setup]\r\nzln=1");
    ASSERT_TRUE(written(QStringLiteral("Qvrx_Stg.ini.D1r2x3"), 3600));
    const QString young = QStringLiteral("Qvrx_Stg.ini.quorvex-y0uNg1");
    put(folder.dir.filePath(young), "[Setup]\r\nzln=1");
    ASSERT_TRUE(written(young, 60));
    kept.append(young);
    if (::geteuid() == 0) {
        const QString foreign = QStringLiteral("Qvrx_Stg.ini.quorvex-F0reiN");
        put(folder.dir.filePath(foreign), "theirs");
        ASSERT_TRUE(written(foreign, 3600));
        ASSERT_EQ(
            ::chown(QFile::encodeName(folder.dir.filePath(foreign)).constData(), 65534, 65534), 0);
        kept.append(foreign);
    }

    writeSettings(ini, {12, 6, false, true});
    ASSERT_TRUE(ini.save());
    QStringList left = folder.entries();
    left.sort();
    kept.sort();
    EXPECT_EQ(left.join(u' ').toStdString(), kept.join(u' ').toStdString());
    EXPECT_EQ(contents(folder.ini()), kDefaultFile);
}

// Several copies saving the one file at the same moment (a player who started the program
// twice with different homes sharing the documents folder, or the fuzzer's children): every
// save is made, none takes away the temporary file of another, and what is left is one
// whole file of them and nothing beside it.
TEST(IniFileSave, SavesAtTheSameMomentAllSucceed)
{
    Folder folder;
    const QString path = folder.holding(kDefaultFile);
    constexpr int kCopies = 4, kSaves = 1000;
    pid_t copies[kCopies];
    for (int i = 0; i < kCopies; ++i) {
        copies[i] = ::fork();
        ASSERT_GE(copies[i], 0);
        if (copies[i] == 0) {
            int failed = 0;
            for (int n = 0; n < kSaves; ++n) {
                IniFile ini(path);
                writeSettings(ini, {11 + i % 2, 4 + 2 * (i % 3), i % 2 == 0, n % 2 == 0});
                failed += !ini.save();
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
    }
    for (const pid_t copy : copies) {
        int status = -1;
        ASSERT_EQ(::waitpid(copy, &status, 0), copy);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a save of copy " << copy << " failed";
    }
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("Qvrx_Stg.ini")});
    EXPECT_EQ(contents(path).size(), kDefaultFile.size());
}

}  // namespace
