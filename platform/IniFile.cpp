#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <optional>
#include <string_view>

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

Place locate(const QList<QByteArray>& lines, std::string_view section, std::string_view key)
{
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line line = parse(view(lines[i]));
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

// Reads at most IniFile::kMaxSize bytes of a regular file. Opened without blocking, so a
// pipe or device put in the file's place cannot stall the start of the program.
Load load(const QString& path, QByteArray& data)
{
    if (path.isEmpty())
        return Load::Missing;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? Load::Missing : Load::Refused;
    Load result = Load::Refused;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= IniFile::kMaxSize) {
        // One byte more than allowed tells a file that grew since fstat.
        data.resize(IniFile::kMaxSize + 1);
        qsizetype total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, data.data() + total, data.size() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            total += n;
            if (n == 0 || total == data.size()) {
                if (total <= IniFile::kMaxSize)
                    result = Load::Loaded;
                break;
            }
        }
        data.resize(result == Load::Loaded ? total : 0);
    }
    ::close(fd);
    return result;
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path)
{
    QByteArray data;
    const Load result = load(path, data);
    keepFile_ = result == Load::Refused;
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
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines_.append(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    }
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
    return toInteger(parse(view(lines_[place.key])).value).value_or(def);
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
        QByteArray& line = lines_[place.key];
        line.truncate(line.indexOf('=') + 1);
        line += value;
    } else if (place.section >= 0) {
        lines_.insert(place.lastKey + 1, *k + '=' + value);
    } else {
        lines_.append('[' + *s + ']');
        lines_.append(*k + '=' + value);
    }
}

bool IniFile::save()
{
    if (keepFile_ || path_.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    QByteArray out = bom_;
    for (const QByteArray& line : lines_)
        out += line + "\r\n";
    // Written to a temporary file beside the target and renamed over it on commit; a
    // QSaveFile that is not committed removes its temporary file. Unbuffered, so that a short
    // write shows here: a buffered one is flushed by commit(), which then renames the cut-off
    // file into place all the same (disk full, file size limit).
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(out) != out.size() || file.error() != QFileDevice::NoError)
        return false;
    return file.commit();
}

}  // namespace quorvex
