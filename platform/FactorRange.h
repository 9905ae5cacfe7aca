#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

// The scale factors that make sense for the window (565 x 900 of its own pixels): from half
// its size, the lowest the program lowers the desktop's scale to, to four times, 2260 x 3600,
// beyond the largest screens sold. Plain C++, so that the command line is read before
// anything of Qt runs.
namespace quorvex::scale {

inline constexpr double kLowest = 0.5;
inline constexpr double kHighest = 4;

// A factor as a user gives it, on the command line or in QT_SCALE_FACTOR: a number written
// with a decimal point (surrounding blanks left out), from kLowest to kHighest; nothing for
// anything else.
inline std::optional<double> userFactorFrom(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    double f = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, f);
    if (error != std::errc() || stop != end || !std::isfinite(f) || f < kLowest || f > kHighest)
        return std::nullopt;
    return f;
}

}  // namespace quorvex::scale
