#include "platform/IniFile.h"

#include "platform/Log.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvex {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// What one line of the file is. Names and value are trimmed views into the line.
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;
    std::string_view value;
};

Line parse(std::string_view text)
{
    const std::string_view t = trimmed(text);
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return {};
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string_view::npos)
            return {Line::Section, trimmed(t.substr(1, close - 1)), {}};
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return {};
    return {Line::Key, trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1))};
}

// A name the file can hold and find again: printable ASCII, no blank at either end, and
// nothing that would make the line read as something else.
std::optional<QByteArray> fileName(const QString& name, bool isKey)
{
    if (name.isEmpty() || name.front() == u' ' || name.back() == u' ')
        return std::nullopt;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return std::nullopt;
    if (isKey ? (name.contains(u'=') || name.front() == u';' || name.front() == u'#' ||
                 name.front() == u'[')
              : name.contains(u']'))
        return std::nullopt;
    return name.toLatin1();
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<int> toInteger(std::string_view s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = trimmed(s.substr(1, s.size() - 2));
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    constexpr qint64 kLimit = qint64(INT_MAX) + 1;  // the magnitude of INT_MIN
    qint64 magnitude = 0;
    for (const char c : s) {
        const int digit = digitValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > kLimit)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// Where a key is, or where it would go.
struct Place {
    qsizetype section = -1;  // header line of the first matching section
    qsizetype key = -1;      // first matching key line in it
    qsizetype lastKey = -1;  // its last key line, or its header when it holds no key
};

template <typename Lines>
Place locate(const Lines& lines, std::string_view section, std::string_view key)
{
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line line = parse(view(lines[i].text));
        if (line.kind == Line::Section) {
            if (place.section >= 0)
                break;
            if (sameName(line.name, section))
                place.section = place.lastKey = i;
        } else if (line.kind == Line::Key && place.section >= 0) {
            place.lastKey = i;
            if (sameName(line.name, key)) {
                place.key = i;
                break;
            }
        }
    }
    return place;
}

enum class Load { Missing, Loaded, Refused };

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads at most IniFile::kMaxSize bytes of a regular file. Opened without blocking, so a
// pipe or device put in the file's place cannot stall the start of the program. `why` tells
// what kept a file that is there from being read.
Load load(const QByteArray& path, QByteArray& data, QString& why)
{
    if (path.isEmpty())
        return Load::Missing;
    // Not through a symbolic link: the file is ours only where it is (ELOOP refuses a link).
    const int fd =
        ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Load::Missing;
        why = error == ELOOP ? QStringLiteral("it is a symbolic link") : errorText(error);
        return Load::Refused;
    }
    Load result = Load::Refused;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        why = errorText(errno);
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("it is no regular file");
    else if (st.st_size > IniFile::kMaxSize)
        why = QStringLiteral("%1 bytes, more than the %2 read at most")
                  .arg(qint64(st.st_size))
                  .arg(IniFile::kMaxSize);
    else {
        // Room for the size fstat gave and one byte more, which tells a file that grew since;
        // such a file gets more room, up to one byte more than allowed.
        data.resize(qsizetype(st.st_size) + 1);
        qsizetype total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, data.data() + total, data.size() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = errorText(errno);
                break;
            }
            total += n;
            if (n == 0) {
                result = Load::Loaded;
                break;
            }
            if (total == data.size()) {
                if (total > IniFile::kMaxSize) {
                    why = QStringLiteral("it grew past the %1 bytes read at most while it was read")
                              .arg(IniFile::kMaxSize);
                    break;
                }
                data.resize(qMin(2 * data.size(), IniFile::kMaxSize + 1));
            }
        }
        data.resize(result == Load::Loaded ? total : 0);
    }
    ::close(fd);
    return result;
}

// What the name of a temporary file of a save beside `base` begins with: the name marks it
// as this program's, so that the temporary files of others (an editor saving the file, say)
// are never taken for one.
QByteArray temporaryPrefix(const QByteArray& base)
{
    return base + ".quorvex-";
}

