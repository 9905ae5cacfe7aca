#include "platform/UserDirs.h"

#include "platform/Log.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace quorvex {

namespace {

// The value a line `NAME=value` of user-dirs.dirs gives NAME, as the shell that reads the
// file takes it: double quotes around any part, a backslash taking the next character as it
// is, and after the value only blanks or a comment. False when the line sets something else.
bool assignment(const QByteArray& line, const QByteArray& name, QByteArray& value)
{
    const QByteArray text = line.trimmed();
    if (!text.startsWith(name + '='))
        return false;
    value.clear();
    bool quoted = false;
    qsizetype i = name.size() + 1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size())
            value += text[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ' ' || c == '\t'))
            break;
        else
            value += c;
    }
    const QByteArray rest = text.mid(i).trimmed();
    return !quoted && (rest.isEmpty() || rest.startsWith('#'));
}

// At most the first 64 KiB of the file at `path`; empty when it cannot be read.
QByteArray readStart(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    QByteArray data(64 * 1024, '\0');
    qsizetype total = 0;
    for (ssize_t n; total < data.size(); total += n) {
        n = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (n < 0 && errno == EINTR)
            n = 0;
        else if (n <= 0)
            break;
    }
    ::close(fd);
    data.truncate(total);
    return data;
}

QByteArray withoutSlashAtEnd(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

}  // namespace

QByteArray documentsFolder(QString& why)
{
    const QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        why = QStringLiteral(
            "HOME is unset, empty or no absolute path, so there is no documents "
            "folder");
        return {};
    }
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (!config.startsWith('/'))
        config = home + "/.config";
    // The first entry counts, as the toolkit took it before: the settings file stays where it
    // was kept.
    for (const QByteArray& line : readStart(config + "/user-dirs.dirs").split('\n')) {
        QByteArray value;
        if (!assignment(line, "XDG_DOCUMENTS_DIR", value))
            continue;
        if (value == "$HOME" || value.startsWith("$HOME/"))
            value = home + value.mid(5);
        // A relative path would be taken from whatever folder the program was started in:
        // no entry, as the rules of the file have it.
        if (value.startsWith('/'))
            return withoutSlashAtEnd(value);
        qCInfo(lcSettings).noquote()
            << "the documents folder" << QFile::decodeName(value) << "in"
            << QFile::decodeName(config + "/user-dirs.dirs")
            << "is no absolute path; the one in the home folder is taken instead";
        break;
    }
    const QByteArray base = withoutSlashAtEnd(home);
    return base == "/" ? QByteArray("/Documents") : base + "/Documents";
}

}  // namespace quorvex
