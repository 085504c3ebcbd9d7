#pragma once

#include "core/map/text/Game.h"
#include "core/mark/CheckMap.h"

#include <optional>
#include <string>

namespace voidpin {

// Reads the trace and the map and gives the hole as whole map units, rounded to nearest; or,
// where the trace starts from an entity that stands outside (the one the check names nearest
// the trace, or the only thing the check names), that entity's place.
// What seals is the rule of the given game's compiler; unset, of the game the map and the
// trace tell. A Quake 3 map's shader scripts are read from `shaderFolder`, or when it is
// empty from the scripts folder beside the map's folder, if any. Throws LeakMarkError with
// the message of whichever step fails.
// `compiler` names whose rules decide, when the game has two.
LeakPlace LocateHole(const std::string& leakPath, const std::string& mapPath,
                     std::optional<Game> game = std::nullopt, const std::string& shaderFolder = {},
                     std::optional<Compiler> compiler = std::nullopt);

} // namespace voidpin
