#pragma once

#include "core/map/Game.h"
#include "core/map/LeakCheck.h"
#include "core/map/MapReader.h"
#include "core/mark/LeakPoint.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace voidpin {

// A map's own leak check: whether it leaks as its game's compiler would find, where it must
// be closed, and the game whose rules were used.
struct MapCheck {
    LeakCheck check;
    Game game = Game::Quake;
};

// More brushes than any map an editor makes; checking them would take more memory than a
// designer's machine should give.
inline constexpr std::size_t kMostCheckedBrushes = 250'000;

// Reads the map and checks it by the given game's compiler's rules; unset, by those of the
// game the map tells. A Quake 3 map's shader scripts are read from `shaderFolder`, or when it
// is empty from the scripts folder beside the map's folder, if any. Throws LeakMarkError with
// the reader's message, or "Cannot check map %s: ..." when it has more than
// kMostCheckedBrushes that seal or they cut space into too many pieces.
MapCheck CheckMap(const std::string& mapPath, std::optional<Game> game = std::nullopt,
                  std::optional<Game> traceCompilerGame = std::nullopt,
                  const std::string& shaderFolder = {});

// The check of a map already read, by its game's rules; with `widerHoles`, the wider
// partings' holes too. Throws LeakMarkError with the bare reason when it has more than
// kMostCheckedBrushes that seal or they cut space into too many pieces.
LeakCheck CheckMapContents(const MapContents& map, bool widerHoles = false);

// A point in whole map units, each coordinate rounded to nearest, as a marker is placed.
LeakPoint WholeUnits(const Vec3& point);

// The centres of the check's holes in whole map units, in the check's order.
std::vector<LeakPoint> HoleCentres(const LeakCheck& check);

} // namespace voidpin
