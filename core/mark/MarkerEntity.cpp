#include "core/mark/MarkerEntity.h"

#include "core/error/LeakMarkError.h"
#include "core/text/NumberText.h"

#include <cstdlib>

namespace voidpin {
namespace {

std::string pointText(const BoxCorner& p) {
    return "( " + IntText(p.x) + " " + IntText(p.y) + " " + IntText(p.z) + " ) ";
}

std::string keyValueLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 5);
    line += '"';
    line += key;
    line += "\" \"";
    line += value;
    line += '"';
    return line;
}

// Half of a full extent, by magnitude: a negative size draws the same box as a positive one,
// and stays wound outward.
std::int64_t halfExtent(std::int32_t size) {
    return std::llabs(static_cast<std::int64_t>(size)) / 2;
}

// The text after a face's texture: for a standard face the same for all six, for a Valve
// face the texture axes of its plane.
std::string faceTail(FaceFormat format, std::string_view valveAxes) {
    std::string tail;
    switch (format) {
    case FaceFormat::Valve:
    case FaceFormat::Quake2Valve:
        tail = valveAxes;
        break;
    case FaceFormat::Standard:
    case FaceFormat::Quake2:
        tail = kStandardAlignment;
        break;
    case FaceFormat::BrushDef:
    case FaceFormat::BrushDefQuake3:
        break; // the texture matrix goes before the texture
    }
    if (format == FaceFormat::Quake2 || format == FaceFormat::Quake2Valve ||
        format == FaceFormat::BrushDefQuake3)
        tail += kNoSurfaceAttributes;
    return tail;
}

// A brushDef face's texture comes after its matrix.
std::string faceTexture(FaceFormat format, std::string_view texture) {
    std::string text = IsBrushDef(format) ? std::string(kBrushDefMatrix.substr(1)) + " " : "";
    text += texture;
    return text;
}

bool holdsAny(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) != std::string_view::npos;
}

} // namespace

std::string FaceLine(const BoxCorner& p1, const BoxCorner& p2, const BoxCorner& p3,
                     std::string_view texture, std::string_view tail) {
    std::string line = pointText(p1) + pointText(p2) + pointText(p3);
    line += texture;
    line += tail;
    return line;
}

MarkerLines MarkerEntityLines(const LeakPoint& point, const MarkerSize& size,
                              std::string_view texture, std::string_view entityClass,
                              std::string_view entityName, FaceFormat format) {
    const std::string acrossThird = faceTail(format, kAxesAcrossThird);
    const std::string acrossFirst = faceTail(format, kAxesAcrossFirst);
    const std::string acrossSecond = faceTail(format, kAxesAcrossSecond);
    const std::string faceTex = faceTexture(format, texture);
    const std::int64_t hx = halfExtent(size.x);
    const std::int64_t hy = halfExtent(size.y);
    const std::int64_t hz = halfExtent(size.z);
    const std::int64_t x0 = std::int64_t{point.x} - hx, x1 = std::int64_t{point.x} + hx;
    const std::int64_t y0 = std::int64_t{point.y} - hy, y1 = std::int64_t{point.y} + hy;
    const std::int64_t z0 = std::int64_t{point.z} - hz, z1 = std::int64_t{point.z} + hz;

    // Each face's three points, wound so that its normal points out of the box:
    // +Z, -Z, -X, +X, +Y, -Y.
    MarkerLines lines{
        "{",
        keyValueLine("classname", entityClass),
        keyValueLine("targetname", entityName),
        keyValueLine("health", "1"),
        "{",
    };
    if (IsBrushDef(format)) {
        lines.push_back("brushDef");
        lines.push_back("{");
    }
    lines.push_back(FaceLine({x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, faceTex, acrossThird));
    lines.push_back(FaceLine({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, faceTex, acrossThird));
    lines.push_back(FaceLine({x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}, faceTex, acrossFirst));
    lines.push_back(FaceLine({x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}, faceTex, acrossFirst));
    lines.push_back(FaceLine({x1, y1, z1}, {x0, y1, z1}, {x0, y1, z0}, faceTex, acrossSecond));
    lines.push_back(FaceLine({x1, y0, z0}, {x0, y0, z0}, {x0, y0, z1}, faceTex, acrossSecond));
    if (IsBrushDef(format))
        lines.push_back("}");
    lines.push_back("}");
    lines.push_back("}");
    return lines;
}

void CheckMarkerInputs(const MarkerSize& size, std::string_view texture,
                       std::string_view entityClass, std::string_view entityName) {
    using namespace std::string_view_literals;
    if (halfExtent(size.x) == 0 || halfExtent(size.y) == 0 || halfExtent(size.z) == 0)
        throw LeakMarkError("Marker size must be at least 2 along each axis");
    // A face line is split at blanks and a value ends at a quote: either would break the map.
    if (texture.empty() || holdsAny(texture, " \t\"\r\n\0"sv))
        throw LeakMarkError("Texture must be a single word without quotes");
    if (holdsAny(entityClass, "\"\r\n\0"sv))
        throw LeakMarkError("EntityClass must not contain quotes or line breaks");
    if (holdsAny(entityName, "\"\r\n\0"sv))
        throw LeakMarkError("Name of entity must not contain quotes or line breaks");
}

} // namespace voidpin
