#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace voidpin {

// The first point of a leak trace: the integer parts of its three coordinates.
struct LeakPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    friend bool operator==(const LeakPoint&, const LeakPoint&) = default;
};

// The marker box's full extents along the same three coordinates, as the size text gives them.
struct MarkerSize {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    friend bool operator==(const MarkerSize&, const MarkerSize&) = default;
};

struct PointAndSize {
    LeakPoint point;
    MarkerSize size;
};

// Only this much of the leak file's first line is looked at.
inline constexpr std::size_t kLeakLineLimit = 4096;

// The point of one leak file line: its first three blank-separated tokens must be decimal
// numbers ("120.500000", "-128", "24.5", "1e-05"), each giving its integer part truncated
// toward zero; further tokens are ignored. Nothing when the line holds no such point.
std::optional<LeakPoint> LeakPointFromLine(std::string_view line);

// Three numbers separated by commas, each read with TextInt; 0 for a missing one.
MarkerSize MarkerSizeFromText(std::string_view sizeText);

// Reads the leak file's first line and cuts the size text. Throws LeakMarkError
// ("Cannot open file %s", "Cannot read file %s", "No leak point in file %s").
PointAndSize ReadPointAndSize(const std::string& leakPath, std::string_view sizeText);

} // namespace voidpin
