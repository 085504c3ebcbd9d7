// The size text, from any bytes: the three numbers must be the ones that cutting the text at
// its first two commas and reading each piece by the number rule gives, and where a piece
// is a plain decimal or hexadecimal number in range, the C library's reading of it.
#include "core/mark/LeakPoint.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

int digitValue(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// The number rule, step by step: spaces, then a sign or a hexadecimal prefix, then digits
// while the value so far is within the limit. A number that stops early keeps its value
// without the sign; one that runs to the end is taken in 32 bits, negated for a "-".
std::int32_t referenceTextInt(std::string_view text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos)
        return 0;
    text.remove_prefix(at);

    bool minus = false;
    int base = 10;
    if (text.starts_with('-') || text.starts_with('+')) {
        minus = text.starts_with('-');
        text.remove_prefix(1);
    } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }

    const std::uint64_t limit = base == 10 ? 214748364 : 268435455;
    std::uint64_t value = 0;
    std::size_t used = 0;
    while (used < text.size() && digitValue(text[used], base) >= 0 && value <= limit) {
        value = value * base + static_cast<std::uint64_t>(digitValue(text[used], base));
        ++used;
    }
    const auto low32 = static_cast<std::uint32_t>(value);
    if (used < text.size())
        return static_cast<std::int32_t>(low32);
    return static_cast<std::int32_t>(minus ? 0u - low32 : low32);
}

// The three pieces: before the first comma, between the first and the second, and all
// after the second; a piece is empty when its comma is missing, except the last.
struct Pieces {
    std::string_view first, second, rest;
};

Pieces cutAtCommas(std::string_view text) {
    Pieces pieces;
    const auto comma1 = text.find(',');
    if (comma1 == std::string_view::npos) {
        pieces.rest = text;
        return pieces;
    }
    pieces.first = text.substr(0, comma1);
    const auto afterFirst = text.substr(comma1 + 1);
    const auto comma2 = afterFirst.find(',');
    if (comma2 == std::string_view::npos) {
        pieces.rest = afterFirst;
        return pieces;
    }
    pieces.second = afterFirst.substr(0, comma2);
    pieces.rest = afterFirst.substr(comma2 + 1);
    return pieces;
}

// A piece that is only spaces and a plain number, all of whose digits the rule reads, has
// the value strtoll or strtoull gives it.
void checkPlainNumber(std::string_view piece, std::int32_t read) {
    const std::string text(piece.substr(std::min(piece.find_first_not_of(' '), piece.size())));
    const bool hex = text.starts_with('$') || text.starts_with('x') || text.starts_with('X') ||
                     text.starts_with("0x") || text.starts_with("0X");
    const std::size_t prefix = text.starts_with('$') || text.starts_with('x') ||
                                       text.starts_with('X') || text.starts_with('-') ||
                                       text.starts_with('+')
                                   ? 1
                               : hex ? 2
                                     : 0;
    const std::string digits = text.substr(std::min(prefix, text.size()));
    const int base = hex ? 16 : 10;
    if (digits.empty() || digits.size() > 7)
        return; // past seven digits the limit or the 32-bit wrap decides, not the C library
    for (const char c : digits) {
        if (digitValue(c, base) < 0)
            return;
    }
    long long expected = std::strtoll(digits.c_str(), nullptr, base);
    if (text.starts_with('-'))
        expected = -expected;
    FUZZ_CHECK(read == expected, "a plain number reads as the C library reads it");
}

void checkPiece(std::string_view piece, std::int32_t read) {
    FUZZ_CHECK(read == referenceTextInt(piece), "each number follows the number rule");
    checkPlainNumber(piece, read);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    voidpin::MarkerSize markerSize;
    try {
        markerSize = voidpin::MarkerSizeFromText(text);
    } catch (...) {
        FUZZ_CHECK(false, "MarkerSizeFromText throws nothing");
    }
    const Pieces pieces = cutAtCommas(text);
    checkPiece(pieces.first, markerSize.x);
    checkPiece(pieces.second, markerSize.y);
    checkPiece(pieces.rest, markerSize.z);
    return 0;
}
