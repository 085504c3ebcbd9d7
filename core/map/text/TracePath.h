#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/text/Game.h"

#include <optional>
#include <string>
#include <vector>

namespace voidpin {

// The leak's trace as a path of points from the leaking entity toward the void. Every line is
// a point "x y z" (the .pts form of qbsp and SDHLT) or a segment "x1 y1 z1 - x2 y2 z2" (the
// .lin form of SDHLT), numbers in any decimal style ("32", "1840.5", "-980.000000", "1e-05");
// blank lines are skipped. A point that repeats the one before it is left out, and a segment
// that does not start where the last one ended is joined to it by a straight step.
// Throws LeakMarkError: "Cannot open file %s", "Cannot read file %s", and for a line that is
// neither form "Cannot read leak file %s at line %d"; "No leak point in file %s" when it
// holds no point at all.
std::vector<Vec3> ReadTracePath(const std::string& leakPath);

// A trace with what its form tells of the compiler that wrote it.
struct LeakTrace {
    std::vector<Vec3> points;
    // SDHLT writes segments, or points two units apart in a .pts; q3map2 a .lin of points and
    // the Quake 2 compiler a .pts of points, both in printf's "%f"; ericw-tools qbsp writes
    // numbers in their shortest form and says nothing of the game. Unset when unknown.
    std::optional<Game> compilerGame;
};
LeakTrace ReadLeakTrace(const std::string& leakPath);

} // namespace voidpin
