/*
 * Sorts brushes into a uniform grid and answers point, box and axis-ray questions from it. The
 * constructor fixes the bounds, the cell size and one flat list of brush ids per cell, which
 * queries only read. A query turns coordinates into clamped cells, walks their lists and raises
 * m_query, so that stamp() lets a brush through once however many cells it lies in. Since const
 * queries write those marks, two on one index must not overlap, nor may one start inside another's
 * visit.
 */
#include "core/map/space/BrushIndex.h"

#include <algorithm>
#include <cmath>

namespace voidpin {
namespace {

// About as many cells as brushes keeps each cell's list short without a cell per unit of a
// large, empty map; cells smaller than this gain nothing on maps built on a grid.
constexpr double kSmallestCell = 32;
constexpr std::size_t kMostCells = std::size_t(1) << 22;

} // namespace

BrushIndex::BrushIndex(std::vector<Brush> brushes) : m_brushes(std::move(brushes)) {
    if (m_brushes.empty()) {
        // One cell with an empty list: both its offsets are zero.
        m_cellStart.assign(2, 0);
        return;
    }
    m_bounds = m_brushes.front().bounds;
    for (const auto& brush : m_brushes)
        for (int axis = 0; axis < 3; ++axis) {
            m_bounds.min[axis] = std::min(m_bounds.min[axis], brush.bounds.min[axis]);
            m_bounds.max[axis] = std::max(m_bounds.max[axis], brush.bounds.max[axis]);
        }

    double volume = 1;
    for (int axis = 0; axis < 3; ++axis)
        volume *= std::max(m_bounds.max[axis] - m_bounds.min[axis], 1.0);
    const double wanted = static_cast<double>(std::min(m_brushes.size(), kMostCells));
    // 1024 brushes in 4096 x 4096 x 1024 units give 2^34 / 2^10 = 2^24 units a cell, so 256 a
    // side, and 17 x 17 x 5 cells with the extra one per axis that takes in the far bound.
    m_cellSize = std::max(kSmallestCell, std::cbrt(volume / wanted));
    for (;;) {
        std::size_t total = 1;
        for (int axis = 0; axis < 3; ++axis) {
            m_cells[axis] = static_cast<int>(std::floor((m_bounds.max[axis] - m_bounds.min[axis]) /
                                                        m_cellSize)) +
                            1;
            total *= static_cast<std::size_t>(m_cells[axis]);
        }
        if (total <= kMostCells)
            break;
        // The extra cell per axis can carry the total past the limit, so the cells grow until it
        // fits.
        m_cellSize *= 1.25;
    }

    // Two passes: count each cell's brushes, then fill one flat array.
    const std::size_t cellCount = std::size_t(m_cells[0]) * m_cells[1] * m_cells[2];
    // Counts go one slot up, so that the running sum leaves each cell's start in its own slot:
    // counts 2, 0, 3 become 0, 2, 2, 5, and cell 2 owns entries 2 to 4.
    m_cellStart.assign(cellCount + 1, 0);
    const auto forEachCell = [&](const Brush& brush, auto&& action) {
        int low[3], high[3];
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = cellCoordinate(brush.bounds.min[axis], axis);
            high[axis] = cellCoordinate(brush.bounds.max[axis], axis);
        }
        for (int cz = low[2]; cz <= high[2]; ++cz)
            for (int cy = low[1]; cy <= high[1]; ++cy)
                for (int cx = low[0]; cx <= high[0]; ++cx)
                    action(cellIndex(cx, cy, cz));
    };
    for (const auto& brush : m_brushes)
        forEachCell(brush, [&](std::size_t cell) { ++m_cellStart[cell + 1]; });
    for (std::size_t cell = 0; cell < cellCount; ++cell)
        m_cellStart[cell + 1] += m_cellStart[cell];
    m_cellBrushes.resize(m_cellStart[cellCount]);
    // Write positions are a copy: m_cellStart must keep the starts for the queries.
    std::vector<std::uint32_t> filled(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::uint32_t id = 0; id < m_brushes.size(); ++id)
        forEachCell(m_brushes[id], [&](std::size_t cell) { m_cellBrushes[filled[cell]++] = id; });
    m_visited.assign(m_brushes.size(), 0);
}

