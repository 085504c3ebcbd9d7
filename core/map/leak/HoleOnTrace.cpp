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
        return first->centre;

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
    return agreed ? agreed->centre : first->centre;
}

} // namespace voidpin
