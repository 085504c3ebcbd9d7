#include "core/map/leak/HoleOnTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voidpin {
namespace {

// A hole this near the trace is one the trace passes through; a searched point this near a
// hole's box lies in it. Portal centres sit on faces and the search's looks a unit apart.
constexpr double kNear = 32;
// Where the search found the first parting's opening but deeper along the way through it,
// a hole holding its point stands instead only when at most this many times the opening's
// size: a wider one is a parting of the void's pockets beyond, not of rooms.
constexpr double kMostTimesTheFirst = 4;
// A hole more than this share of whose looks out reach the world's edge gives onto the void
// round the map.
constexpr double kMostlyOpen = 0.5;

// How far the point lies outside the box, leaving out the distance along `ignoredAxis`.
double distanceToBox(const Vec3& p, const Box& box, int ignoredAxis = -1) {
    double sum = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == ignoredAxis)
            continue;
        const double gap = std::max({box.min[axis] - p[axis], 0.0, p[axis] - box.max[axis]});
        sum += gap * gap;
    }
    return std::sqrt(sum);
}

double distanceToTrace(const std::vector<Vec3>& trace, const Box& box) {
    if (trace.size() == 1)
        return distanceToBox(trace.front(), box);
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
        // The segment's own bounds lie no farther from the box than the segment: a trace of
        // tens of thousands of points is measured where it comes near.
        Box reach;
        for (int axis = 0; axis < 3; ++axis) {
            reach.min[axis] = std::min(trace[i][axis], trace[i + 1][axis]);
            reach.max[axis] = std::max(trace[i][axis], trace[i + 1][axis]);
        }
        double gap = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const double apart =
                std::max({box.min[axis] - reach.max[axis], 0.0, reach.min[axis] - box.max[axis]});
            gap += apart * apart;
        }
        if (std::sqrt(gap) >= nearest)
            continue;
        nearest = std::min(nearest, DistanceToBox(trace[i], trace[i + 1], box));
    }
    return nearest;
}

double boxSize(const Box& box) {
    return (box.max.x - box.min.x) + (box.max.y - box.min.y) + (box.max.z - box.min.z);
}

// How far the point lies off the hole's opening along the opening itself, whatever its
// distance across it: the box's thinnest axis is the one the opening faces along.
double distanceAlongOpening(const Vec3& p, const Box& box) {
    int across = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (box.max[axis] - box.min[axis] < box.max[across] - box.min[across])
            across = axis;
    return distanceToBox(p, box, across);
}

double thinnest(const Box& box) {
    return std::min({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
}

// Whether the hole lies on the trace's way and holds the searched point.
bool holdsOnTheWay(const LeakHole& hole, const std::vector<Vec3>& trace, const Vec3& searched) {
    return distanceToBox(searched, hole.box) <= kNear && distanceToTrace(trace, hole.box) <= kNear;
}

// The traces' numbers carry three decimals (qbsp's) or six ("%f"): a point written on an
// opening's plane or edge may lie this far off it.
constexpr double kWrittenPrecision = 1e-3;

// Whether the segment a..b meets the convex polygon, its edges and corners included.
bool meetsPolygon(const Vec3& a, const Vec3& b, const std::vector<Vec3>& corners) {
    if (corners.size() < 3)
        return false;
    // Newell's normal: the polygon's own facing, whatever way its corners run.
    Vec3 normal{0, 0, 0};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec3& p = corners[i];
        const Vec3& q = corners[(i + 1) % corners.size()];
        normal = normal + cross(p, q);
    }
    const double area = length(normal);
    if (!(area > 0))
        return false;
    normal = normal * (1 / area);
    const double da = dot(normal, a - corners[0]);
    const double db = dot(normal, b - corners[0]);
    if ((da > kWrittenPrecision && db > kWrittenPrecision) ||
        (da < -kWrittenPrecision && db < -kWrittenPrecision))
        return false;
    const auto inside = [&](const Vec3& p) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Vec3& from = corners[i];
            const Vec3 edge = corners[(i + 1) % corners.size()] - from;
            const double edgeLength = length(edge);
            if (edgeLength > 0 &&
                dot(cross(edge, p - from), normal) / edgeLength < -kWrittenPrecision)
                return false;
        }
        return true;
    };
    // Along the plane: where either end lies on the polygon.
    if (std::abs(da - db) <= kWrittenPrecision)
        return inside(a) || inside(b);
    const double t = std::clamp(da / (da - db), 0.0, 1.0);
    return inside(a + (b - a) * t);
}