// The name of a temporary file of a save beside `base`: its prefix and six letters and
// digits, not all of one case and not all digits, so that a name a person gives a copy
// ("Qvrx_Stg.ini.quorvex-backup", "-Backup", "-202401") never takes this form.
bool isTemporaryName(std::string_view name, const QByteArray& base)
{
    const QByteArray prefix = temporaryPrefix(base);
    if (name.size() != std::size_t(prefix.size()) + 6 || !name.starts_with(view(prefix)))
        return false;
    const std::string_view tail = name.substr(std::size_t(prefix.size()));
    int lower = 0, upper = 0, digits = 0;
    for (const char c : tail) {
        if (c >= 'a' && c <= 'z')
            ++lower;
        else if (c >= 'A' && c <= 'Z')
            ++upper;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return false;
    }
    const bool capitalised = tail[0] >= 'A' && tail[0] <= 'Z' && upper == 1 && digits == 0;
    return !(lower == 6 || upper == 6 || digits == 6 || capitalised);
}

QByteArray temporaryName(const QByteArray& base)
{
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        QByteArray name = temporaryPrefix(base);
        for (int i = 0; i < 6; ++i)
            name += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
        if (isTemporaryName(view(name), base))
            return name;
    }
}

// How long a temporary file is left before it counts as one a cut-off save left, in seconds.
// A save takes milliseconds; one of another copy of the program may be under way right now.
constexpr time_t kStaleAfter = 10 * 60;

// Removes what earlier saves left when they were cut off: regular files of ours with a
// temporary name, no larger than a settings file can be, last written minutes ago.
void removeStaleTemporaries(int dir, const QByteArray& base)
{
    const int fd = ::dup(dir);
    if (fd < 0)
        return;
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return;
    }
    ::rewinddir(entries);
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(entries)) {
        if (!isTemporaryName(e->d_name, base))
            continue;
        struct stat st {};
        if (::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_size <= IniFile::kMaxSize &&
            now - st.st_mtime > kStaleAfter)
            ::unlinkat(dir, e->d_name, 0);
    }
    ::closedir(entries);
}

// Makes the folder `path` and those above it that are missing, as the user's umask allows;
// true when it is a folder now.
bool makeFolders(const QByteArray& path)
{
    for (qsizetype at = path.indexOf('/', 1); at >= 0; at = path.indexOf('/', at + 1))
        if (::mkdir(path.left(at).constData(), 0777) != 0 && errno != EEXIST)
            return false;
    struct stat st {};
    if ((::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) ||
        ::stat(path.constData(), &st) != 0)
        return false;
    errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
}

// Writes `data` into the file at byte `at` onwards.
bool writeAll(int fd, std::string_view data, off_t at = 0)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// Writes `data` into the file `base` of the folder `dir` itself, for a folder that takes no
// new file from this user. Only a regular file of ours with no other name is written, so
// that the write changes nothing a replacement would have left alone. Where the file grows,
// the part past its old end is written first and the old length is restored when there is
// no room for it: a full disk or a size limit leaves the old contents as they were. Then the
// new contents go over the old ones and the file is cut to their length.
bool writeInPlace(int dir, const QByteArray& base, const QByteArray& data, QString& why)
{
    const auto failed = [&](const char* step) {
        why = QStringLiteral("%1: %2").arg(QLatin1String(step), errorText(errno));
        return false;
    };
    // Without blocking: a pipe put in the file's place meanwhile is refused, not waited on.
    const int fd =
        ::openat(dir, base.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failed("it cannot be written in place either");
    const auto checkedWrite = [&] {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return failed("it cannot be written in place either");
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            why = QStringLiteral("what is there now is no regular file of ours, and is left alone");
            return false;
        }
        if (st.st_nlink != 1) {
            why = QStringLiteral("it has another name as well, and is left alone");
            return false;
        }
        const std::string_view all = view(data);
        const std::size_t old = std::size_t(st.st_size);
        // A failed write takes the file back to its old length.
        const auto cutBack = [&](const char* step) {
            failed(step);
            if (all.size() > old && ::ftruncate(fd, off_t(old)) != 0)
                why += QStringLiteral(", and what was written past its end stays");
            return false;
        };
        if (all.size() > old && !writeAll(fd, all.substr(old), off_t(old)))
            return cutBack("no room for it to grow");
        if (!writeAll(fd, all.substr(0, old)))
            return cutBack("write in place");
        return (all.size() >= old || ::ftruncate(fd, off_t(all.size())) == 0 ||
                failed("cut to length")) &&
               (::fsync(fd) == 0 || failed("sync"));
    };
    const bool ok = checkedWrite();
    return (::close(fd) == 0 || failed("close")) && ok;
}

