#pragma once

#include <string_view>

namespace voidpin {

// True when the two texts differ at most in the case of ASCII letters. Map keys, header
// labels and file extensions are ASCII; the user's locale plays no part.
inline bool SameLettersIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace voidpin
