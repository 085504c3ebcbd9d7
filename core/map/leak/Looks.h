#pragma once

#include "core/map/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Looks round a point along rays spread evenly over the sphere, to the box round the world.
namespace voidpin::leak {

// This many directions in a Fibonacci lattice: none along an axis, where a ray could run
// along a wall's face.
inline const std::vector<Vec3>& LookDirections() {
    constexpr int kLooks = 64;
    static const std::vector<Vec3> directions = [] {
        std::vector<Vec3> all;
        const double golden = 3.14159265358979323846 * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < kLooks; ++i) {
            const double z = 1.0 - (2.0 * i + 1.0) / kLooks;
            const double r = std::sqrt(1.0 - z * z);
            all.push_back(Vec3{r * std::cos(golden * i), r * std::sin(golden * i), z});
        }
        return all;
    }();
    return directions;
}

// Where the ray from a point inside the box leaves it.
inline Vec3 ExitOfBox(const Vec3& from, const Vec3& direction, const Box& box) {
    double t = 1e300;
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[axis] > 0)
            t = std::min(t, (box.max[axis] - from[axis]) / direction[axis]);
        else if (direction[axis] < 0)
            t = std::min(t, (box.min[axis] - from[axis]) / direction[axis]);
    }
    return from + direction * std::max(0.0, t);
}

} // namespace voidpin::leak
