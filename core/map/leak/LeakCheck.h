#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/leak/FloodRules.h"

#include <cstddef>
#include <string>
#include <vector>

namespace voidpin {

// A flat piece of a hole's opening: a convex polygon, and which way across it the void lies.
struct OpeningPiece {
    std::vector<Vec3> corners;
    Vec3 towardVoid; // of unit length, square to the polygon
};

// A place where the map must be closed: part of the narrowest set of openings whose closing
// cuts every entity off from the void, taken nearest the void of all such sets.
struct LeakHole {
    Vec3 centre; // of the opening's area
    Box box;     // round the opening
    double area = 0;
    int entities = 0; // how many entities reach the void through it
    // The share of its opening that gives onto the void round the map, not onto space walled
    // nearly all round (a room, or a pocket between rooms).
    double ontoOpenVoid = 0;
    // The polygons of its opening, where the parting runs: what a brush must cover to close it.
    std::vector<OpeningPiece> opening;
};

// A leaking entity whose own place is in the void: beyond the map, or in a pocket of void
// walled off from its rooms. No wall is open; the entity is to be moved back.
struct OutsideEntity {
    Vec3 point;             // where its flood starts
    std::size_t entity = 0; // its number in the map
    // As the map names it: filled in by the map's check.
    std::string classname;
    int line = 0; // of its "origin" key, else of its opening brace
};

struct LeakCheck {
    bool leaks = false;
    // Most entities first, then the widest.
    std::vector<LeakHole> holes;
    // The holes of wider partings nearer the void, each closing in more of the map: where a
    // parting at a door leaves rooms on the void's side, the one at their missing wall. Found
    // only when asked for.
    std::vector<LeakHole> widerHoles;
    // In the map's order. Their openings are no hole: the holes are those of the other entities.
    std::vector<OutsideEntity> outside;
    // From the first entity outside, else the first leaking entity, through the portals of its
    // shortest way, to the void.
    std::vector<Vec3> path;
    std::size_t leakingEntity = 0; // its number in the map
    std::size_t entitiesInEmptySpace = 0;
    // No brush closes in any space: every leaking entity stands in the void. The map line of
    // a brush that could not be used, a flat one or one too thin to cut, is filled in by the
    // map's check; 0 for none.
    bool nothingCloses = false;
    int unusableBrushLine = 0;
    // The map leaks by the compiler's rule that a map with no entity in empty space leaks;
    // it then has no hole and no path.
    bool noEntityInside = false;
};

// Cuts space by the sealing brushes into leaves, joins the empty ones by portals and floods
// from each entity's point as the compilers do: the map leaks when a flood reaches the
// outside. An entity in solid floods nothing. A leaking entity stands outside when it lies
// beyond the box round the world, or when most of the walls round the space it stands in have
// closed-in space behind them rather than the void: it then stands before the map's walls,
// not behind them. With `widerHoles`, also the holes of the wider
// partings (which take several more partings to find). Throws LeakMarkError when the brushes
// cut space into too many pieces to check.
LeakCheck CheckLeaks(const std::vector<Brush>& sealingBrushes,
                     const std::vector<FloodStart>& starts, const FloodRules& rules,
                     bool widerHoles = false);

} // namespace voidpin
