#pragma once

#include "core/map/text/FaceFormat.h"
#include "core/mark/LeakPoint.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voidpin {

// A corner of the marker box. 64-bit, so that a point near the 32-bit limits plus a half
// extent is written as it is instead of wrapping around.
struct BoxCorner {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;
};

// Texture axes of a Valve 220 face, world-aligned to the face's plane so that no axis lies
// along the face's normal (compilers reject such an axis as perpendicular to the face).
inline constexpr std::string_view kAxesAcrossThird = " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1";
inline constexpr std::string_view kAxesAcrossFirst = " [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1";
inline constexpr std::string_view kAxesAcrossSecond = " [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1";
// A standard face's offsets 0 0, rotation 0 and scales 1 1: the texture aligned to the world.
inline constexpr std::string_view kStandardAlignment = " 0 0 0 1 1";
// Quake 2's surface contents, flags and value: none of them set.
inline constexpr std::string_view kNoSurfaceAttributes = " 0 0 0";

// One face: "( x y z ) " three times, the texture, then the tail of its face form.
std::string FaceLine(const BoxCorner& p1, const BoxCorner& p2, const BoxCorner& p3,
                     std::string_view texture, std::string_view tail);

// A brushDef face's texture matrix: the texture at its own scale, aligned to the world.
inline constexpr std::string_view kBrushDefMatrix = " ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) )";

// A marker's lines: thirteen, or sixteen when its brush is a brushDef block.
inline constexpr std::size_t kMarkerLineCount = 13;
inline constexpr std::size_t kBrushDefMarkerLineCount = 16;
using MarkerLines = std::vector<std::string>;

// The marker entity: a brush entity with one box brush centred on the point, each line
// without a line break of its own. Half extents are the magnitudes of the sizes halved. The
// faces are written in the given form; a brushDef form wraps them in a "brushDef" block.
MarkerLines MarkerEntityLines(const LeakPoint& point, const MarkerSize& size,
                              std::string_view texture, std::string_view entityClass,
                              std::string_view entityName, FaceFormat format = FaceFormat::Valve);

// Refuses a size that would give a flat brush, and texts that would break the map file's
// syntax. Throws LeakMarkError with the message for the first offending input.
void CheckMarkerInputs(const MarkerSize& size, std::string_view texture,
                       std::string_view entityClass, std::string_view entityName);

} // namespace voidpin
