#pragma once

#include "core/map/MapGeometry.h"

#include <cstdint>
#include <vector>

namespace voidpin {

// The six directions along the axes: +x, -x, +y, -y, +z, -z.
enum class AxisDirection { PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ };

// The sealing brushes sorted into a grid of cells, so that a question about a point or a
// ray along an axis looks only at the brushes near it.
class BrushIndex {
public:
    explicit BrushIndex(std::vector<Brush> brushes);

    bool empty() const { return m_brushes.empty(); }
    const Box& bounds() const { return m_bounds; }
    const std::vector<Brush>& brushes() const { return m_brushes; }

    bool isSolid(const Vec3& p) const;

    // How far a ray from p runs before it enters a brush; kEscapes when it meets none.
    double distanceToSolid(const Vec3& p, AxisDirection direction) const;
    static constexpr double kEscapes = 1e30;

    // Calls visit(brush) once for each brush whose bounds overlap the box.
    template <typename Visit> void forEachBrushIn(const Box& box, Visit&& visit) const;

private:
    int cellCoordinate(double value, int axis) const;
    std::size_t cellIndex(int cx, int cy, int cz) const {
        return (static_cast<std::size_t>(cz) * m_cells[1] + cy) * m_cells[0] + cx;
    }
    // Where along the ray the brush begins, or kEscapes when the ray misses it.
    static double entryDistance(const Brush& brush, const Vec3& p, int axis, double sign);
    bool stamp(std::uint32_t brush) const;

    std::vector<Brush> m_brushes;
    Box m_bounds;
    double m_cellSize = 1;
    int m_cells[3] = {1, 1, 1};
    std::vector<std::uint32_t>
        m_cellStart; // brushes of cell i: m_cellBrushes[start[i]..start[i+1])
    std::vector<std::uint32_t> m_cellBrushes;
    // Marks brushes already looked at in one query, so a brush in many cells is tested once.
    mutable std::vector<std::uint32_t> m_visited;
    mutable std::uint32_t m_query = 0;
};

template <typename Visit> void BrushIndex::forEachBrushIn(const Box& box, Visit&& visit) const {
    if (m_brushes.empty())
        return;
    int low[3], high[3];
    for (int axis = 0; axis < 3; ++axis) {
        if (box.max[axis] < m_bounds.min[axis] || box.min[axis] > m_bounds.max[axis])
            return;
        low[axis] = cellCoordinate(box.min[axis], axis);
        high[axis] = cellCoordinate(box.max[axis], axis);
    }
    ++m_query;
    for (int cz = low[2]; cz <= high[2]; ++cz)
        for (int cy = low[1]; cy <= high[1]; ++cy)
            for (int cx = low[0]; cx <= high[0]; ++cx) {
                const std::size_t cell = cellIndex(cx, cy, cz);
                for (std::uint32_t i = m_cellStart[cell]; i < m_cellStart[cell + 1]; ++i) {
                    const std::uint32_t id = m_cellBrushes[i];
                    if (!stamp(id))
                        continue;
                    const Box& b = m_brushes[id].bounds;
                    bool overlaps = true;
                    for (int axis = 0; axis < 3; ++axis)
                        overlaps = overlaps && b.min[axis] <= box.max[axis] &&
                                   b.max[axis] >= box.min[axis];
                    if (overlaps)
                        visit(m_brushes[id]);
                }
            }
}

} // namespace voidpin
