#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/text/MapReader.h"

#include <string>
#include <vector>

namespace voidpin {

// Where the leak's path leaves the map's sealed inside: a point in the opening (the gap,
// slit or missing wall) where the path, followed from its entity, first passes from the
// map's inside to the void. The path may run either way: it is turned to start at
// the end that lies at a point entity's origin, or else at the end inside the map. When it
// then does not start at a point entity, the nearest one in plain view of its first point
// is put before it, since the compiler's first portal lies on the entity's own leaf.
// A room missing a whole side looks open from anywhere in it: when the path never is inside,
// the hole is where it leaves the entity's room on that side.
// Throws LeakMarkError "No hole found along the trace in %s" (the leak path) when the path
// never goes from inside to the void and leaves no such room.
Vec3 FindHole(MapContents map, const std::vector<Vec3>& path, const std::string& leakPath);

} // namespace voidpin
