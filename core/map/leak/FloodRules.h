#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/space/SpaceTree.h"
#include "core/map/text/Game.h"
#include "core/map/text/MapReader.h"

#include <cstddef>
#include <vector>

namespace voidpin {

// A point a compiler's flood starts from, for one entity.
struct FloodStart {
    Vec3 point;
    std::size_t entity = 0; // its number in the map, worldspawn being 0
    // An info_player_start in solid is tried again 16 units round, as SDHLT and qbsp3 do.
    bool tryAround = false;
};

// How a game's compiler floods its map, as far as the verdict goes.
struct FloodRules {
    double margin = 8;           // the box round the world lies this far out of the brushes
    OnCut onCut = OnCut::Behind; // where an entity's point on a cut goes
    bool emptyMapLeaks = false;  // no entity in empty space counts as a leak
    SliverCuts slivers;          // whether a cut may slice a sliver off a node's space
};
FloodRules FloodRulesOf(Game game, Compiler compiler);

// The points the game's compiler floods from, in the map's order: every entity after the
// first (worldspawn), with the compiler's own rules on which ones, and where:
// - Quake (ericw-tools): the origin key, or an origin brush's centre; not at 0 0 0, not
//   "_nofill" or "_lightgrid_hint".
// - Half-Life (SDHLT): entities with an origin key, even "0 0 0", or an origin brush (its centre
//   in whole units); not func_group or func_detail, which join the world; 1 unit up.
// - Quake 2 (qbsp3): as Half-Life, but not at 0 0 0; by ericw-tools, as its Quake.
// - Quake 3 (q3map2): entities without brushes or patches, 0 0 0 when they have no origin;
//   1 unit up.
std::vector<FloodStart> FloodStarts(const std::vector<MapEntity>& entities, Game game,
                                    Compiler compiler);

} // namespace voidpin
