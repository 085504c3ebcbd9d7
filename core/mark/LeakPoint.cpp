#include "core/mark/LeakPoint.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileAccess.h"
#include "core/text/NumberText.h"

#include <array>
#include <cstdint>
#include <limits>

namespace voidpin {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The integer part of a decimal number, truncated toward zero, computed exactly from its
// digits: "-340.250000" gives -340, "1e-05" gives 0, "2.5e3" gives 2500. Nothing when the
// token is not a number or its integer part lies outside the 32-bit range.
std::optional<std::int32_t> integerPartOf(std::string_view token) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
        negative = token[pos] == '-';
        ++pos;
    }

    // All significant digits in order, and how many of them stand before the point.
    std::string digits;
    std::int64_t integerDigits = 0;
    bool sawDigit = false;
    for (; pos < token.size() && isDigit(token[pos]); ++pos) {
        sawDigit = true;
        if (digits.empty() && token[pos] == '0')
            continue; // leading zeros carry no value
        digits += token[pos];
        ++integerDigits;
    }
    if (pos < token.size() && token[pos] == '.') {
        ++pos;
        for (; pos < token.size() && isDigit(token[pos]); ++pos) {
            sawDigit = true;
            if (digits.empty() && token[pos] == '0') {
                --integerDigits; // 0.05 has its first digit two places after the point
                continue;
            }
            digits += token[pos];
        }
    }
    if (!sawDigit)
        return std::nullopt;

    if (pos < token.size() && (token[pos] == 'e' || token[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
            negativeExponent = token[pos] == '-';
            ++pos;
        }
        if (pos == token.size() || !isDigit(token[pos]))
            return std::nullopt;
        // Saturate: any exponent this large already moves every digit out of range.
        std::int64_t exponent = 0;
        for (; pos < token.size() && isDigit(token[pos]); ++pos)
            exponent = std::min<std::int64_t>(exponent * 10 + (token[pos] - '0'), 1'000'000);
        integerDigits += negativeExponent ? -exponent : exponent;
    }
    if (pos != token.size())
        return std::nullopt;

    // Ten digits at most fit into 32 bits; compute in 64 and compare with the limits.
    if (digits.empty())
        return 0;
    if (integerDigits > 10)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (std::int64_t i = 0; i < integerDigits; ++i) {
        const char digit = i < static_cast<std::int64_t>(digits.size()) ? digits[i] : '0';
        magnitude = magnitude * 10 + (digit - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The text before the first separator, and what follows that separator.
std::string_view before(std::string_view text, char separator) {
    const auto at = text.find(separator);
    return at == std::string_view::npos ? std::string_view{} : text.substr(0, at);
}
std::string_view after(std::string_view text, char separator) {
    const auto at = text.find(separator);
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

// The first line of the leak file: everything before the first CR, LF or NUL byte, at most
// kLeakLineLimit bytes of it. Only as much of the file is read as that takes.
std::string readFirstLine(const std::string& leakPath) {
    InputFile file(leakPath);
    std::string line;
    std::array<char, 4096> buffer;
    while (line.size() < kLeakLineLimit) {
        const std::size_t got = file.read(buffer.data(), buffer.size());
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\r' || c == '\n' || c == '\0' || line.size() == kLeakLineLimit)
                return line;
            line += c;
        }
    }
    return line;
}

} // namespace

std::optional<LeakPoint> LeakPointFromLine(std::string_view line) {
    std::array<std::int32_t, 3> coordinates{};
    std::size_t pos = 0;
    for (auto& coordinate : coordinates) {
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && !isBlank(line[pos]))
            ++pos;
        if (start == pos)
            return std::nullopt;
        const auto value = integerPartOf(line.substr(start, pos - start));
        if (!value)
            return std::nullopt;
        coordinate = *value;
    }
    return LeakPoint{coordinates[0], coordinates[1], coordinates[2]};
}

MarkerSize MarkerSizeFromText(std::string_view sizeText) {
    MarkerSize size;
    size.x = TextInt(before(sizeText, ','));
    sizeText = after(sizeText, ',');
    size.y = TextInt(before(sizeText, ','));
    sizeText = after(sizeText, ',');
    size.z = TextInt(sizeText);
    return size;
}

PointAndSize ReadPointAndSize(const std::string& leakPath, std::string_view sizeText) {
    const auto point = LeakPointFromLine(readFirstLine(leakPath));
    if (!point)
        throw LeakMarkError("No leak point in file " + leakPath);
    return PointAndSize{*point, MarkerSizeFromText(sizeText)};
}

} // namespace voidpin
