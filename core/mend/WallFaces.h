#pragma once

#include "core/map/MapGeometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace voidpin {

// A face of a brush of the map as its line reads: its plane, facing out of the brush, and
// what follows its three points, as written.
struct WallFace {
    Plane plane;
    std::string matrix;  // a brushDef face's texture matrix, "( ( a b c ) ( d e f ) )"; else empty
    std::string texture; // as written, quotes and all
    std::string tail;    // the rest of the line after the texture, trimmed
};

// Reads one face line, "( x y z ) ( x y z ) ( x y z ) [matrix] TEXTURE rest". False when the
// line is no face, or its points lie on one line.
bool ReadFaceLine(std::string_view line, WallFace& face);

// The faces of the brush whose opening brace stands on the given line (counted from 1) of the
// map's lines, each face on a line of its own, as editors write them; empty where they are not.
std::vector<WallFace> FacesOfBrushAt(const std::vector<std::string_view>& lines, int braceLine);

// A number as a map writes it: whole ones plainly, others with up to six decimals.
std::string MapNumber(double value);

// The map's text cut into lines, without their breaks.
std::vector<std::string_view> LinesOf(std::string_view text);

} // namespace voidpin
