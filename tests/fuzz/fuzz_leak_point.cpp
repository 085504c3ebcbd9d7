// The leak file's first line, from any bytes: the point read must be the one a plain reading
// of the rule gives (the integer parts, truncated toward zero, of the first three blank-
// separated numbers), refused exactly when that reading finds no point, and close to what
// strtod makes of the same numbers.
#include "core/mark/LeakPoint.h"

#include "FuzzCheck.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using voidpin::LeakPoint;

bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A token in the form [+-] digits [. digits] [e [+-] digits], with at least one digit before
// the exponent, split into its parts. Nothing when the token has another form.
struct NumberParts {
    bool negative = false;
    std::string wholeDigits;    // before the point
    std::string fractionDigits; // after it
    bool exponentNegative = false;
    std::string exponentDigits; // empty without an exponent
};

std::optional<NumberParts> splitNumber(std::string_view token) {
    NumberParts parts;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        parts.negative = token[0] == '-';
        token.remove_prefix(1);
    }
    std::string_view mantissa = token;
    const auto e = token.find_first_of("eE");
    if (e != std::string_view::npos) {
        mantissa = token.substr(0, e);
        std::string_view exponent = token.substr(e + 1);
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            parts.exponentNegative = exponent[0] == '-';
            exponent.remove_prefix(1);
        }
        if (exponent.empty() || !allDigits(exponent))
            return std::nullopt;
        parts.exponentDigits = exponent;
    }
    const auto point = mantissa.find('.');
    parts.wholeDigits = mantissa.substr(0, point);
    if (point != std::string_view::npos)
        parts.fractionDigits = mantissa.substr(point + 1);
    if (!allDigits(parts.wholeDigits) || !allDigits(parts.fractionDigits) ||
        parts.wholeDigits.size() + parts.fractionDigits.size() == 0)
        return std::nullopt;
    return parts;
}

// The integer part of the number, found by sliding the decimal point along the digit string
// by the exponent: exact, whatever the number of digits. Nothing outside the 32-bit range.
std::optional<std::int32_t> referenceIntegerPart(const NumberParts& parts) {
    const std::string digits = parts.wholeDigits + parts.fractionDigits;
    const auto firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos)
        return 0;

    // An exponent beyond the line limit moves every digit out of range (or out of the
    // integer part) however the digits stand.
    const auto exponentStart = parts.exponentDigits.find_first_not_of('0');
    const std::string_view exponentText =
        exponentStart == std::string::npos
            ? std::string_view{}
            : std::string_view(parts.exponentDigits).substr(exponentStart);
    if (exponentText.size() > 6)
        return parts.exponentNegative ? std::optional<std::int32_t>(0) : std::nullopt;
    long long exponent = exponentText.empty() ? 0 : std::stoll(std::string(exponentText));
    if (parts.exponentNegative)
        exponent = -exponent;

    // Where the point stands once moved, counted in digits from the first significant one.
    const long long pointAfter = static_cast<long long>(parts.wholeDigits.size()) + exponent -
                                 static_cast<long long>(firstSignificant);
    if (pointAfter <= 0)
        return 0;
    if (pointAfter > 10)
        return std::nullopt;
    std::string integerDigits =
        digits.substr(firstSignificant, static_cast<std::size_t>(pointAfter));
    integerDigits.resize(static_cast<std::size_t>(pointAfter), '0');
    const long long magnitude = std::stoll(integerDigits);
    const long long value = parts.negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The first three tokens, split at runs of spaces and tabs; fewer when the line has fewer.
std::vector<std::string> firstThreeTokens(std::string_view line) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : line) {
        const bool blank = c == ' ' || c == '\t';
        if (!blank) {
            current += c;
            continue;
        }
        if (!current.empty())
            tokens.push_back(current);
        current.clear();
        if (tokens.size() == 3)
            return tokens;
    }
    if (!current.empty() && tokens.size() < 3)
        tokens.push_back(current);
    return tokens;
}

struct ReferencePoint {
    std::optional<LeakPoint> point;
    std::vector<std::string> tokens; // the three numbers' texts, when there is a point
};

ReferencePoint referencePoint(std::string_view line) {
    ReferencePoint result;
    result.tokens = firstThreeTokens(line);
    if (result.tokens.size() < 3)
        return result;
    std::array<std::int32_t, 3> coordinates{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto parts = splitNumber(result.tokens[i]);
        if (!parts)
            return result;
        const auto value = referenceIntegerPart(*parts);
        if (!value)
            return result;
        coordinates[i] = *value;
    }
    result.point = LeakPoint{coordinates[0], coordinates[1], coordinates[2]};
    return result;
}

// Truncation toward zero, checked against the C library's own reading of the number. A
// double may round a number just below an integer up to it ("2.9999999999999999"), so there
// the integer part may lie one below.
void checkAgainstStrtod(const std::string& token, std::int32_t integerPart) {
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    FUZZ_CHECK(end == token.c_str() + token.size(), "strtod reads the whole number");
    const double truncated = std::trunc(value);
    const double nearest = std::round(value);
    const bool nearAnInteger = std::fabs(value - nearest) <= std::fabs(value) * 1e-12 + 1e-300;
    if (!nearAnInteger) {
        FUZZ_CHECK(integerPart == truncated, "the integer part is strtod's, truncated");
        return;
    }
    FUZZ_CHECK(std::fabs(integerPart - truncated) <= 1.0, "at most one off strtod at an integer");
    FUZZ_CHECK(integerPart == 0 || (integerPart < 0) == (value < 0), "the sign is strtod's");
}

void checkLine(std::string_view line) {
    std::optional<LeakPoint> point;
    try {
        point = voidpin::LeakPointFromLine(line);
    } catch (...) {
        FUZZ_CHECK(false, "LeakPointFromLine throws nothing");
    }
    const ReferencePoint expected = referencePoint(line);
    FUZZ_CHECK(point.has_value() == expected.point.has_value(),
               "a point exactly when the plain reading finds one");
    if (!point)
        return;
    FUZZ_CHECK(*point == *expected.point, "the plain reading's point");
    checkAgainstStrtod(expected.tokens[0], point->x);
    checkAgainstStrtod(expected.tokens[1], point->y);
    checkAgainstStrtod(expected.tokens[2], point->z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkLine(bytes);
    return 0;
}
