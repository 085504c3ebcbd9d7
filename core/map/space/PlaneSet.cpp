/*
 * Gives planes numbers, so that faces on one plane share a pair of them whichever way they face.
 * find() snaps the plane, turns it to the positive way, looks it up by the whole part of its
 * distance and appends both facings when it is new. Numbers stay good as the set grows, but a
 * reference from operator[] may not outlast the next find().
 */
#include "core/map/space/PlaneSet.h"

#include <cmath>

namespace voidpin {
namespace {

Plane snapped(Plane plane) {
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(std::fabs(plane.normal[axis]) - 1) < PlaneSet::kNormalTolerance) {
            const double sign = plane.normal[axis] > 0 ? 1.0 : -1.0;
            // Clearing the other two parts makes the normal exact, which the test for 1 in find()
            // needs.
            plane.normal = Vec3{};
            plane.normal[axis] = sign;
            break;
        }
    const double whole = std::round(plane.distance);
    if (std::fabs(plane.distance - whole) < PlaneSet::kDistanceTolerance)
        plane.distance = whole;
    return plane;
}

// Whether the plane faces the positive way of the axis its normal leans on most.
bool facesPositive(const Plane& plane) {
    int most = 0;
    // A tie keeps the lower axis, so both facings of a plane are judged by the same one.
    for (int axis = 1; axis < 3; ++axis)
        if (std::fabs(plane.normal[axis]) > std::fabs(plane.normal[most]))
            most = axis;
    return plane.normal[most] > 0;
}

bool same(const Plane& a, const Plane& b) {
    return std::fabs(a.normal.x - b.normal.x) < PlaneSet::kNormalTolerance &&
           std::fabs(a.normal.y - b.normal.y) < PlaneSet::kNormalTolerance &&
           std::fabs(a.normal.z - b.normal.z) < PlaneSet::kNormalTolerance &&
           std::fabs(a.distance - b.distance) < PlaneSet::kDistanceTolerance;
}

} // namespace

int PlaneSet::find(const Plane& given) {
    Plane plane = snapped(given);
    const bool turned = !facesPositive(plane);
    if (turned)
        plane = Plane{plane.normal * -1.0, -plane.distance};
    const auto key = static_cast<std::int64_t>(std::floor(plane.distance));
    for (std::int64_t k = key - 1; k <= key + 1; ++k) {
        const auto [first, last] = m_byDistance.equal_range(k);
        for (auto it = first; it != last; ++it)
            if (same(m_planes[static_cast<std::size_t>(it->second)], plane))
                return it->second ^ (turned ? 1 : 0);
    }
    // Planes are added in twos, so this is even: a turned plane matching number 6 gets 7.
    const int number = static_cast<int>(m_planes.size());
    int axis = 3;
    for (int a = 0; a < 3; ++a)
        if (plane.normal[a] == 1)
            axis = a;
    m_planes.push_back(plane);
    m_planes.push_back(Plane{plane.normal * -1.0, -plane.distance});
    m_axis.push_back(static_cast<std::uint8_t>(axis));
    m_byDistance.emplace(key, number);
    return number ^ (turned ? 1 : 0);
}

} // namespace voidpin
