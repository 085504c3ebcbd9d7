#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/leak/LeakCheck.h"

#include <optional>
#include <vector>

namespace voidpin {

// Of the map's own holes, the one a compiler's leak trace leaves through. The parting the
// check finds first is the narrowest for the space it closes in; where it runs through a
// door and leaves rooms on the void's side, a wider parting nearer the void closes them in
// too, at their missing wall. The search along the trace (`searched`, where it found the
// trace passing from the map's inside to the void) tells which: the smallest hole near the
// trace that holds the searched point, a wider parting's only where most looks out of it reach
// the world's edge and out of the first one they do not, and where it is no deeper than a
// wall is thick (else it parts pockets of the void between rooms, or runs round them, and the
// first hole is the one). A searched point across the first parting's hole
// (within its opening's extent, off along the way through it) keeps that hole unless one of
// at most a few times its size holds the point. Without such a hole or a searched point, the
// first parting's hole nearest the trace; without a hole at all (the check finds the map
// sealed), the searched point. Unset when there is neither. The trace is the compiler's way
// out: where it passes through the opening of one of the check's first holes and not through
// the hole so chosen, the first hole it passes through (in the check's order) is the answer.
std::optional<Vec3> HoleOnTrace(const LeakCheck& check, const std::vector<Vec3>& trace,
                                const std::optional<Vec3>& searched);

// Whether one of the check's first holes near the trace holds the searched point: then the
// wider partings need not be looked for.
bool FirstHolesHold(const LeakCheck& check, const std::vector<Vec3>& trace, const Vec3& searched);

// The distance from the segment a..b to the box; 0 when they meet.
double DistanceToBox(const Vec3& a, const Vec3& b, const Box& box);

} // namespace voidpin
