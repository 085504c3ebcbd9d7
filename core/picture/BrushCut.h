#pragma once

#include "core/map/MapGeometry.h"

#include <vector>

namespace voidpin {

// A point of a picture, in map units along the two axes a cut keeps.
struct Vec2 {
    double x = 0;
    double y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// A plane square to an axis: every point whose coordinate `axis` is `at`. Seen with the
// other two axes in their order (x, y for a level cut seen from above; x, z or y, z for an
// upright one), as an editor's 2D views show them.
struct AxisCut {
    int axis = 2;
    double at = 0;
    // The two axes kept, in the picture's x and y.
    int across() const { return axis == 0 ? 1 : 0; }
    int up() const { return axis == 2 ? 1 : 2; }
    Vec2 of(const Vec3& p) const { return {p[across()], p[up()]}; }
};

// The brush's section on the cut: the convex polygon where the plane passes through its
// inside, counter-clockwise in the cut's axes, its corners computed from the brush's own
// planes. Empty when the plane misses the brush or only touches a face or an edge.
std::vector<Vec2> CutBrush(const Brush& brush, const AxisCut& cut);

} // namespace voidpin
