/*
 * Cuts the space round the brushes into cubes and finds how wide a ball can come in from the void
 * to each. The constructor's order matters: solid cubes are marked, clearance is measured from
 * them, the margin and the outer layer are set, and only then do the widest ways spread inwards.
 * sweep() marks what a ball of one radius covers, and sweepPastEveryEntity() searches the radii
 * with it, both through m_swept. boxCutsOffEveryEntity() floods a state of its own and leaves the
 * grid as it was. Cubes lie in flat arrays, x running fastest, then y, then z.
 */
#include "core/map/space/SpaceGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace voidpin {
namespace {

// Enough cubes to see rooms and the walls between them on a large map, few enough to fill
// and search in a fraction of a second.
constexpr double kMostCubes = 2e6;
constexpr double kSmallestCube = 8;
// Cubes of open void round the brushes.
constexpr int kMargin = 2;

} // namespace

SpaceGrid::SpaceGrid(const std::vector<Brush>& brushes, const std::vector<Vec3>& entityOrigins) {
    // Without brushes a single cube, far from anything solid, stands for all space, and no entity
    // is kept.
    if (brushes.empty()) {
        m_clearance.assign(1, kFar);
        m_wayOut.assign(1, kFar);
        return;
    }
    Box bounds = brushes.front().bounds;
    for (const auto& brush : brushes)
        for (int axis = 0; axis < 3; ++axis) {
            bounds.min[axis] = std::min(bounds.min[axis], brush.bounds.min[axis]);
            bounds.max[axis] = std::max(bounds.max[axis], brush.bounds.max[axis]);
        }
    // The brushes, the margin of void round them, and one layer of solid round everything,
    // so that no walk over neighbours leaves the grid.
    constexpr int kRound = kMargin + 1;
    double volume = 1;
    for (int axis = 0; axis < 3; ++axis)
        volume *= bounds.max[axis] - bounds.min[axis] + 2 * kRound * kSmallestCube;
    // The limit is a target, not a cap: counts are rounded up and the margin grows with the cube.
    // Brushes spanning 4096 x 4096 x 1024 get cubes of about 21 units, and 202 x 202 x 55 of them,
    // some 2.24 million.
    m_size = std::max(kSmallestCube, std::cbrt(volume / kMostCubes));
    std::size_t total = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // On each axis cube 0 is the solid layer, cubes 1 and 2 are margin, and the brushes begin
        // at cube 3.
        m_origin[axis] = bounds.min[axis] - kRound * m_size;
        m_count[axis] =
            static_cast<int>(std::ceil((bounds.max[axis] - bounds.min[axis]) / m_size)) +
            2 * kRound;
        total *= static_cast<std::size_t>(m_count[axis]);
    }
    m_clearance.assign(total, kFar);
    for (const auto& brush : brushes)
        rasterise(brush);
    measureClearance();
    // A copy, so that the margin can count as wide open for ways while m_clearance keeps the true
    // distance to the brushes.
    m_width = m_clearance;
    std::size_t cube = 0;
    for (int z = 0; z < m_count[2]; ++z)
        for (int y = 0; y < m_count[1]; ++y)
            for (int x = 0; x < m_count[0]; ++x, ++cube) {
                const int at[3] = {x, y, z};
                int depth = kFar;
                // Cubes between this one and the nearest side of the grid: of 10 along an axis,
                // numbers 1 and 8 both have depth 1.
                for (int axis = 0; axis < 3; ++axis)
                    depth = std::min({depth, at[axis], m_count[axis] - 1 - at[axis]});
                // The layer turns solid only after clearance is measured, or it would count as a
                // wall and narrow the margin. It must be solid before the ways out are measured,
                // whose walk has no bounds check.
                if (depth == 0)
                    m_clearance[cube] = m_width[cube] = 0;
                else if (depth <= kMargin)
                    m_width[cube] = kFar; // beyond the brushes a way is as wide as can be
            }
    measureWaysOut();

    for (const auto& origin : entityOrigins) {
        // holds() comes first, as indexOf() checks nothing. An entity with no way out, in sealed
        // space or in a solid cube, is left out of every later question.
        if (!holds(origin) || m_wayOut[indexOf(origin)] == 0)
            continue;
        m_entitiesOut.push_back(static_cast<std::uint32_t>(indexOf(origin)));
    }
}

