#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace voidpin {

// Reads as much of a number as it can and never fails: leading spaces, an optional sign,
// decimal digits, or without a sign a "$", "x" or "0x" hexadecimal prefix. Bytes after the
// number are ignored, and then a "-" is not applied ("-20 " gives 20). 0 when there is none.
std::int32_t TextInt(std::string_view text);

// A decimal number as map and trace files write it: a sign ("+" too), digits, a fraction, an
// exponent. Nothing for any other text, or for a number too large to be finite.
std::optional<double> DecimalNumber(std::string_view text);

// Plain decimal text: "-" for negative values, no "+", no leading zeros.
std::string IntText(std::int32_t value);
std::string IntText(std::int64_t value);

} // namespace voidpin
