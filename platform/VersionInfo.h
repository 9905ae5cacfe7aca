#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The program's version block: a fixed part like the one of a Windows version resource and a
// string table, stored in an ELF section of the executable and read back from the file.
namespace quorvex::version {

// Name of the ELF section that holds the block.
inline constexpr char kSectionName[] = ".quorvex.version";

inline constexpr char kMagic[8] = {'Q', 'V', 'R', 'X', 'V', 'E', 'R', '1'};

// Byte layout of the section, little-endian, no padding.
struct Block {
    char magic[8];
    // The fixed part, field for field as in VS_FIXEDFILEINFO.
    std::uint32_t signature;  // 0xFEEF04BD
    std::uint32_t structVersion;
    std::uint32_t fileVersionMS;  // major << 16 | minor
    std::uint32_t fileVersionLS;  // build << 16 | revision
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint32_t fileDateMS;
    std::uint32_t fileDateLS;
    std::uint16_t language;  // 0x0407
    std::uint16_t codePage;  // 0x04E4
    // Key and value pairs of the string table, each NUL-terminated, the list ended by an empty
    // key; the rest is zero.
    char strings[472];
};
static_assert(sizeof(Block) == 8 + 13 * 4 + 4 + 472);

inline constexpr std::uint32_t kSignature = 0xFEEF04BDu;

// A block as read from a file.
struct Info {
    int fileMajor = 0, fileMinor = 0, fileBuild = 0, fileRevision = 0;
    int productMajor = 0, productMinor = 0, productBuild = 0, productRevision = 0;
    int language = 0, codePage = 0;
    QStringList strings;  // key, value, key, value, ...
    QString value(const QString& key) const;
};

// The block of the ELF file `fileName`; nothing when the file cannot be read, is no ELF file,
// has no such section or a damaged one.
std::optional<Info> read(const QString& fileName);
// The same for an ELF image already in memory.
std::optional<Info> parse(const QByteArray& image);

}  // namespace quorvex::version

// "Version " and the major and minor file version of `fileName`, e.g. "Version 1.2"; an empty
// string when the file carries no version block.
QString GetFileVersion1(const QString& fileName);