bool SpaceGrid::holds(const Vec3& p) const {
    for (int axis = 0; axis < 3; ++axis) {
        const double cube = std::floor((p[axis] - m_origin[axis]) / m_size);
        // Compared as doubles and negated, so that a coordinate that is not a number counts as
        // outside.
        if (!(cube >= 0 && cube < m_count[axis]))
            return false;
    }
    return true;
}

// Only for a point that holds() accepts: a negative cube number would not survive the cast.
std::size_t SpaceGrid::indexOf(const Vec3& p) const {
    std::size_t cube[3];
    for (int axis = 0; axis < 3; ++axis)
        cube[axis] = static_cast<std::size_t>(std::floor((p[axis] - m_origin[axis]) / m_size));
    return (cube[2] * m_count[1] + cube[1]) * m_count[0] + cube[0];
}

// Undoes the flat index: with 10 cubes along x and y, cube 345 is x 5, y 4, z 3.
void SpaceGrid::cubeOf(std::size_t cube, int at[3]) const {
    at[0] = static_cast<int>(cube % m_count[0]);
    at[1] = static_cast<int>((cube / m_count[0]) % m_count[1]);
    at[2] = static_cast<int>(cube / (static_cast<std::size_t>(m_count[0]) * m_count[1]));
}

template <typename Visit> void SpaceGrid::forEachNeighbour(std::size_t cube, Visit&& visit) const {
    // Walks start inside the layer of solid round the grid: every neighbour exists.
    const std::size_t strideY = static_cast<std::size_t>(m_count[0]);
    const std::size_t strideZ = strideY * static_cast<std::size_t>(m_count[1]);
    visit(cube - 1);
    visit(cube + 1);
    visit(cube - strideY);
    visit(cube + strideY);
    visit(cube - strideZ);
    visit(cube + strideZ);
}

// The checked walk, for measureClearance(), which runs before the outer layer is solid and reaches
// the grid's edge.
template <typename Visit>
void SpaceGrid::forEachNeighbourWithin(std::size_t cube, Visit&& visit) const {
    int at[3];
    cubeOf(cube, at);
    std::size_t stride = 1;
    for (int axis = 0; axis < 3; ++axis) {
        if (at[axis] > 0)
            visit(cube - stride);
        if (at[axis] + 1 < m_count[axis])
            visit(cube + stride);
        stride *= static_cast<std::size_t>(m_count[axis]);
    }
}

// The shell just inside the solid layer. It belongs to the margin, so no brush fills it, and both
// floods start from it.
template <typename Visit> void SpaceGrid::forEachBorderCube(Visit&& visit) const {
    for (int z = 1; z < m_count[2] - 1; ++z)
        for (int y = 1; y < m_count[1] - 1; ++y)
            for (int x = 1; x < m_count[0] - 1; ++x)
                if (x == 1 || y == 1 || z == 1 || x == m_count[0] - 2 || y == m_count[1] - 2 ||
                    z == m_count[2] - 2)
                    visit((static_cast<std::size_t>(z) * m_count[1] + y) * m_count[0] + x);
}

