// Fuzz target for the version block reader: any bytes as the program file. A block read
// gives key and value pairs.

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto info = quorvex::version::parse(image);
    if (info && info->strings.size() % 2 != 0) {
        std::fprintf(stderr, "version fuzz: a key without a value\n");
        std::abort();
    }
    return 0;
}