// Puts `data` in place of `base` in the folder `dir`: written to a new temporary file beside
// it, then renamed over it. What is at `base` must be nothing or a regular file of ours; the
// rename replaces that name itself, so nothing a link put there points to is written. Where
// the folder refuses the temporary file, the file is written in place instead, and
// `writtenInPlace` tells so. On failure `why` tells what went wrong.
bool replaceFile(int dir, const QByteArray& base, const QByteArray& data, QString& why,
                 bool& writtenInPlace)
{
    mode_t mode = 0666;  // a new file: as the user's umask allows
    struct stat st {};
    if (::fstatat(dir, base.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            why = QStringLiteral("it is a symbolic link, which is left alone");
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            why = QStringLiteral("it is no regular file, which is left alone");
            return false;
        }
        if (st.st_uid != ::geteuid()) {
            why = QStringLiteral("it belongs to user %1, not to this one, and is left alone")
                      .arg(st.st_uid);
            return false;
        }
        mode = st.st_mode & 0777;
    } else if (errno != ENOENT) {
        why = errorText(errno);
        return false;
    }
    removeStaleTemporaries(dir, base);

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = temporaryName(base);
        fd = ::openat(dir, temp.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0 && errno != EEXIST) {
            const int error = errno;
            why = QStringLiteral("no temporary file beside it: %1").arg(errorText(error));
            // A folder that refuses new files may still hold a file we may write.
            if ((error == EACCES || error == EPERM) && S_ISREG(st.st_mode)) {
                QString inPlace;
                if (writeInPlace(dir, base, data, inPlace)) {
                    writtenInPlace = true;
                    return true;
                }
                why += QStringLiteral(", and ") + inPlace;
            }
            return false;
        }
    }
    if (fd < 0) {
        why = QStringLiteral("no free name for a temporary file beside it");
        return false;
    }
    const auto failed = [&](const char* step) {
        why = QStringLiteral("%1: %2").arg(QLatin1String(step), errorText(errno));
        return false;
    };
    bool ok = (S_ISREG(st.st_mode) ? ::fchmod(fd, mode) == 0 || failed("permissions") : true) &&
              (writeAll(fd, view(data)) || failed("write")) && (::fsync(fd) == 0 || failed("sync"));
    ok = (::close(fd) == 0 || failed("close")) && ok;
    ok = ok && (::renameat(dir, temp.constData(), dir, base.constData()) == 0 ||
                failed("rename into place"));
    if (!ok)
        ::unlinkat(dir, temp.constData(), 0);
    return ok;
}

}  // namespace

IniFile::IniFile(const QString& path, For use) : IniFile(QFile::encodeName(path), use) {}

