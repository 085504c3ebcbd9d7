#pragma once

#include "core/map/MapGeometry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace voidpin {

// The planes of a map, each kept once: faces of different brushes on one plane share its
// number, so that a cut along it is made once and meets them all. Planes come in pairs, the
// same plane facing both ways: number n ^ 1 is number n turned round, and the even one of
// each pair faces the positive way of the axis its normal leans on most.
class PlaneSet {
public:
    // The number of the plane, added when new. A normal within a hundred-thousandth of an
    // axis is taken as the axis, a distance within a hundredth of a whole unit as the whole
    // unit, and planes that close as one: the compilers' tolerance, which the map's writers
    // count on where faces of rotated brushes are meant to meet.
    int find(const Plane& plane);

    const Plane& operator[](int number) const { return m_planes[static_cast<std::size_t>(number)]; }
    // 0, 1 or 2 for a plane square to that axis, 3 otherwise.
    int axisOf(int number) const { return m_axis[static_cast<std::size_t>(number) >> 1]; }
    std::size_t size() const { return m_planes.size(); }

    static constexpr double kNormalTolerance = 1e-5;
    static constexpr double kDistanceTolerance = 0.01;

private:
    std::vector<Plane> m_planes;
    std::vector<std::uint8_t> m_axis;
    // Even plane numbers by the whole part of their distance.
    std::unordered_multimap<std::int64_t, int> m_byDistance;
};

} // namespace voidpin
