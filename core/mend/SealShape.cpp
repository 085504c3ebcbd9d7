#include "core/mend/SealShape.h"

#include "core/map/space/Winding.h"

#include <algorithm>
#include <cmath>

namespace voidpin {
namespace {

// A coordinate this near a whole number is taken to lie on it: maps are drawn on a grid, and
// a seal's edges go where the opening's are.
constexpr double kOnWholeUnit = 0.01;
// Pieces of an opening whose planes' normals meet at a smaller angle than this (its cosine),
// and lie this near each other across, are one flat part of it.
constexpr double kSameFacing = 0.999;
constexpr double kSamePlane = 0.5;
// A depth where this share of the points round the opening's rim stand in brushes is still
// within the wall.
constexpr double kWalledShare = 0.75;
// How deep a seal goes on the void's side where no wall stands round the opening.
constexpr double kDepthWithoutWall = 8;
// Points round the rim along each edge of the outline.
constexpr int kRimPointsAlongEdge = 8;

double snapped(double x) {
    const double whole = std::round(x);
    return std::fabs(x - whole) <= kOnWholeUnit ? whole : x;
}

Vec3 snapped(const Vec3& p) {
    return {snapped(p.x), snapped(p.y), snapped(p.z)};
}

struct Flat {
    Vec3 normal; // toward the void
    double distance = 0;
    std::vector<Vec3> corners;
    double area = 0;
};

double polygonArea(const std::vector<Vec3>& corners) {
    Vec3 sum;
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        sum = sum + cross(corners[i] - corners[0], corners[i + 1] - corners[0]);
    return length(sum) / 2;
}

std::vector<Flat> flatsOf(const LeakHole& hole) {
    std::vector<Flat> flats;
    for (const OpeningPiece& piece : hole.opening) {
        if (piece.corners.size() < 3)
            continue;
        double distance = 0;
        for (const Vec3& corner : piece.corners)
            distance += dot(piece.towardVoid, corner);
        distance /= static_cast<double>(piece.corners.size());
        auto same = std::find_if(flats.begin(), flats.end(), [&](const Flat& flat) {
            return dot(flat.normal, piece.towardVoid) >= kSameFacing &&
                   std::fabs(flat.distance - distance) <= kSamePlane;
        });
        if (same == flats.end()) {
            flats.push_back(Flat{piece.towardVoid, distance, {}, 0});
            same = flats.end() - 1;
        }
        same->corners.insert(same->corners.end(), piece.corners.begin(), piece.corners.end());
        same->area += polygonArea(piece.corners);
    }
    std::stable_sort(flats.begin(), flats.end(),
                     [](const Flat& a, const Flat& b) { return a.area > b.area; });
    return flats;
}

// The walls that stand near the hole: all a point's solidity there depends on.
class NearWalls {
public:
    NearWalls(const std::vector<Brush>& walls, const Box& around) {
        for (const Brush& wall : walls) {
            bool meets = true;
            for (int axis = 0; axis < 3; ++axis)
                meets = meets && wall.bounds.min[axis] <= around.max[axis] &&
                        wall.bounds.max[axis] >= around.min[axis];
            if (meets)
                m_walls.push_back(&wall);
        }
    }
    bool solid(const Vec3& p) const {
        return std::any_of(m_walls.begin(), m_walls.end(),
                           [&](const Brush* wall) { return wall->contains(p); });
    }

