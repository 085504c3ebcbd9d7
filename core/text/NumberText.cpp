#include "core/text/NumberText.h"

#include <charconv>
#include <cmath>

namespace voidpin {
namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<double> DecimalNumber(std::string_view text) {
    // Most numbers in a map are small whole numbers; they need no general conversion.
    if (!text.empty() && text.size() <= 10) {
        std::size_t pos = text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (pos < text.size()) {
            std::int64_t whole = 0;
            for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
                whole = whole * 10 + (text[pos] - '0');
            if (pos == text.size())
                return static_cast<double>(text[0] == '-' ? -whole : whole);
        }
    }
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first; // from_chars takes no plus sign, some writers put one
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::int32_t TextInt(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;

    bool negative = false;
    bool hex = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    } else if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hex = true;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }

    // The value accumulates in 32 bits; the limit check before each digit keeps it there.
    const std::uint32_t base = hex ? 16 : 10;
    const std::uint32_t limit = hex ? 268435455u : 214748364u;
    std::uint32_t value = 0;
    bool sawDigit = false;
    for (; pos < text.size(); ++pos) {
        const int digit = hex ? hexDigitValue(text[pos])
                              : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);
        if (digit < 0 || value > limit)
            break;
        value = value * base + static_cast<std::uint32_t>(digit);
        sawDigit = true;
    }

    // A prefix or sign with nothing after it reads as 0.
    if (!sawDigit)
        return 0;
    // A number that stops before the end of the text keeps its accumulated value, unsigned.
    if (pos < text.size())
        return static_cast<std::int32_t>(value);
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::string IntText(std::int64_t value) {
    // Work on the magnitude as unsigned so that the most negative value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[24];
    char* end = digits + sizeof digits;
    char* begin = end;
    do {
        *--begin = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--begin = '-';
    return std::string(begin, end);
}

std::string IntText(std::int32_t value) {
    return IntText(static_cast<std::int64_t>(value));
}

} // namespace voidpin
