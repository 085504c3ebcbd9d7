#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace voidpin {

// No engine's world reaches near this far from the origin (Quake's ends at 4096, the widest
// compilers' at 65536), nor does any editor: a coordinate beyond it is no place to mark or
// search, though a compiler reads it, and an entity standing there leaks.
inline constexpr double kFarthestCoordinate = 1e6;

// No wall of a map is thicker than this: an opening through one is no deeper.
inline constexpr double kThickestWall = 64;

// A point or a direction in map units; x, y and z are the first, second and third
// coordinate, z pointing up as in every Quake-family engine.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    double& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    friend Vec3 operator+(const Vec3& a, const Vec3& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend Vec3 operator-(const Vec3& a, const Vec3& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Whether the point lies within kFarthestCoordinate on every axis: a place in a map.
inline bool WithinReach(const Vec3& p) {
    return std::fabs(p.x) <= kFarthestCoordinate && std::fabs(p.y) <= kFarthestCoordinate &&
           std::fabs(p.z) <= kFarthestCoordinate;
}

inline double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3& a) {
    return std::sqrt(dot(a, a));
}

// The points p with dot(normal, p) == distance; the normal is of unit length and points out
// of the brush the plane bounds.
struct Plane {
    Vec3 normal;
    double distance = 0;
    double signedDistance(const Vec3& p) const { return dot(normal, p) - distance; }
};

struct Box {
    Vec3 min;
    Vec3 max;
};

// A box grown round points as they come: empty until the first.
struct BoxRound {
    Box box;
    bool any = false;
    void add(const Vec3& p) {
        if (!any) {
            box.min = box.max = p;
            any = true;
        }
        for (int axis = 0; axis < 3; ++axis) {
            box.min[axis] = std::min(box.min[axis], p[axis]);
            box.max[axis] = std::max(box.max[axis], p[axis]);
        }
    }
};

// A convex solid: the points behind every one of its planes.
struct Brush {
    std::vector<Plane> planes;
    Box bounds;
    int line = 0; // of its opening brace in the map, where it was read from one

    // Strictly inside: a point on a face is where solid meets empty space, and counts as empty.
    bool contains(const Vec3& p) const {
        for (const auto& plane : planes)
            if (plane.signedDistance(p) >= -kSurfaceTolerance)
                return false;
        return true;
    }

    // Map coordinates are written with a few decimals at most; closer than this to a face
    // is on it.
    static constexpr double kSurfaceTolerance = 1e-6;
};

} // namespace voidpin
