#pragma once

#include "core/map/MapGeometry.h"

#include <array>
#include <cstddef>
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
};

// Reads a map source as editors write it: entities of quoted keys and values and brushes of
// faces in the standard Quake, Valve 220 or Quake 2 form, "//" comments, any line breaks.
// The file is read in pieces; only the sealing brushes and the point entities are kept.
// Throws LeakMarkError: "Cannot open file %s", "Cannot read file %s", and for text that is
// not a map "Cannot read map %s at line %d".
MapContents ReadMap(const std::string& mapPath);

// Whether the brushes of an entity of this class are part of the world's seal.
bool EntitySeals(std::string_view classname);

// Whether a brush with a face of this texture stays open to the point hull's flood (clip,
// hint, origin, trigger and liquid brushes), so that it seals nothing.
bool TextureLeavesBrushOpen(std::string_view texture);

// The brush bounded by the planes through these faces' points, each plane facing out where
// (p1 - p2) x (p3 - p2) points. Faces whose points lie on one line are left out. False when
// the planes enclose no solid.
bool BrushFromFaces(const std::vector<std::array<Vec3, 3>>& faces, Brush& brush);

} // namespace voidpin
