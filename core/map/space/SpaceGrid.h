#pragma once

#include "core/map/MapGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace voidpin {

// The map's space cut into cubes, for questions about the whole map rather than about one
// point: how much room there is round each cube, how wide the widest way out of the map is
// from it, how wide a ball from beyond the map can still reach the entities, and whether a
// box stopped up would cut every entity off from the void.
//
// A cube any sealing brush reaches into is solid, so no wall, however thin, goes missing;
// an opening narrower than a cube closes. Beyond the brushes lies open void, as far as one
// likes.
class SpaceGrid {
public:
    SpaceGrid(const std::vector<Brush>& brushes, const std::vector<Vec3>& entityOrigins);

    double cubeSize() const { return m_size; }
    // In cubes, at most kFar: 0 in solid, 1 next to it.
    int clearance(const Vec3& p) const { return holds(p) ? m_clearance[indexOf(p)] : kFar; }
    static constexpr int kFar = 255;

    // The entities that stand in empty space from which there is a way out of the map.
    int entitiesWithAWayOut() const { return static_cast<int>(m_entitiesOut.size()); }
    // Marks the space that the narrowest ball from beyond the map that reaches no entity
    // sweeps, and gives its radius.
    int sweepPastEveryEntity();
    bool swept(const Vec3& p) const { return holds(p) ? m_swept[indexOf(p)] != 0 : true; }

    // Whether filling the box cuts every entity off from beyond the map.
    bool boxCutsOffEveryEntity(const Box& box) const;

private:
    bool holds(const Vec3& p) const;
    std::size_t indexOf(const Vec3& p) const;
    void cubeOf(std::size_t cube, int at[3]) const;
    template <typename Visit> void forEachNeighbour(std::size_t cube, Visit&& visit) const;
    template <typename Visit> void forEachNeighbourWithin(std::size_t cube, Visit&& visit) const;
    template <typename Visit> void forEachBorderCube(Visit&& visit) const;

    void rasterise(const Brush& brush);
    void measureClearance();
    void measureWaysOut();
    // Marks the space that a ball of the given radius sweeps, coming in from beyond the map.
    void sweep(int radius);

    Vec3 m_origin;
    double m_size = 1;
    int m_count[3] = {1, 1, 1};
    std::vector<std::uint8_t> m_clearance;
    // How wide a way through the cube may be: its clearance, or any width beyond the brushes.
    std::vector<std::uint8_t> m_width;
    std::vector<std::uint8_t> m_wayOut; // the widest way's narrowest clearance
    std::vector<std::uint8_t> m_swept;
    std::vector<std::uint32_t> m_entitiesOut;
};

} // namespace voidpin