void SpaceGrid::rasterise(const Brush& brush) {
    // The cubes the brush's bounds reach into by more than a hair; for a brush not bounded by
    // the axes alone, only those that none of its planes leaves wholly outside.
    constexpr double kHair = 1e-3;
    int low[3], high[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Drawn in by a hair, so that a brush ending on a cube's face does not fill the next cube.
        // With cubes of 8 from 0, a brush from 8 to 16 gives 1.0001 and 1.9999, so cube 1 alone;
        // an unshifted 16 would take in cube 2.
        const double from = (brush.bounds.min[axis] - m_origin[axis] + kHair) / m_size;
        const double to = (brush.bounds.max[axis] - m_origin[axis] - kHair) / m_size;
        low[axis] = std::max(0, static_cast<int>(std::floor(from)));
        high[axis] = std::min(m_count[axis] - 1, static_cast<int>(std::floor(to)));
        if (high[axis] < low[axis])
            return;
    }
    // When every face is square to an axis the bounds are the brush itself, and the test against
    // each plane can be left out.
    bool axesOnly = true;
    for (const auto& plane : brush.planes) {
        int axes = 0;
        for (int axis = 0; axis < 3; ++axis)
            axes += std::fabs(plane.normal[axis]) > 1e-9 ? 1 : 0;
        axesOnly = axesOnly && axes == 1;
    }
    const double half = m_size / 2;
    for (int z = low[2]; z <= high[2]; ++z)
        for (int y = low[1]; y <= high[1]; ++y)
            for (int x = low[0]; x <= high[0]; ++x) {
                const Vec3 centre{m_origin.x + (x + 0.5) * m_size, m_origin.y + (y + 0.5) * m_size,
                                  m_origin.z + (z + 0.5) * m_size};
                const bool overlaps =
                    axesOnly ||
                    std::all_of(brush.planes.begin(), brush.planes.end(), [&](const Plane& plane) {
                        // How far the cube reaches from its centre along the normal. For cubes of
                        // 8 and normal (0.6, 0.8, 0) it is 4 x 1.4 = 5.6: a centre 5 outside the
                        // face still overlaps, one 6 outside does not. Planes are tested one at a
                        // time, so a cube by a sharp edge may be filled though the brush just
                        // misses it.
                        const double reach =
                            half * (std::fabs(plane.normal.x) + std::fabs(plane.normal.y) +
                                    std::fabs(plane.normal.z));
                        return plane.signedDistance(centre) - reach < -kHair;
                    });
                if (overlaps)
                    m_clearance[(static_cast<std::size_t>(z) * m_count[1] + y) * m_count[0] + x] =
                        0;
            }
}

void SpaceGrid::measureClearance() {
    // Steps between face neighbours, from every solid cube at once.
    std::vector<std::uint32_t> front, next;
    for (std::size_t i = 0; i < m_clearance.size(); ++i)
        if (m_clearance[i] == 0)
            front.push_back(static_cast<std::uint32_t>(i));
    // The front holds the cubes at distance - 1, so the first value a cube gets is its least. Five
    // free cubes between two walls get 1, 2, 3, 2, 1. Cubes the loop does not reach keep kFar.
    for (int distance = 1; !front.empty() && distance < kFar; ++distance) {
        next.clear();
        for (const std::uint32_t cube : front)
            forEachNeighbourWithin(cube, [&](std::size_t neighbour) {
                if (m_clearance[neighbour] > distance) {
                    m_clearance[neighbour] = static_cast<std::uint8_t>(distance);
                    next.push_back(static_cast<std::uint32_t>(neighbour));
                }
            });
        front.swap(next);
    }
}

void SpaceGrid::measureWaysOut() {
    // Widest first from beyond the map: a cube is final when taken from the highest bucket
    // that still holds it.
    m_wayOut.assign(m_clearance.size(), 0);
    // One bucket per width. The outer vector never grows, so the reference to a bucket holds while
    // neighbours are pushed, even into that same bucket.
    std::vector<std::vector<std::uint32_t>> buckets(kFar + 1);
    forEachBorderCube([&](std::size_t cube) {
        m_wayOut[cube] = kFar;
        buckets[kFar].push_back(static_cast<std::uint32_t>(cube));
    });
    for (int level = kFar; level > 0; --level) {
        auto& bucket = buckets[level];
        while (!bucket.empty()) {
            const std::uint32_t cube = bucket.back();
            bucket.pop_back();
            // A cube raised after it was pushed also went into a higher bucket and has been dealt
            // with there; this is its older, narrower entry.
            if (m_wayOut[cube] != level)
                continue;
            forEachNeighbour(cube, [&](std::size_t neighbour) {
                // A way is as wide as its narrowest cube: from level 5 through a cube of width 3,
                // whatever lies beyond gets at most 3 by this way. The solid layer has width 0, so
                // it is never entered.
                const auto width = std::min(static_cast<std::uint8_t>(level), m_width[neighbour]);
                if (width > m_wayOut[neighbour]) {
                    m_wayOut[neighbour] = width;
                    buckets[width].push_back(static_cast<std::uint32_t>(neighbour));
                }
            });
        }
    }
}

