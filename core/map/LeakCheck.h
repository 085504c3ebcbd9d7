#pragma once

#include "core/map/FloodRules.h"
#include "core/map/MapGeometry.h"

#include <cstddef>
#include <vector>

namespace voidpin {

// A place where the map must be closed: part of the narrowest set of openings whose closing
// cuts every entity off from the void, taken nearest the void of all such sets.
struct LeakHole {
    Vec3 centre; // of the opening's area
    Box box;     // round the opening
    double area = 0;
    int entities = 0; // how many entities reach the void through it
};

struct LeakCheck {
    bool leaks = false;
    // Most entities first, then the widest.
    std::vector<LeakHole> holes;
    // The holes of wider partings nearer the void, each closing in more of the map: where a
    // parting at a door leaves rooms on the void's side, the one at their missing wall. Found
    // only when asked for.
    std::vector<LeakHole> widerHoles;
    // From the first leaking entity, through the portals of its shortest way, to the void.
    std::vector<Vec3> path;
    std::size_t leakingEntity = 0; // its number in the map
    std::size_t entitiesInEmptySpace = 0;
    // The map leaks by the compiler's rule that a map with no entity in empty space leaks;
    // it then has no hole and no path.
    bool noEntityInside = false;
};

// Cuts space by the sealing brushes into leaves, joins the empty ones by portals and floods
// from each entity's point as the compilers do: the map leaks when a flood reaches the
// outside. An entity in solid floods nothing. With `widerHoles`, also the holes of the wider
// partings (which take several more partings to find). Throws LeakMarkError when the brushes
// cut space into too many pieces to check.
LeakCheck CheckLeaks(const std::vector<Brush>& sealingBrushes,
                     const std::vector<FloodStart>& starts, const FloodRules& rules,
                     bool widerHoles = false);

} // namespace voidpin
