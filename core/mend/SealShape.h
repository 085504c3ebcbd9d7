#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/leak/LeakCheck.h"

#include <array>
#include <vector>

namespace voidpin {

// A face of a seal brush: its plane, facing out of the brush, and three of its corners in the
// order a map gives them, (p1 - p2) x (p3 - p2) pointing out.
struct SealFace {
    Plane plane;
    std::array<Vec3, 3> points;
};

// A brush that closes a hole, or one flat part of it.
struct SealShape {
    std::vector<SealFace> faces;
    Box bounds;
    // As the check takes a brush.
    Brush brush() const;
};

// The brushes that close the hole: one for each flat part of its opening that the others do
// not already cover, over the part's outline (a box where the part is square to an axis, its
// edges rounded out to whole units) and as deep as the wall round the opening is thick, so
// that it stands in the wall and never reaches into the rooms on either side. Where no wall
// stands round it, a few units deep on the void's side. `walls` are the map's sealing brushes;
// no brush is deeper than `deepest`.
std::vector<SealShape> SealShapesOf(const LeakHole& hole, const std::vector<Brush>& walls,
                                    double deepest = kThickestWall);

// The box as a seal brush.
SealShape BoxShape(const Box& box);

} // namespace voidpin
