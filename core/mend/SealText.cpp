#include "core/mend/SealText.h"

#include "core/mark/MarkerEntity.h"
#include "core/text/NumberText.h"

#include <cctype>
#include <cmath>

namespace voidpin {
namespace {

// A Valve face's texture axes are no use where the face lies edge-on to the plane they span.
constexpr double kEdgeOn = 0.05;
// Faces whose normals meet at a smaller angle than this (its cosine) face the same way.
constexpr double kSameFacing = 0.999;

std::string withoutLeadingSpace(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return std::string(text);
}

// The numbers of a face's tail: those in Valve's brackets, and those outside them.
struct TailNumbers {
    bool brackets = false;
    std::vector<double> inBrackets;
    std::size_t outside = 0;
};

TailNumbers numbersOf(std::string_view tail) {
    TailNumbers numbers;
    bool inside = false;
    std::size_t at = 0;
    while (at < tail.size()) {
        const char c = tail[at];
        if (c == '[' || c == ']') {
            numbers.brackets = true;
            inside = c == '[';
            ++at;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < tail.size() && !std::isspace(static_cast<unsigned char>(tail[at])) &&
               tail[at] != '[' && tail[at] != ']')
            ++at;
        const auto number = DecimalNumber(tail.substr(start, at - start));
        if (!number)
            continue;
        if (inside)
            numbers.inBrackets.push_back(*number);
        else
            ++numbers.outside;
    }
    return numbers;
}

int dominantAxis(const Vec3& normal) {
    const double x = std::fabs(normal.x), y = std::fabs(normal.y), z = std::fabs(normal.z);
    return z >= x && z >= y ? 2 : x >= y ? 0 : 1;
}

} // namespace

FaceLook PlainLook(const std::string& texture, const Plane& face, FaceFormat format) {
    FaceLook look;
    look.texture = texture;
    const int axis = dominantAxis(face.normal);
    const std::string_view axes = axis == 2   ? kAxesAcrossThird
                                  : axis == 0 ? kAxesAcrossFirst
                                              : kAxesAcrossSecond;
    switch (format) {
    case FaceFormat::Valve:
        look.tail = withoutLeadingSpace(axes);
        break;
    case FaceFormat::Quake2Valve:
        look.tail = withoutLeadingSpace(axes) + std::string(kNoSurfaceAttributes);
        break;
    case FaceFormat::Standard:
        look.tail = withoutLeadingSpace(kStandardAlignment);
        break;
    case FaceFormat::Quake2:
        look.tail = withoutLeadingSpace(kStandardAlignment) + std::string(kNoSurfaceAttributes);
        break;
    case FaceFormat::BrushDef:
        look.matrix = withoutLeadingSpace(kBrushDefMatrix);
        break;
    case FaceFormat::BrushDefQuake3:
        look.matrix = withoutLeadingSpace(kBrushDefMatrix);
        look.tail = withoutLeadingSpace(kNoSurfaceAttributes);
        break;
    }
    return look;
}

FaceLook LookLike(const WallFace& wall, const Plane& face, FaceFormat format) {
    const TailNumbers numbers = numbersOf(wall.tail);
    bool suits = false;
    switch (format) {
    case FaceFormat::Valve:
        suits = wall.matrix.empty() && numbers.brackets && numbers.outside >= 3;
        break;
    case FaceFormat::Quake2Valve:
        suits = wall.matrix.empty() && numbers.brackets && numbers.outside >= 6;
        break;
    case FaceFormat::Standard:
        suits = wall.matrix.empty() && !numbers.brackets && numbers.outside >= 5;
        break;
    case FaceFormat::Quake2:
        suits = wall.matrix.empty() && !numbers.brackets && numbers.outside >= 8;
        break;
    case FaceFormat::BrushDef:
        suits = !wall.matrix.empty();
        break;
    case FaceFormat::BrushDefQuake3:
        suits = !wall.matrix.empty() && numbers.outside >= 3;
        break;
    }
    if (suits && numbers.brackets) {
        // Valve's axes are the world's, so they carry over to a face facing another way only
        // while they still span something across it.
        if (numbers.inBrackets.size() < 8)
            suits = false;
        else {
            const Vec3 u{numbers.inBrackets[0], numbers.inBrackets[1], numbers.inBrackets[2]};
            const Vec3 v{numbers.inBrackets[4], numbers.inBrackets[5], numbers.inBrackets[6]};
            const Vec3 spanned = cross(u, v);
            const double size = length(spanned);
            suits = size > 0 && std::fabs(dot(spanned, face.normal)) / size >= kEdgeOn;
        }
    }
    if (!suits)
        return PlainLook(wall.texture, face, format);
    return FaceLook{wall.matrix, wall.texture, wall.tail};
}

std::vector<FaceLook> LooksBeside(const SealShape& seal, const std::vector<WallFace>& beside,
                                  FaceFormat format, const std::string& fallback) {
    std::vector<FaceLook> looks;
    for (const SealFace& face : seal.faces) {
        const WallFace* best = nullptr;
        double bestFacing = -2, bestApart = 0;
        for (const WallFace& wall : beside) {
            const double facing = dot(wall.plane.normal, face.plane.normal);
            const double apart = std::fabs(wall.plane.distance - face.plane.distance);
            const bool same = facing >= kSameFacing;
            const bool bestSame = bestFacing >= kSameFacing;
            if (!best || (same && (!bestSame || apart < bestApart)) ||
                (!same && !bestSame && facing > bestFacing)) {
                best = &wall;
                bestFacing = facing;
                bestApart = apart;
            }
        }
        looks.push_back(best ? LookLike(*best, face.plane, format)
                             : PlainLook(fallback, face.plane, format));
    }
    return looks;
}

std::vector<std::string> SealEntityLines(const std::vector<SealShape>& seals,
                                         const std::vector<std::vector<FaceLook>>& looks,
                                         FaceFormat format) {
    if (seals.empty())
        return {};
    std::vector<std::string> lines{"{", "\"classname\" \"func_group\""};
    const bool brushDef = IsBrushDef(format);
    for (std::size_t s = 0; s < seals.size(); ++s) {
        lines.emplace_back("{");
        if (brushDef) {
            lines.emplace_back("brushDef");
            lines.emplace_back("{");
        }
        for (std::size_t f = 0; f < seals[s].faces.size(); ++f) {
            const SealFace& face = seals[s].faces[f];
            const FaceLook& look = looks[s][f];
            std::string line;
            for (const Vec3& p : face.points)
                line += "( " + MapNumber(p.x) + " " + MapNumber(p.y) + " " + MapNumber(p.z) + " ) ";
            if (!look.matrix.empty())
                line += look.matrix + " ";
            line += look.texture;
            if (!look.tail.empty())
                line += " " + look.tail;
            lines.push_back(std::move(line));
        }
        if (brushDef)
            lines.emplace_back("}");
        lines.emplace_back("}");
    }
    lines.emplace_back("}");
    return lines;
}

} // namespace voidpin
