#pragma once

#include "core/map/text/FaceFormat.h"
#include "core/mend/SealShape.h"
#include "core/mend/WallFaces.h"

#include <string>
#include <vector>

namespace voidpin {

// How a seal's face looks, in the map's face form: its texture matrix (brushDef), its texture
// and what follows it (alignment, surface numbers).
struct FaceLook {
    std::string matrix;
    std::string texture;
    std::string tail;
};

// The face looking like the wall's face, in the given form: its texture and, where the wall
// writes them in that form and they suit the face, its alignment and surface numbers; else
// the texture aligned to the world.
FaceLook LookLike(const WallFace& wall, const Plane& face, FaceFormat format);

// The texture aligned to the world, with no surface numbers set.
FaceLook PlainLook(const std::string& texture, const Plane& face, FaceFormat format);

// For each face of the seal, the look of the wall face beside it most like it: the one facing
// the same way nearest its plane, else the one facing most nearly its way. `beside` are the
// faces of the walls round the seal; none gives `fallback` aligned to the world.
std::vector<FaceLook> LooksBeside(const SealShape& seal, const std::vector<WallFace>& beside,
                                  FaceFormat format, const std::string& fallback);

// The seal's entity: a func_group, which every game's compiler makes part of the world, holding
// the brushes, each line without its break.
std::vector<std::string> SealEntityLines(const std::vector<SealShape>& seals,
                                         const std::vector<std::vector<FaceLook>>& looks,
                                         FaceFormat format);

} // namespace voidpin
