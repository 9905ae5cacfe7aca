/*
 * Runs quorvex::documentsFolder against a table of environments and compares the returned bytes
 * with the expected path. A temporary folder holds a home whose name is not UTF-8 and a second
 * configuration folder. Each case clears both places for user-dirs.dirs, writes its own file if it
 * has one, sets HOME and XDG_CONFIG_HOME, and only then makes the call. The environment and the
 * folders are shared by the cases, so they run one after another.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/UserDirs.h"

namespace {

// The documents folder as HOME, XDG_CONFIG_HOME and the user's user-dirs.dirs name it; the
// bytes of every name are kept, whatever their encoding.
TEST(DocumentsFolder, FromHomeAndUserDirs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray top = QFile::encodeName(dir.path());
    const QByteArray home = top + "/j\xF6rg";  // Latin-1, no UTF-8
    const QByteArray configHome = top + "/conf";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(top + "/conf")));
    // Plain mkdir takes the bytes as they are; a round trip through QString could change the \xF6.
    ASSERT_EQ(::mkdir(home.constData(), 0700), 0);
    // Qt's own removal of the temporary folder passes over a name that is no UTF-8.
    const std::shared_ptr<void> remove(nullptr, [&](void*) {
        // A shared_ptr built from nullptr and a deleter still calls the deleter, which a
        // unique_ptr would not. Being declared after dir and home, it runs while both still exist,
        // so dir finds this subfolder already gone.
        std::error_code ignored;
        std::filesystem::remove_all(home.toStdString(), ignored);
    });
    ASSERT_EQ(::mkdir((home + "/.config").constData(), 0700), 0);
    struct Case {
        const char* name;
        QByteArray home;
        std::optional<QByteArray> configHome;  // nullopt: unset
        std::optional<QByteArray> dirs;        // user-dirs.dirs in the configuration folder
        QByteArray expected;                   // empty: no documents folder
    };
    // "/srv/d\xF6" is split before "cs" because a hex escape takes in every hex digit that
    // follows, and c is one.
    const Case cases[] = {
        {"no user-dirs.dirs", home, std::nullopt, std::nullopt, home + "/Documents"},
        {"home with a slash at its end", home + "/", std::nullopt, std::nullopt,
         home + "/Documents"},
        {"below the home", home, std::nullopt,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         home + "/Dokumente"},
        {"absolute, with a slash at its end", home, std::nullopt,
         "XDG_DOCUMENTS_DIR=\"/srv/d\xF6" "cs/\"\n", "/srv/d\xF6" "cs"},
        {"without quotes, a blank escaped, a comment after it", home, std::nullopt,
         "  XDG_DOCUMENTS_DIR=$HOME/My\\ Files   # mine\n", home + "/My Files"},
        {"relative", home, std::nullopt, "XDG_DOCUMENTS_DIR=\"Docs\"\n", home + "/Documents"},
        {"relative without quotes", home, std::nullopt, "XDG_DOCUMENTS_DIR=./Docs\n",
         home + "/Documents"},
        {"commented out", home, std::nullopt, "#XDG_DOCUMENTS_DIR=\"/srv/docs\"\n",
         home + "/Documents"},
        {"the first of two", home, std::nullopt,
         "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", home + "/A"},
        {"from XDG_CONFIG_HOME", home, configHome, "XDG_DOCUMENTS_DIR=\"$HOME/C\"\n", home + "/C"},
        {"relative XDG_CONFIG_HOME", home, QByteArray("conf"), std::nullopt, home + "/Documents"},
        {"relative home", "j\xF6rg", std::nullopt, std::nullopt, {}},
        {"no home", {}, std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are unlinked first: otherwise the "$HOME/A" line from "the first of two"
        // would still be in .config when "relative XDG_CONFIG_HOME" expects the default Documents.
        const QByteArray config = c.configHome.value_or(home + "/.config");
        ::unlink((configHome + "/user-dirs.dirs").constData());
        ::unlink((home + "/.config/user-dirs.dirs").constData());
        if (c.dirs) {
            const QByteArray path =
                (config.startsWith('/') ? config : home + "/.config") + "/user-dirs.dirs";
            FILE* out = std::fopen(path.constData(), "w");
            ASSERT_NE(out, nullptr);
            std::fwrite(c.dirs->constData(), 1, size_t(c.dirs->size()), out);
            // Closing flushes the buffered bytes, so it has to come before the call that reads the
            // file.
            std::fclose(out);
        }
        // A QByteArray made from {} is null, which here means HOME is unset rather than set to an
        // empty value.
        if (c.home.isNull())
            qunsetenv("HOME");
        else
            qputenv("HOME", c.home);
        if (c.configHome)
            qputenv("XDG_CONFIG_HOME", *c.configHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QString why;
        const QByteArray got = quorvex::documentsFolder(why);
        EXPECT_EQ(got.toStdString(), c.expected.toStdString());
        // The reason must be filled exactly when no folder is expected, and stay empty when
        // falling back to Documents.
        EXPECT_EQ(why.isEmpty(), !c.expected.isEmpty()) << why.toStdString();
    }
    qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
