/*
 * Pulls the program's version block out of a little-endian ELF file and decodes it. read() opens a
 * file and parse() wraps bytes in memory, and both hand a QIODevice to fromFile(). That function
 * has section() walk the section header table to the wanted bytes, then checks size, magic and
 * signature before it splits the numbers and strings. Each offset and length taken from the file
 * is checked against its size before use, and a failed check yields an empty array, which ends as
 * nullopt.
 */
#include "platform/VersionInfo.h"

#include <QBuffer>
#include <QFile>

#include <cstring>

namespace quorvex::version {

namespace {

// Goes from the highest byte down, so the bytes 34 12 give 0x12, then 0x1234. Callers must have
// checked that the range lies inside `d`, and `bytes` may be at most 8.
quint64 readUnsigned(const QByteArray& d, qint64 at, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(d[int(at + i)]);
    return v;
}

// `size` bytes of `file` from `offset`; empty unless all of them could be read.
QByteArray readAt(QIODevice& file, quint64 offset, quint64 size)
{
    // The size is compared with what remains after the offset; offset + size could wrap around
    // with 64-bit values from a file.
    if (offset > quint64(file.size()) || size > quint64(file.size()) - offset ||
        !file.seek(qint64(offset)))
        return {};
    QByteArray d = file.read(qint64(size));
    // A range of zero bytes also comes back empty, so callers treat an empty section like a failed
    // read.
    return quint64(d.size()) == size ? d : QByteArray();
}

// The bytes of the section called `name` in the ELF file `file` (32- or 64-bit,
// little-endian); empty when there is none. Reads the file header, the section header table,
// the section names and the section itself, nothing else.
QByteArray section(QIODevice& file, const char* name)
{
    if (!file.seek(0))
        return {};
    const QByteArray elf = file.read(64);
    // 52 bytes is the length of the 32-bit header. The literal is split because E is a hex digit
    // and would otherwise join the \x7f escape.
    if (elf.size() < 52 ||
        !elf.startsWith("\x7f"
                        "ELF") ||
        elf[5] != 1)
        return {};
    const bool is64 = elf[4] == 2;
    if (is64 && elf.size() < 64)
        return {};
    const auto word = [&](const QByteArray& d, qint64 at) {
        return readUnsigned(d, at, is64 ? 8 : 4);
    };
    const quint64 shoff = word(elf, is64 ? 0x28 : 0x20);
    const quint64 shentsize = readUnsigned(elf, is64 ? 0x3A : 0x2E, 2);
    const quint64 shnum = readUnsigned(elf, is64 ? 0x3C : 0x30, 2);
    const quint64 shstrndx = readUnsigned(elf, is64 ? 0x3E : 0x32, 2);
    const quint64 size = quint64(file.size());
    // The minimum entry size keeps the fixed offsets used in header() inside each entry. Testing
    // `shoff` against `size` first keeps the subtraction from wrapping, and the product of two
    // 16-bit values cannot overflow. A table with no entries fails at shstrndx >= shnum.
    if (shentsize < (is64 ? 64u : 40u) || shstrndx >= shnum || shoff > size ||
        shnum * shentsize > size - shoff)
        return {};
    const QByteArray table = readAt(file, shoff, shnum * shentsize);
    if (table.isEmpty())
        return {};
    struct Header {
        quint64 name, offset, size;
        quint32 type;
    };
    // Name and type sit at the same place in both classes; offset and size move because the fields
    // before them are wider in 64-bit files.
    const auto header = [&](quint64 i) {
        const qint64 at = qint64(i * shentsize);
        return Header{readUnsigned(table, at, 4), word(table, at + (is64 ? 0x18 : 0x10)),
                      word(table, at + (is64 ? 0x20 : 0x14)),
                      quint32(readUnsigned(table, at + 4, 4))};
    };
    const Header names = header(shstrndx);
    const QByteArray strings = readAt(file, names.offset, names.size);
    if (strings.isEmpty())
        return {};
    const QByteArray wanted(name);
    for (quint64 i = 0; i < shnum; ++i) {
        const Header h = header(i);
        // The name and its NUL must fit in the string table: for 16 characters and a table of 100
        // bytes, offset 83 is the last that passes.
        if (h.name + quint64(wanted.size()) >= quint64(strings.size()))
            continue;
        const char* at = strings.constData() + h.name;
        // One character more than the name is compared, so the NUL counts and a longer name with
        // the same beginning does not match.
        if (std::strncmp(at, name, size_t(wanted.size()) + 1) != 0)
            continue;
        // Such a section takes up no space in the file, so its offset leads to no bytes of its
        // own.
        if (h.type == 8 /* SHT_NOBITS */)
            return {};
        return readAt(file, h.offset, h.size);
    }
    return {};
}

// The block in the ELF file open in `file`.
std::optional<Info> fromFile(QIODevice& file);

}  // namespace

QString Info::value(const QString& key) const
{
    // Steps over whole pairs, so a value equal to `key` is not taken for a key. Of duplicate keys
    // the first wins.
    for (qsizetype i = 0; i + 1 < strings.size(); i += 2)
        if (strings[i] == key)
            return strings[i + 1];
    return {};
}

std::optional<Info> read(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromFile(file);
}

std::optional<Info> parse(const QByteArray& image)
{
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    return fromFile(buffer);
}

namespace {

std::optional<Info> fromFile(QIODevice& file)
{
    const QByteArray data = section(file, kSectionName);
    // A longer section is accepted; what follows the block is ignored.
    if (data.size() < qsizetype(sizeof(Block)))
        return std::nullopt;
    Block b;
    // Copied, since the array's bytes need not be aligned for a Block.
    std::memcpy(&b, data.constData(), sizeof b);
    if (std::memcmp(b.magic, kMagic, sizeof kMagic) != 0 || b.signature != kSignature)
        return std::nullopt;
    Info info;
    // Each 32-bit word holds two 16-bit numbers: 0x00010002 is major 1, minor 2.
    info.fileMajor = int(b.fileVersionMS >> 16);
    info.fileMinor = int(b.fileVersionMS & 0xffff);
    info.fileBuild = int(b.fileVersionLS >> 16);
    info.fileRevision = int(b.fileVersionLS & 0xffff);
    info.productMajor = int(b.productVersionMS >> 16);
    info.productMinor = int(b.productVersionMS & 0xffff);
    info.productBuild = int(b.productVersionLS >> 16);
    info.productRevision = int(b.productVersionLS & 0xffff);
    info.language = b.language;
    info.codePage = b.codePage;
    const char* p = b.strings;
    const char* end = b.strings + sizeof b.strings;
    while (p < end && *p) {
        // `value` points at the NUL that ends the key, so the value's text begins one further on.
        // For A, NUL, B, NUL, NUL it is at 1, `next` at 3, and `p` moves to 4, where the empty key
        // ends the list. A pair cut short by the end of the array is dropped and the earlier ones
        // are kept.
        const char* value = static_cast<const char*>(std::memchr(p, 0, size_t(end - p)));
        if (!value || value + 1 >= end)
            break;
        const char* next =
            static_cast<const char*>(std::memchr(value + 1, 0, size_t(end - value - 1)));
        if (!next)
            break;
        info.strings << QString::fromLatin1(p) << QString::fromLatin1(value + 1);
        p = next + 1;
    }
    return info;
}

}  // namespace

}  // namespace quorvex::version

QString GetFileVersion1(const QString& fileName)
{
    const auto info = quorvex::version::read(fileName);
    if (!info)
        return QString();
    return QStringLiteral("Version %1.%2").arg(info->fileMajor).arg(info->fileMinor);
}
