#pragma once

#include <cctype>
#include <string>

// A readable gtest parameter name from free text: every character that is not a letter or
// digit becomes '_'.
inline std::string testName(std::string text)
{
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return text;
}
