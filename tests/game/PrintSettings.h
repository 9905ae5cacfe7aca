#pragma once

#include <ostream>

#include "game/Settings.h"

// Readable settings in test failures.
namespace quorvex {
inline void PrintTo(const Settings& s, std::ostream* os)
{
    *os << "{acht " << int(s.acht) << ", doppelt " << s.doppelt << ", letzte " << s.letzte
        << ", ton " << s.ton << "}";
}
}  // namespace quorvex
