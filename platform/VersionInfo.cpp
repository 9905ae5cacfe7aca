#include "platform/VersionInfo.h"

#include <QFile>

#include <cstring>

namespace quorvex::version {

namespace {

quint64 readUnsigned(const QByteArray& d, qint64 at, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(d[int(at + i)]);
    return v;
}

// The bytes of the section called `name` in the ELF image `elf` (32- or 64-bit,
// little-endian); empty when there is none.
QByteArray section(const QByteArray& elf, const char* name)
{
    if (elf.size() < 52 ||
        !elf.startsWith("\x7f"
                        "ELF") ||
        elf[5] != 1)
        return {};
    const bool is64 = elf[4] == 2;
    if (is64 && elf.size() < 64)
        return {};
    const auto word = [&](qint64 at) { return readUnsigned(elf, at, is64 ? 8 : 4); };
    const quint64 shoff = word(is64 ? 0x28 : 0x20);
    const quint64 shentsize = readUnsigned(elf, is64 ? 0x3A : 0x2E, 2);
    const quint64 shnum = readUnsigned(elf, is64 ? 0x3C : 0x30, 2);
    const quint64 shstrndx = readUnsigned(elf, is64 ? 0x3E : 0x32, 2);
    const quint64 size = quint64(elf.size());
    if (shentsize < (is64 ? 64u : 40u) || shstrndx >= shnum || shoff > size ||
        shnum * shentsize > size - shoff)
        return {};
    struct Header {
        quint64 name, offset, size;
        quint32 type;
    };
    const auto header = [&](quint64 i) {
        const qint64 at = qint64(shoff + i * shentsize);
        return Header{readUnsigned(elf, at, 4), word(at + (is64 ? 0x18 : 0x10)),
                      word(at + (is64 ? 0x20 : 0x14)), quint32(readUnsigned(elf, at + 4, 4))};
    };
    const Header names = header(shstrndx);
    if (names.offset > size || names.size > size - names.offset)
        return {};
    const QByteArray wanted(name);
    for (quint64 i = 0; i < shnum; ++i) {
        const Header h = header(i);
        if (h.name + quint64(wanted.size()) >= names.size)
            continue;
        const char* at = elf.constData() + names.offset + h.name;
        if (std::strncmp(at, name, size_t(wanted.size()) + 1) != 0)
            continue;
        if (h.type == 8 /* SHT_NOBITS */ || h.offset > size || h.size > size - h.offset)
            return {};
        return elf.mid(qint64(h.offset), qint64(h.size));
    }
    return {};
}

}  // namespace

QString Info::value(const QString& key) const
{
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
    return parse(file.readAll());
}

std::optional<Info> parse(const QByteArray& image)
{
    const QByteArray data = section(image, kSectionName);
    if (data.size() < qsizetype(sizeof(Block)))
        return std::nullopt;
    Block b;
    std::memcpy(&b, data.constData(), sizeof b);
    if (std::memcmp(b.magic, kMagic, sizeof kMagic) != 0 || b.signature != kSignature)
        return std::nullopt;
    Info info;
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

}  // namespace quorvex::version

QString GetFileVersion1(const QString& fileName)
{
    const auto info = quorvex::version::read(fileName);
    if (!info)
        return QString();
    return QStringLiteral("Version %1.%2").arg(info->fileMajor).arg(info->fileMinor);
}