// Marks each cube covered by a ball of this radius that can come in from the void, replacing the
// last sweep. First the cubes where its centre can stand, then radius steps outwards from them.
void SpaceGrid::sweep(int radius) {
    m_swept.assign(m_clearance.size(), 0);
    std::vector<std::uint32_t> front, next;
    for (std::size_t i = 0; i < m_wayOut.size(); ++i)
        if (m_wayOut[i] > radius && m_clearance[i] > radius) {
            m_swept[i] = 1;
            front.push_back(static_cast<std::uint32_t>(i));
        }
    for (int distance = 1; distance <= radius && !front.empty(); ++distance) {
        next.clear();
        for (const std::uint32_t cube : front)
            forEachNeighbour(cube, [&](std::size_t neighbour) {
                // Brushes lie further from a centre than the steps go; this test keeps the walk
                // out of the solid layer, past which neighbours do not exist.
                if (!m_swept[neighbour] && m_clearance[neighbour] > 0) {
                    m_swept[neighbour] = 1;
                    next.push_back(static_cast<std::uint32_t>(neighbour));
                }
            });
        front.swap(next);
    }
}

// Gives the least radius whose sweep touches no entity, and leaves m_swept holding that sweep.
int SpaceGrid::sweepPastEveryEntity() {
    // A ball that sweeps an entity, made one smaller, still does: the cube one step nearer
    // the entity is a centre for it. So the widest ball that reaches one is found by halves.
    const auto anEntitySwept = [&] {
        return std::any_of(m_entitiesOut.begin(), m_entitiesOut.end(),
                           [&](std::uint32_t cube) { return m_swept[cube] != 0; });
    };
    // Neither end is tried: at radius 0 every cube with a way out is swept, so every kept entity
    // is, and no clearance exceeds kFar. From reaching 4 and missing 8, a miss at 6 and a hit at 5
    // give 6. With no entity kept the answer comes down to 1.
    int reaching = 0, missing = kFar;
    while (missing - reaching > 1) {
        const int radius = (reaching + missing) / 2;
        sweep(radius);
        (anEntitySwept() ? reaching : missing) = radius;
    }
    // The last radius tried may have been one that reached an entity, so the sweep is made again
    // for the answer.
    sweep(missing);
    return missing;
}

// Floods from the void with the box taken as solid, and tells whether the flood misses every kept
// entity. With none kept there is nothing to cut off, and the answer is false.
bool SpaceGrid::boxCutsOffEveryEntity(const Box& box) const {
    if (m_entitiesOut.empty())
        return false;
    int low[3], high[3];
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = static_cast<int>(std::floor((box.min[axis] - m_origin[axis]) / m_size));
        high[axis] = static_cast<int>(std::floor((box.max[axis] - m_origin[axis]) / m_size));
    }
    // Closed means solid, in the box, or already flooded, so one test stops the flood at walls and
    // keeps it from taking a cube twice.
    enum : std::uint8_t { Open, Closed, Entity };
    std::vector<std::uint8_t> state(m_clearance.size(), Open);
    for (std::size_t i = 0; i < state.size(); ++i)
        if (m_clearance[i] == 0)
            state[i] = Closed;
    // Clamped to the grid: a box wholly outside it closes nothing.
    for (int z = std::max(low[2], 0); z <= std::min(high[2], m_count[2] - 1); ++z)
        for (int y = std::max(low[1], 0); y <= std::min(high[1], m_count[1] - 1); ++y)
            for (int x = std::max(low[0], 0); x <= std::min(high[0], m_count[0] - 1); ++x)
                state[(static_cast<std::size_t>(z) * m_count[1] + y) * m_count[0] + x] = Closed;
    // Marked after the box is closed, so that an entity inside the box counts as cut off.
    for (const std::uint32_t cube : m_entitiesOut)
        if (state[cube] == Open)
            state[cube] = Entity;
    std::vector<std::uint32_t> front;
    forEachBorderCube([&](std::size_t cube) {
        state[cube] = Closed;
        front.push_back(static_cast<std::uint32_t>(cube));
    });
    bool entityReached = false;
    while (!front.empty() && !entityReached) {
        const std::uint32_t cube = front.back();
        front.pop_back();
        forEachNeighbour(cube, [&](std::size_t neighbour) {
            if (state[neighbour] == Closed)
                return;
            entityReached = entityReached || state[neighbour] == Entity;
            state[neighbour] = Closed;
            front.push_back(static_cast<std::uint32_t>(neighbour));
        });
    }
    return !entityReached;
}

} // namespace voidpin