// Whether the trace passes through the hole's opening.
bool passesThrough(const std::vector<Vec3>& trace, const LeakHole& hole) {
    for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
        const Vec3& a = trace[i];
        const Vec3& b = trace[i + 1];
        bool apart = false;
        for (int axis = 0; axis < 3 && !apart; ++axis)
            apart = std::min(a[axis], b[axis]) > hole.box.max[axis] + kWrittenPrecision ||
                    std::max(a[axis], b[axis]) < hole.box.min[axis] - kWrittenPrecision;
        if (apart)
            continue;
        for (const OpeningPiece& piece : hole.opening)
            if (meetsPolygon(a, b, piece.corners))
                return true;
    }
    return false;
}

// The trace is the compiler's own way out: where it passes through one of the check's holes
// and not through the one chosen, the hole it passes through is the answer (the first in the
// check's order where it passes through several). The check's first hole is then the answer
// whenever the trace passes through it and through no hole the search chose.
Vec3 throughWhereTheTracePasses(const LeakCheck& check, const std::vector<Vec3>& trace,
                                const LeakHole& chosen) {
    if (passesThrough(trace, chosen))
        return chosen.centre;
    for (const LeakHole& hole : check.holes)
        if (passesThrough(trace, hole))
            return hole.centre;
    return chosen.centre;
}

} // namespace

// The distance to a box is convex along the segment: a search by thirds finds its least.
double DistanceToBox(const Vec3& a, const Vec3& b, const Box& box) {
    double low = 0, high = 1;
    for (int step = 0; step < 60; ++step) {
        const double left = low + (high - low) / 3, right = high - (high - low) / 3;
        if (distanceToBox(a + (b - a) * left, box) <= distanceToBox(a + (b - a) * right, box))
            high = right;
        else
            low = left;
    }
    return distanceToBox(a + (b - a) * ((low + high) / 2), box);
}

bool FirstHolesHold(const LeakCheck& check, const std::vector<Vec3>& trace, const Vec3& searched) {
    return std::any_of(check.holes.begin(), check.holes.end(),
                       [&](const LeakHole& hole) { return holdsOnTheWay(hole, trace, searched); });
}

std::optional<Vec3> HoleOnTrace(const LeakCheck& check, const std::vector<Vec3>& trace,
                                const std::optional<Vec3>& searched) {
    if (check.holes.empty() || trace.empty())
        return searched;
    const LeakHole* first = &check.holes.front();
    double firstDistance = distanceToTrace(trace, first->box);
    for (const LeakHole& hole : check.holes) {
        const double distance = distanceToTrace(trace, hole.box);
        if (distance < firstDistance) {
            first = &hole;
            firstDistance = distance;
        }
    }
    if (!searched)
        return throughWhereTheTracePasses(check, trace, *first);

    // The search may place the void's edge anywhere along the trace's way through an opening:
    // a point across the first hole's opening is that hole, unless one not much larger holds it.
    const bool acrossTheFirst = distanceAlongOpening(*searched, first->box) <= kNear;
    const double largest = kMostTimesTheFirst * std::max(boxSize(first->box), 1.0);
    const LeakHole* agreed = nullptr;
    const bool firstOntoOpenVoid = first->ontoOpenVoid > kMostlyOpen;
    for (const auto* holes : {&check.holes, &check.widerHoles})
        for (const LeakHole& hole : *holes)
            if (holdsOnTheWay(hole, trace, *searched) &&
                (holes == &check.holes || (!firstOntoOpenVoid && hole.ontoOpenVoid > kMostlyOpen &&
                                           thinnest(hole.box) <= kThickestWall)) &&
                (!acrossTheFirst || boxSize(hole.box) <= largest) &&
                (!agreed || boxSize(hole.box) < boxSize(agreed->box)))
                agreed = &hole;
    return throughWhereTheTracePasses(check, trace, agreed ? *agreed : *first);
}

} // namespace voidpin
