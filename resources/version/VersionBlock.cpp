// The program's version block, placed in its own section of the executable.

#include "platform/VersionInfo.h"
#include "resources/version/Version.h"

namespace {

#if defined(__has_attribute) && __has_attribute(retain)
#define QUORVEX_KEEP __attribute__((used, retain, section(".quorvex.version")))
#else
#define QUORVEX_KEEP __attribute__((used, section(".quorvex.version")))
#endif

QUORVEX_KEEP const quorvex::version::Block versionBlock{
    {'Q', 'V', 'R', 'X', 'V', 'E', 'R', '1'},
    quorvex::version::kSignature,
    0x00010000u,
    // The file version: the program's version with a fourth part 0.
    (QUORVEX_VERSION_MAJOR << 16) | QUORVEX_VERSION_MINOR,
    QUORVEX_VERSION_PATCH << 16,
    (1u << 16) | 0u,  // product version 1.0.0.0
    0u,
    0x3Fu,
    0u,
    0x00040004u,  // VOS_NT_WINDOWS32
    1u,           // VFT_APP
    0u,
    0u,
    0u,
    0x0407,
    0x04E4,
    "CompanyName\0NUV\0"
    "FileDescription\0Quorvex\0"
    "FileVersion\0" QUORVEX_VERSION
    ".0\0"
    "InternalName\0Quorvex\0"
    "OriginalFilename\0Quorvex.exe\0"
    "ProductName\0Quorvex\0"
    "ProductVersion\0"
    "1.0.0.0\0"
    "Comments\0Logikspiel\0",
};

}  // namespace
