#pragma once

#include "core/map/MapGeometry.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace voidpin {

// A convex polygon on a plane, its corners in order round it. A large map's space is cut into
// a million polygons, nearly all of four corners: those four are held in place, with no
// allocation of their own, and only a polygon of more corners takes memory from the heap.
class Winding {
public:
    Winding() = default;
    Winding(std::initializer_list<Vec3> corners);
    Winding(const Winding& other);
    Winding(Winding&& other) noexcept;
    Winding& operator=(const Winding& other);
    Winding& operator=(Winding&& other) noexcept;
    ~Winding() { release(); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    void reserve(std::size_t corners);
    void push_back(const Vec3& corner) {
        if (m_size == m_capacity)
            reserve(2 * static_cast<std::size_t>(m_capacity));
        data()[m_size++] = corner;
    }

    Vec3* data() { return m_heap ? m_heap : reinterpret_cast<Vec3*>(m_inline); }
    const Vec3* data() const { return m_heap ? m_heap : reinterpret_cast<const Vec3*>(m_inline); }
    Vec3& operator[](std::size_t i) { return data()[i]; }
    const Vec3& operator[](std::size_t i) const { return data()[i]; }
    Vec3* begin() { return data(); }
    Vec3* end() { return data() + m_size; }
    const Vec3* begin() const { return data(); }
    const Vec3* end() const { return data() + m_size; }

    // The same polygon with its corners the other way round: facing the other way.
    Winding reversed() const;

private:
    static constexpr std::uint32_t kInPlace = 4;
    static_assert(std::is_trivially_copyable_v<Vec3>);
    void release();

    Vec3* m_heap = nullptr; // set when the corners outgrew the place kept for them
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = kInPlace;
    alignas(Vec3) unsigned char m_inline[kInPlace * sizeof(Vec3)];
};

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
// The same with another shortest edge: ericw-tools takes a hundredth of that where it asks
// whether a plane splits a brush at all.
bool WindingIsTiny(const Winding& winding, double shortestEdge);

} // namespace voidpin