    // Where the walls' faces square to the direction stand along it.
    std::vector<double> sidesAlong(const Vec3& direction) const {
        std::vector<double> sides;
        for (const Brush* wall : m_walls)
            for (const Plane& plane : wall->planes) {
                const double facing = dot(plane.normal, direction);
                if (std::fabs(facing) >= kSameFacing)
                    sides.push_back(facing > 0 ? plane.distance : -plane.distance);
            }
        return sides;
    }

private:
    std::vector<const Brush*> m_walls;
};

struct Point2 {
    double x = 0;
    double y = 0;
};

double turn(const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex outline round the points, anticlockwise, corners on a straight edge left out.
std::vector<Point2> outlineOf(std::vector<Point2> points) {
    std::sort(points.begin(), points.end(),
              [](const Point2& a, const Point2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (points.size() < 3)
        return points;
    std::vector<Point2> hull(2 * points.size());
    std::size_t k = 0;
    constexpr double kStraight = 1e-6;
    for (const Point2& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= kStraight)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= kStraight)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Two directions along the plane, square to each other and to the normal; along the other two
// axes when the plane is square to one.
void alongPlane(const Vec3& normal, Vec3& u, Vec3& v, int& axis) {
    axis = -1;
    for (int a = 0; a < 3; ++a)
        if (std::fabs(normal[a]) >= kSameFacing)
            axis = a;
    if (axis >= 0) {
        u = Vec3{};
        v = Vec3{};
        u[(axis + 1) % 3] = 1;
        v[(axis + 2) % 3] = 1;
        return;
    }
    const Vec3 up = std::fabs(normal.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    u = cross(up, normal);
    u = u * (1 / length(u));
    v = cross(normal, u);
}

// The face's polygon: the plane cut by every other plane of the brush.
Winding polygonOf(const Plane& plane, const std::vector<Plane>& planes, double extent) {
    Winding winding = BaseWinding(plane, extent);
    for (const Plane& other : planes)
        if (&other != &plane)
            ClipBehindInPlace(winding, other, 1e-6);
    return winding;
}

// The face's three corners spread round its polygon, in the order that makes it face out.
SealFace faceOf(const Plane& plane, const Winding& polygon) {
    SealFace face{plane, {}};
    if (polygon.size() < 3)
        return face;
    const std::size_t n = polygon.size();
    face.points = {snapped(polygon[0]), snapped(polygon[n / 3]), snapped(polygon[2 * n / 3])};
    if (dot(cross(face.points[0] - face.points[1], face.points[2] - face.points[1]), plane.normal) <
        0)
        std::swap(face.points[0], face.points[2]);
    return face;
}

SealShape shapeOf(std::vector<Plane> planes) {
    // Two edges of an outline along one line give one plane twice, which a compiler warns of.
    std::vector<Plane> distinct;
    for (const Plane& plane : planes)
        if (std::none_of(distinct.begin(), distinct.end(), [&](const Plane& kept) {
                return dot(kept.normal, plane.normal) > 1 - 1e-9 &&
                       std::fabs(kept.distance - plane.distance) < 1e-6;
            }))
            distinct.push_back(plane);
    planes = std::move(distinct);
    SealShape shape;
    BoxRound bounds;
    double extent = 1;
    for (const Plane& plane : planes)
        extent = std::max(extent, 2 * std::fabs(plane.distance) + 1024);
    for (const Plane& plane : planes) {
        const Winding polygon = polygonOf(plane, planes, extent);
        for (const Vec3& corner : polygon)
            bounds.add(snapped(corner));
        shape.faces.push_back(faceOf(plane, polygon));
    }
    shape.bounds = bounds.box;
    return shape;
}

Plane planeFacing(const Vec3& normal, const Vec3& through) {
    return Plane{normal, dot(normal, through)};
}

bool covers(const SealShape& shape, const std::vector<Vec3>& corners) {
    for (const Vec3& corner : corners)
        for (const SealFace& face : shape.faces)
            if (face.plane.signedDistance(corner) > 1)
                return false;
    return true;
}

} // namespace

Brush SealShape::brush() const {
    Brush brush;
    for (const SealFace& face : faces)
        brush.planes.push_back(face.plane);
    brush.bounds = bounds;
    return brush;
}

SealShape BoxShape(const Box& box) {
    std::vector<Plane> planes;
    for (int axis = 0; axis < 3; ++axis) {
        Plane high, low;
        high.normal[axis] = 1;
        high.distance = box.max[axis];
        low.normal[axis] = -1;
        low.distance = -box.min[axis];
        planes.push_back(high);
        planes.push_back(low);
    }
    return shapeOf(planes);
}

std::vector<SealShape> SealShapesOf(const LeakHole& hole, const std::vector<Brush>& walls,
                                    double deepest) {
    Box around = hole.box;
    for (int axis = 0; axis < 3; ++axis) {
        around.min[axis] -= kThickestWall + 2;
        around.max[axis] += kThickestWall + 2;
    }
    const NearWalls near(walls, around);

    // An opening that runs round the sides of a missing brush as well as across it is closed by
    // one box round it all, where that box is no thicker than a wall.
    BoxRound opening;
    for (const OpeningPiece& piece : hole.opening)
        for (const Vec3& corner : piece.corners)
            opening.add(snapped(corner));
    if (opening.any) {
        Box box = opening.box;
        double thinnest = kThickestWall + 1;
        for (int axis = 0; axis < 3; ++axis) {
            box.min[axis] = std::floor(box.min[axis]);
            box.max[axis] = std::ceil(box.max[axis]);
            thinnest = std::min(thinnest, box.max[axis] - box.min[axis]);
        }
        if (thinnest >= 1 && thinnest <= std::min(deepest, kThickestWall))
            return {BoxShape(box)};
    }

    std::vector<SealShape> shapes;
    for (const Flat& flat : flatsOf(hole)) {
        if (std::any_of(shapes.begin(), shapes.end(),
                        [&](const SealShape& shape) { return covers(shape, flat.corners); }))
            continue;
        Vec3 u, v;
        int axis = -1;
        alongPlane(flat.normal, u, v, axis);
        std::vector<Point2> flatPoints;
        for (const Vec3& corner : flat.corners)
            flatPoints.push_back({dot(corner, u), dot(corner, v)});
        std::vector<Point2> outline = outlineOf(flatPoints);
        if (outline.size() < 3)
            continue;
        double distance = flat.distance;
        if (axis >= 0) {
            // Square to an axis: the outline's box, its edges on whole units.
            Point2 low{snapped(outline[0].x), snapped(outline[0].y)}, high = low;
            for (const Point2& p : outline) {
                low.x = std::min(low.x, snapped(p.x));
                low.y = std::min(low.y, snapped(p.y));
                high.x = std::max(high.x, snapped(p.x));
                high.y = std::max(high.y, snapped(p.y));
            }
            low = {std::floor(low.x), std::floor(low.y)};
            high = {std::ceil(high.x), std::ceil(high.y)};
            outline = {low, {high.x, low.y}, high, {low.x, high.y}};
            distance = snapped(distance);
        }

        // How deep the wall round it goes on either side of the opening.
        Point2 middle;
        for (const Point2& p : outline) {
            middle.x += p.x / static_cast<double>(outline.size());
            middle.y += p.y / static_cast<double>(outline.size());
        }
        std::vector<Point2> rim;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Point2& a = outline[i];
            const Point2& b = outline[(i + 1) % outline.size()];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len = std::sqrt(dx * dx + dy * dy);
            if (len <= 0)
                continue;
            const Point2 out{dy / len * 0.5, -dx / len * 0.5};
            for (int k = 0; k < kRimPointsAlongEdge; ++k) {
                const double t = (k + 0.5) / kRimPointsAlongEdge;
                rim.push_back({a.x + dx * t + out.x, a.y + dy * t + out.y});
            }
        }
        const auto at = [&](const Point2& p, double depth) {
            return u * p.x + v * p.y + flat.normal * depth;
        };
        const auto walled = [&](double depth) {
            std::size_t solid = 0;
            for (const Point2& p : rim)
                solid += near.solid(at(p, depth)) ? 1 : 0;
            return static_cast<double>(solid) >= kWalledShare * static_cast<double>(rim.size()) &&
                   !near.solid(at(middle, depth));
        };
        // The seal stands on the void's side of where the parting runs, through the wall as far
        // as the wall round the opening goes and no further than the next face square to it;
        // only where the parting runs along the wall's outer face does it reach back to the
        // wall's inner face, and never into the room when that face is not near.
        const std::vector<double> sides = near.sidesAlong(flat.normal);
        const auto nearestSide = [&](double from, double way) {
            double nearest = kThickestWall + 1;
            for (const double side : sides) {
                const double apart = (side - from) * way;
                if (apart > kOnWholeUnit)
                    nearest = std::min(nearest, apart);
            }
            return nearest;
        };
        const auto depthToward = [&](double way) {
            const double limit = std::min({nearestSide(distance, way), kThickestWall, deepest});
            double depth = 0;
            while (depth + 1 <= limit && walled(distance + way * (depth + 0.5)))
                depth += 1;
            return depth >= std::floor(limit) ? limit : depth;
        };
        double voidDepth = depthToward(1), roomDepth = 0;
        if (voidDepth < 1) {
            voidDepth = 0;
            const double limit = nearestSide(distance, -1);
            if (limit <= std::min(kThickestWall, deepest) && depthToward(-1) >= limit)
                roomDepth = limit;
        }
        if (voidDepth + roomDepth == 0)
            while (voidDepth < std::min(kDepthWithoutWall, deepest) &&
                   !near.solid(at(middle, distance + voidDepth + 0.5)))
                voidDepth += 1;
        if (voidDepth + roomDepth == 0)
            voidDepth = 1;

        double front = distance + voidDepth, back = distance - roomDepth;
        std::vector<Plane> planes;
        if (axis >= 0) {
            const double sign = flat.normal[axis] > 0 ? 1 : -1;
            double lowAlong = std::min(sign * front, sign * back);
            double highAlong = std::max(sign * front, sign * back);
            lowAlong = std::floor(snapped(lowAlong));
            highAlong = std::ceil(snapped(highAlong));
            Box box;
            box.min[axis] = lowAlong;
            box.max[axis] = highAlong;
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            box.min[ua] = outline[0].x;
            box.max[ua] = outline[2].x;
            box.min[va] = outline[0].y;
            box.max[va] = outline[2].y;
            shapes.push_back(BoxShape(box));
            continue;
        }
        // A slanted outline's corners fall between whole units: the brush reaches a unit into
        // the walls round it, so that no compiler's rounding leaves a sliver open at its rim.
        constexpr double kIntoWalls = 1;
        planes.push_back(planeFacing(flat.normal, at(middle, front)));
        planes.push_back(planeFacing(flat.normal * -1.0, at(middle, back)));
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Vec3 a = snapped(at(outline[i], distance));
            const Vec3 b = snapped(at(outline[(i + 1) % outline.size()], distance));
            Vec3 out = cross(b - a, flat.normal);
            const double len = length(out);
            if (len <= 1e-9)
                continue;
            const Plane side = planeFacing(out * (1 / len), a);
            planes.push_back(Plane{side.normal, side.distance + kIntoWalls});
        }
        shapes.push_back(shapeOf(planes));
    }
    return shapes;
}

} // namespace voidpin
