#include "core/text/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace voidpin {
namespace {

struct TextIntCase {
    const char* text;
    std::int32_t expected;
};

TEST(TextInt, ReadsAsMuchOfANumberAsItCan) {
    const TextIntCase cases[] = {
        {"", 0},
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"   42", 42}, // leading spaces are skipped
        {"\t42", 0},   // other white space is not
        {"+5", 5},
        {"-5", -5},
        {"-0", 0},
        {"12ab", 12},
        {"-12ab", 12}, // stopped early: the sign is not applied
        {"-20 ", 20},
        {"-", 0},
        {"+", 0},
        {"abc", 0},
        {"9999999999", 999999999}, // the limit stops the tenth digit
        {"4294967296", 429496729},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<std::int32_t>::min()}, // wraps at the end
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$10", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {"x10", 16},
        {"XfF", 255},
        {"$FFFFFFFF", -1},
        {"$123456789", 0x12345678}, // hexadecimal limit
        {"$", 0},
        {"0x", 0},
        {"0xg", 0},
        {"+$10", 0}, // after a sign only decimal digits count
        {"-x10", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextInt(c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST(DecimalNumber, ReadsTheNumbersThatMapsAndTracesWrite) {
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"0", 0.0},
        {"-128", -128.0},
        {"+64", 64.0},
        {"9999999999", 9999999999.0}, // the longest whole number read without conversion
        {"-340.25", -340.25},
        {"1.5e3", 1500.0},
        {"12345678901.5", 12345678901.5},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5x", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalNumber(c.text), c.expected);
    }
}

TEST(IntText, WritesPlainDecimal) {
    EXPECT_EQ(IntText(std::int32_t{0}), "0");
    EXPECT_EQ(IntText(std::int32_t{7}), "7");
    EXPECT_EQ(IntText(std::int32_t{-340}), "-340");
    EXPECT_EQ(IntText(std::numeric_limits<std::int32_t>::max()), "2147483647");
    EXPECT_EQ(IntText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(IntText(std::int64_t{2147483657}), "2147483657");
    EXPECT_EQ(IntText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

} // namespace
} // namespace voidpin
