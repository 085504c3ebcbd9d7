#include "core/map/Winding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace voidpin {

Winding BaseWinding(const Plane& plane, double extent) {
    // Of the axes, the one the normal leans on least is most nearly in the plane.
    int least = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (std::fabs(plane.normal[axis]) < std::fabs(plane.normal[least]))
            least = axis;
    Vec3 along;
    along[least] = 1;
    // Made square to the normal, then a third direction square to both.
    along = along - plane.normal * dot(along, plane.normal);
    along = along * (1.0 / length(along));
    const Vec3 across = cross(plane.normal, along);
    const Vec3 centre = plane.normal * plane.distance;
    const Vec3 a = along * extent;
    const Vec3 b = across * extent;
    // Counter-clockwise seen from the front of the plane.
    return {centre - a - b, centre + a - b, centre + a + b, centre - a + b};
}

void SplitWinding(const Winding& winding, const Plane& plane, double epsilon, Winding& front,
                  Winding& back) {
    front.clear();
    back.clear();
    const std::size_t n = winding.size();
    if (n == 0)
        return;
    thread_local std::vector<double> distances;
    thread_local std::vector<int> sides;
    distances.resize(n);
    sides.resize(n);
    int inFront = 0, behind = 0;
    for (std::size_t i = 0; i < n; ++i) {
        distances[i] = plane.signedDistance(winding[i]);
        sides[i] = distances[i] > epsilon ? 1 : distances[i] < -epsilon ? -1 : 0;
        inFront += sides[i] > 0;
        behind += sides[i] < 0;
    }
    if (inFront == 0 && behind == 0)
        return;
    if (behind == 0) {
        front = winding;
        return;
    }
    if (inFront == 0) {
        back = winding;
        return;
    }
    front.reserve(n + 2);
    back.reserve(n + 2);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& p = winding[i];
        if (sides[i] >= 0)
            front.push_back(p);
        if (sides[i] <= 0)
            back.push_back(p);
        const std::size_t j = (i + 1) % n;
        if (sides[i] == 0 || sides[j] == 0 || sides[i] == sides[j])
            continue;
        // The edge crosses the plane: both parts get the crossing.
        const double t = distances[i] / (distances[i] - distances[j]);
        Vec3 crossing = p + (winding[j] - p) * t;
        // On an axis the plane is square to, the crossing is exactly on it.
        for (int axis = 0; axis < 3; ++axis) {
            if (plane.normal[axis] == 1)
                crossing[axis] = plane.distance;
            else if (plane.normal[axis] == -1)
                crossing[axis] = -plane.distance;
        }
        front.push_back(crossing);
        back.push_back(crossing);
    }
}

int WindingSide(const Winding& winding, const Plane& plane, double epsilon) {
    bool inFront = false, behind = false;
    for (const Vec3& p : winding) {
        const double d = plane.signedDistance(p);
        inFront = inFront || d > epsilon;
        behind = behind || d < -epsilon;
        if (inFront && behind)
            return 0;
    }
    return inFront ? 1 : behind ? -1 : 2;
}

void ClipBehindInPlace(Winding& winding, const Plane& plane, double epsilon) {
    const int side = WindingSide(winding, plane, epsilon);
    if (side == -1 || side == 2)
        return;
    if (side == 1) {
        winding.clear();
        return;
    }
    Winding front, back;
    SplitWinding(winding, plane, epsilon, front, back);
    winding = std::move(back);
}

double WindingArea(const Winding& winding) {
    Vec3 sum;
    for (std::size_t i = 2; i < winding.size(); ++i)
        sum = sum + cross(winding[i - 1] - winding[0], winding[i] - winding[0]);
    return 0.5 * length(sum);
}

Vec3 WindingCentre(const Winding& winding) {
    Vec3 mean;
    if (winding.empty())
        return mean;
    for (const Vec3& p : winding)
        mean = mean + p;
    mean = mean * (1.0 / static_cast<double>(winding.size()));
    Vec3 weighted;
    double total = 0;
    for (std::size_t i = 2; i < winding.size(); ++i) {
        const double area =
            0.5 * length(cross(winding[i - 1] - winding[0], winding[i] - winding[0]));
        weighted = weighted + (winding[0] + winding[i - 1] + winding[i]) * (area / 3.0);
        total += area;
    }
    return total > 1e-9 ? weighted * (1.0 / total) : mean;
}

Box WindingBounds(const Winding& winding) {
    Box box;
    if (winding.empty())
        return box;
    box.min = box.max = winding[0];
    for (const Vec3& p : winding)
        for (int axis = 0; axis < 3; ++axis) {
            box.min[axis] = std::min(box.min[axis], p[axis]);
            box.max[axis] = std::max(box.max[axis], p[axis]);
        }
    return box;
}

bool WindingIsTiny(const Winding& winding) {
    constexpr double kShortestEdge = 0.2;
    int edges = 0;
    for (std::size_t i = 0; i < winding.size(); ++i) {
        const Vec3& next = winding[(i + 1) % winding.size()];
        if (length(next - winding[i]) > kShortestEdge && ++edges == 3)
            return false;
    }
    return true;
}

} // namespace voidpin