int BrushIndex::cellCoordinate(double value, int axis) const {
    const double cell = std::floor((value - m_bounds.min[axis]) / m_cellSize);
    if (!(cell > 0)) // below the grid, or not a number at all (a look at the void's far end)
        return 0;
    // Clamped while still a double, since a far value would not fit an int.
    return static_cast<int>(std::min(cell, static_cast<double>(m_cells[axis] - 1)));
}

bool BrushIndex::stamp(std::uint32_t brush) const {
    if (m_visited[brush] == m_query)
        return false;
    m_visited[brush] = m_query;
    return true;
}

bool BrushIndex::isSolid(const Vec3& p) const {
    bool solid = false;
    forEachBrushIn(Box{p, p}, [&](const Brush& brush) { solid = solid || brush.contains(p); });
    return solid;
}

// Clips the ray to each face in turn: faces it runs against push enter up, faces it leaves by pull
// exit down. From x = 0 along +x, a brush from 10 to 20 gives enter 10, exit 20. A start inside
// the brush gives 0.
double BrushIndex::entryDistance(const Brush& brush, const Vec3& p, int axis, double sign) {
    double enter = 0;
    double exit = kEscapes;
    for (const auto& plane : brush.planes) {
        const double along = plane.normal[axis] * sign;
        const double height = plane.signedDistance(p);
        if (std::fabs(along) < 1e-12) {
            if (height >= -Brush::kSurfaceTolerance)
                return kEscapes; // the ray runs outside this face, or along it
            continue;
        }
        const double t = -height / along;
        if (along > 0)
            exit = std::min(exit, t);
        else
            enter = std::max(enter, t);
        if (enter >= exit - Brush::kSurfaceTolerance)
            return kEscapes;
    }
    return enter;
}

double BrushIndex::distanceToSolid(const Vec3& p, AxisDirection direction) const {
    if (m_brushes.empty())
        return kEscapes;
    // Relies on the order of AxisDirection: MinusY is 3, so axis 1 and a negative sign.
    const int axis = static_cast<int>(direction) / 2;
    const double sign = static_cast<int>(direction) % 2 == 0 ? 1.0 : -1.0;
    for (int other = 0; other < 3; ++other)
        if (other != axis && (p[other] < m_bounds.min[other] || p[other] > m_bounds.max[other]))
            return kEscapes;
    if ((sign > 0 && p[axis] > m_bounds.max[axis]) || (sign < 0 && p[axis] < m_bounds.min[axis]))
        return kEscapes;

    int cell[3];
    for (int a = 0; a < 3; ++a)
        cell[a] = cellCoordinate(p[a], a);
    ++m_query;
    double best = kEscapes;
    for (;;) {
        const std::size_t index = cellIndex(cell[0], cell[1], cell[2]);
        for (std::uint32_t i = m_cellStart[index]; i < m_cellStart[index + 1]; ++i) {
            const std::uint32_t id = m_cellBrushes[i];
            if (!stamp(id))
                continue;
            const Brush& brush = m_brushes[id];
            const double ahead =
                sign > 0 ? brush.bounds.max[axis] - p[axis] : p[axis] - brush.bounds.min[axis];
            if (ahead <= 0)
                continue;
            best = std::min(best, entryDistance(brush, p, axis, sign));
        }
        // The next cell's brushes all begin beyond this cell's far side.
        const double farSide = m_bounds.min[axis] + (cell[axis] + (sign > 0 ? 1 : 0)) * m_cellSize;
        // A hit beyond this cell may not be the nearest yet. With cells of 256 from 0 and p at 300
        // going up, the far side is 212 away: a hit at 150 is final, one at 400 waits for the next
        // cell.
        if (best <= std::fabs(farSide - p[axis]))
            return best;
        cell[axis] += sign > 0 ? 1 : -1;
        if (cell[axis] < 0 || cell[axis] >= m_cells[axis])
            return best;
    }
}

} // namespace voidpin
