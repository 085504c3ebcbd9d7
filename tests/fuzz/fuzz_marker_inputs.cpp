// The marker's inputs, from any bytes: the check must refuse exactly the sizes that give a
// flat box and the texts that hold a byte that would break the map, with the message for
// the first offending input; and whatever it accepts must give a marker that reads back as
// thirteen well-formed lines: key-value pairs with their text inside one pair of quotes,
// and faces of 31 single-space-separated tokens with the box's corners, wound outward.
#include "core/error/LeakMarkError.h"
#include "core/mark/MarkerEntity.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using voidpin::LeakPoint;
using voidpin::MarkerSize;

constexpr std::string_view kSizeMessage = "Marker size must be at least 2 along each axis";
constexpr std::string_view kTextureMessage = "Texture must be a single word without quotes";
constexpr std::string_view kClassMessage = "EntityClass must not contain quotes or line breaks";
constexpr std::string_view kNameMessage = "Name of entity must not contain quotes or line breaks";

bool holdsByte(std::string_view text, std::string_view bytes) {
    for (const char c : text) {
        for (const char b : bytes) {
            if (c == b)
                return true;
        }
    }
    return false;
}

bool flatAlong(std::int32_t size) {
    return size > -2 && size < 2;
}

// The message the first offending input calls for; empty when every input is fine.
std::string_view expectedRefusal(const MarkerSize& size, std::string_view texture,
                                 std::string_view entityClass, std::string_view entityName) {
    using namespace std::string_view_literals;
    constexpr auto valueBreakers = "\"\r\n\0"sv;
    if (flatAlong(size.x) || flatAlong(size.y) || flatAlong(size.z))
        return kSizeMessage;
    if (texture.empty() || holdsByte(texture, " \t"sv) || holdsByte(texture, valueBreakers))
        return kTextureMessage;
    if (holdsByte(entityClass, valueBreakers))
        return kClassMessage;
    if (holdsByte(entityName, valueBreakers))
        return kNameMessage;
    return {};
}

std::vector<std::string_view> splitAtSpaces(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    for (;;) {
        const auto space = line.find(' ', start);
        tokens.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos)
            return tokens;
        start = space + 1;
    }
}

std::int64_t integerToken(std::string_view token) {
    const std::string text(token);
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    FUZZ_CHECK(!text.empty() && end == text.c_str() + text.size(), "a coordinate is an integer");
    return value;
}

__extension__ using Wide = __int128;
using Corner = std::array<std::int64_t, 3>;

// Which way each face must face, by its place in the brush: +Z, -Z, -X, +X, +Y, -Y.
constexpr std::array<std::array<int, 3>, 6> kOutward{{
    {0, 0, 1},
    {0, 0, -1},
    {-1, 0, 0},
    {1, 0, 0},
    {0, 1, 0},
    {0, -1, 0},
}};

void checkFaceLine(std::string_view line, std::size_t face, const LeakPoint& point,
                   const MarkerSize& size, std::string_view texture) {
    const auto tokens = splitAtSpaces(line);
    FUZZ_CHECK(tokens.size() == 31, "a face line has 31 tokens");
    const std::array<std::int64_t, 3> centre{point.x, point.y, point.z};
    const std::array<std::int64_t, 3> half{std::llabs(size.x) / 2, std::llabs(size.y) / 2,
                                           std::llabs(size.z) / 2};
    std::array<Corner, 3> corners{};
    for (std::size_t p = 0; p < 3; ++p) {
        FUZZ_CHECK(tokens[5 * p] == "(" && tokens[5 * p + 4] == ")", "a point is in brackets");
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::int64_t value = integerToken(tokens[5 * p + 1 + axis]);
            FUZZ_CHECK(value == centre[axis] - half[axis] || value == centre[axis] + half[axis],
                       "a point is a corner of the box");
            corners[p][axis] = value;
        }
    }
    FUZZ_CHECK(tokens[15] == texture, "the texture is the one token after the points");
    for (std::size_t i = 16; i < tokens.size(); ++i)
        FUZZ_CHECK(!tokens[i].empty(), "texture axes are separated by single spaces");

    // (P1 - P2) x (P3 - P2) points out of the box.
    std::array<Wide, 3> a{}, b{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        a[axis] = Wide{corners[0][axis]} - corners[1][axis];
        b[axis] = Wide{corners[2][axis]} - corners[1][axis];
    }
    const std::array<Wide, 3> normal{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                     a[0] * b[1] - a[1] * b[0]};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const int sign = normal[axis] > 0 ? 1 : normal[axis] < 0 ? -1 : 0;
        FUZZ_CHECK(sign == kOutward[face][axis], "a face is wound to face out of the box");
    }
}

void checkMarker(const LeakPoint& point, const MarkerSize& size, std::string_view texture,
                 std::string_view entityClass, std::string_view entityName) {
    voidpin::MarkerLines lines;
    try {
        lines = voidpin::MarkerEntityLines(point, size, texture, entityClass, entityName);
    } catch (...) {
        FUZZ_CHECK(false, "MarkerEntityLines throws nothing");
    }
    for (const auto& line : lines) {
        using namespace std::string_view_literals;
        FUZZ_CHECK(!holdsByte(line, "\r\n\0"sv), "a marker line holds no line break or NUL");
    }
    FUZZ_CHECK(lines[0] == "{" && lines[4] == "{" && lines[11] == "}" && lines[12] == "}",
               "the braces of the entity and its brush");
    FUZZ_CHECK(lines[1] == "\"classname\" \"" + std::string(entityClass) + "\"", "the class line");
    FUZZ_CHECK(lines[2] == "\"targetname\" \"" + std::string(entityName) + "\"", "the name line");
    FUZZ_CHECK(lines[3] == "\"health\" \"1\"", "the health line");
    for (std::size_t i = 1; i <= 3; ++i) {
        std::size_t quotes = 0;
        for (const char c : lines[i])
            quotes += c == '"';
        FUZZ_CHECK(quotes == 4, "a key-value line holds two quoted texts, no more");
    }
    for (std::size_t face = 0; face < 6; ++face)
        checkFaceLine(lines[5 + face], face, point, size, texture);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const LeakPoint point{input.ConsumeIntegral<std::int32_t>(),
                          input.ConsumeIntegral<std::int32_t>(),
                          input.ConsumeIntegral<std::int32_t>()};
    const MarkerSize markerSize{input.ConsumeIntegral<std::int32_t>(),
                                input.ConsumeIntegral<std::int32_t>(),
                                input.ConsumeIntegral<std::int32_t>()};
    const std::string texture = input.ConsumeRandomLengthString();
    const std::string entityClass = input.ConsumeRandomLengthString();
    const std::string entityName = input.ConsumeRemainingBytesAsString();

    const std::string_view expected = expectedRefusal(markerSize, texture, entityClass, entityName);
    try {
        voidpin::CheckMarkerInputs(markerSize, texture, entityClass, entityName);
    } catch (const voidpin::LeakMarkError& error) {
        FUZZ_CHECK(!expected.empty(), "inputs that break nothing are accepted");
        FUZZ_CHECK(error.what() == expected, "the message of the first offending input");
        return 0;
    } catch (...) {
        FUZZ_CHECK(false, "CheckMarkerInputs throws nothing but LeakMarkError");
    }
    FUZZ_CHECK(expected.empty(), "a flat size or a text with a breaking byte is refused");
    checkMarker(point, markerSize, texture, entityClass, entityName);
    return 0;
}