IniFile::IniFile(const QByteArray& path, For use) : path_(path)
{
    QByteArray data;
    const Load result = load(path, data, unread_);
    keepFile_ = result == Load::Refused;
    if (use == For::Reading && result == Load::Refused)
        qCInfo(lcSettings).noquote()
            << "settings file" << QFile::decodeName(path) << "not read:" << unread_
            << "- the defaults apply and the file is kept as it is";
    else if (use == For::Reading && result == Load::Missing && !path.isEmpty())
        qCInfo(lcSettings).noquote()
            << "settings file" << QFile::decodeName(path) << "not there: the defaults apply";
    // Said already where the file was read; else the save that keeps it says why.
    if (use == For::Reading)
        unread_.clear();
    if (result != Load::Loaded)
        return;
    std::string_view rest = view(data);
    if (rest.starts_with(kBom)) {
        bom_ = QByteArray(kBom.data(), kBom.size());
        rest.remove_prefix(kBom.size());
    }
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        Line kept;
        if (end != std::string_view::npos) {
            kept.end = line.ends_with('\r') ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            line.remove_suffix(kept.end.size() - 1);
        }
        kept.text = QByteArray(line.data(), static_cast<qsizetype>(line.size()));
        lines_.append(kept);
    }
}

void IniFile::insertLine(qsizetype at, const QByteArray& text)
{
    // A last line without a line ending gets one when a line follows it.
    if (at > 0 && lines_[at - 1].end.isEmpty())
        lines_[at - 1].end = QByteArrayLiteral("\r\n");
    lines_.insert(at, Line{text, QByteArrayLiteral("\r\n")});
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const auto s = fileName(section, false);
    const auto k = fileName(key, true);
    if (!s || !k)
        return def;
    const Place place = locate(lines_, view(*s), view(*k));
    if (place.key < 0)
        return def;
    return toInteger(parse(view(lines_[place.key].text)).value).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeValue(section, key, QByteArray::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeValue(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void IniFile::writeValue(const QString& section, const QString& key, const QByteArray& value)
{
    const auto s = fileName(section, false);
    const auto k = fileName(key, true);
    if (!s || !k)
        return;
    const Place place = locate(lines_, view(*s), view(*k));
    if (place.key >= 0) {
        // Everything up to the '=' stays: the key as the file spells it, and its indent.
        QByteArray& line = lines_[place.key].text;
        line.truncate(line.indexOf('=') + 1);
        line += value;
    } else if (place.section >= 0) {
        insertLine(place.lastKey + 1, *k + '=' + value);
    } else {
        insertLine(lines_.size(), '[' + *s + ']');
        insertLine(lines_.size(), *k + '=' + value);
    }
}

bool IniFile::save()
{
    const QString shown = QFile::decodeName(path_);
    const auto notWritten = [&shown](const QString& why) {
        qCInfo(lcSettings).noquote() << "settings file" << shown << "not written:" << why;
        return false;
    };
    if (path_.isEmpty())
        return notWritten(QStringLiteral("no path"));
    if (keepFile_)
        return notWritten(
            unread_.isEmpty()
                ? QStringLiteral("what is there could not be read, so it is kept")
                : QStringLiteral("what is there could not be read (%1), so it is kept")
                      .arg(unread_));
    QByteArray out = bom_;
    for (const Line& line : lines_)
        out += line.text + line.end;
    // A larger file would read as missing from then on: the old one stays instead.
    if (out.size() > kMaxSize)
        return notWritten(QStringLiteral("it would be %1 bytes, more than the %2 read at most")
                              .arg(out.size())
                              .arg(kMaxSize));
    const qsizetype slash = path_.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : path_.left(slash);
    const QByteArray base = path_.mid(slash + 1);
    if (!makeFolders(folder))
        return notWritten(QStringLiteral("its folder %1 could not be made: %2")
                              .arg(QFile::decodeName(folder), errorText(errno)));
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return notWritten(
            QStringLiteral("its folder %1: %2").arg(QFile::decodeName(folder), errorText(errno)));
    QString why;
    bool inPlace = false;
    const bool saved = replaceFile(dir, base, out, why, inPlace);
    ::close(dir);
    if (saved && inPlace)
        qCInfo(lcSettings).noquote()
            << "settings file" << shown << "written in place: its folder takes no new file";
    return saved || notWritten(why);
}

}  // namespace quorvex
