#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/text/Game.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voidpin {

// An entity without brushes that stands at a point, as the compilers flood from, within
// kFarthestCoordinate.
struct PointEntity {
    std::string classname;
    Vec3 origin;
};

// An entity as the compilers' floods look at it.
struct MapEntity {
    std::string classname;
    bool originKey = false;     // it has a non-empty "origin" key...
    std::optional<Vec3> origin; // ...which reads as a point, however far off
    int line = 0;               // the map line of that key, else of the entity's opening brace
    // The centre of the bounds of its origin brush (a brush textured "origin"), if it has one.
    std::optional<Vec3> originBrushCentre;
    bool brushes = false;
    bool patches = false;
    bool noFill = false; // "_nofill" or "_lightgrid_hint" set: not flooded from
};

// What finding a hole needs of a map: the brushes that keep the void out, and the entities
// that stand in the map.
struct MapContents {
    std::vector<Brush> sealingBrushes;
    // The brushes that do not seal, kept only when asked for (for a picture of the map).
    std::vector<Brush> otherBrushes;
    std::vector<PointEntity> pointEntities;
    std::vector<MapEntity> entities; // every entity, worldspawn first, in the file's order
    std::size_t entityCount = 0;
    std::size_t brushCount = 0; // every brush read, sealing or not
    // The map line of the first brush whose faces enclose no solid, which no compiler uses;
    // 0 for none.
    int firstUnusableBrushLine = 0;
    Game game = Game::Quake;                  // the game the map is for
    Compiler compiler = Compiler::EricwTools; // whose rules decided what seals
};

struct MapReadOptions {
    // The game whose sealing rules apply; unset, it is told from the map.
    std::optional<Game> game;
    // The compiler whose rules apply; unset, the game's own (DefaultCompilerOf). One that does
    // not compile the game's maps fails the read.
    std::optional<Compiler> compiler;
    // The game of the compiler that wrote the trace, when its form tells: the map's own
    // signs come first.
    std::optional<Game> traceCompilerGame;
    // Quake 3: the folder of the game's shader scripts, which then say what seals. Empty: the
    // "scripts" folder beside the map's folder when it holds scripts, else the stock names.
    std::string shaderFolder;
    // The map is read to watch it: other programs may write it meanwhile (InputFile::Use).
    bool othersMayWrite = false;
    // Keep the brushes that do not seal too, in MapContents::otherBrushes.
    bool keepOtherBrushes = false;
};

// Reads a map source as editors write it: entities of quoted keys and values and brushes of
// faces in the standard Quake, Valve 220, Quake 2/3 or brushDef form, Quake 3 patches (read
// over), "//" comments, any line breaks. The file is read in pieces; only the brushes that
// seal by the game's rules and the point entities are kept.
// Throws LeakMarkError: "Cannot open file %s", "Cannot read file %s", and for text that is
// not a map "Cannot read map %s at line %d"; for a Quake 3 map, those of ReadShaderScripts;
// with a shader folder given, "Shader scripts are for Quake 3 maps, and %s is read as a %s
// map" for another game's.
MapContents ReadMap(const std::string& mapPath, const MapReadOptions& options = {});

// The brush bounded by the planes through these faces' points, each plane facing out where
// (p1 - p2) x (p3 - p2) points. Faces whose points lie on one line are left out. False when
// the planes enclose no solid.
bool BrushFromFaces(const std::vector<std::array<Vec3, 3>>& faces, Brush& brush);

} // namespace voidpin
