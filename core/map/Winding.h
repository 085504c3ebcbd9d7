#pragma once

#include "core/map/MapGeometry.h"

#include <vector>

namespace voidpin {

// A convex polygon on a plane, its corners in order round it.
using Winding = std::vector<Vec3>;

// A square on the plane reaching `extent` from the plane's point nearest the origin, so
// large that clipping it by the planes round a region leaves the region's face.
Winding BaseWinding(const Plane& plane, double extent);

// Cuts the winding by the plane into the parts in front of it and behind it. Corners within
// `epsilon` of the plane count as on it and go to both parts; a winding with no corner
// beyond the plane on one side leaves that part empty. A winding lying wholly on the plane
// goes to neither part.
void SplitWinding(const Winding& winding, const Plane& plane, double epsilon, Winding& front,
                  Winding& back);

// Keeps the part behind the plane; a winding wholly behind it or lying on it is left whole,
// without a copy.
void ClipBehindInPlace(Winding& winding, const Plane& plane, double epsilon);

// Where the winding lies from the plane, corners within `epsilon` counting as on it: 1 when
// none is behind, -1 when none is in front, 0 when it crosses, 2 when all are on it.
int WindingSide(const Winding& winding, const Plane& plane, double epsilon);

double WindingArea(const Winding& winding);
// The centre of the polygon's area (the corners' mean for a polygon with no area).
Vec3 WindingCentre(const Winding& winding);
Box WindingBounds(const Winding& winding);

// A sliver: fewer than three edges longer than a fifth of a unit. The compilers pass no
// flood through a portal this small, so a gap thinner than that seals.
bool WindingIsTiny(const Winding& winding);

} // namespace voidpin
