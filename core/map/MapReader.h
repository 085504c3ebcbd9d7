#pragma once

#include "core/map/Game.h"
#include "core/map/MapGeometry.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voidpin {

// An entity without brushes that stands at a point, as the compilers flood from.
struct PointEntity {
    std::string classname;
    Vec3 origin;
};

// What finding a hole needs of a map: the brushes that keep the void out, and the entities
// that stand in the map.
struct MapContents {
    std::vector<Brush> sealingBrushes;
    std::vector<PointEntity> pointEntities;
    std::size_t entityCount = 0;
    std::size_t brushCount = 0; // every brush read, sealing or not
    Game game = Game::Quake;    // whose compiler's rules decided what seals
};

struct MapReadOptions {
    // The game whose sealing rules apply; unset, it is told from the map.
    std::optional<Game> game;
    // The game of the compiler that wrote the trace, when its form tells: the map's own
    // signs come first.
    std::optional<Game> traceCompilerGame;
};

// Reads a map source as editors write it: entities of quoted keys and values and brushes of
// faces in the standard Quake, Valve 220, Quake 2/3 or brushDef form, Quake 3 patches (read
// over), "//" comments, any line breaks. The file is read in pieces; only the brushes that
// seal by the game's rules and the point entities are kept.
// Throws LeakMarkError: "Cannot open file %s", "Cannot read file %s", and for text that is
// not a map "Cannot read map %s at line %d".
MapContents ReadMap(const std::string& mapPath, const MapReadOptions& options = {});

// The brush bounded by the planes through these faces' points, each plane facing out where
// (p1 - p2) x (p3 - p2) points. Faces whose points lie on one line are left out. False when
// the planes enclose no solid.
bool BrushFromFaces(const std::vector<std::array<Vec3, 3>>& faces, Brush& brush);

} // namespace voidpin
