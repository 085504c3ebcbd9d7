#pragma once

#include "core/map/Game.h"
#include "core/map/LeakCheck.h"

#include <optional>
#include <string>

namespace voidpin {

// A map's own leak check: whether it leaks as its game's compiler would find, where it must
// be closed, and the game whose rules were used.
struct MapCheck {
    LeakCheck check;
    Game game = Game::Quake;
};

// Reads the map and checks it by the given game's compiler's rules; unset, by those of the
// game the map tells. Throws LeakMarkError with the reader's message, or when the map's
// brushes cut space into too many pieces to check.
MapCheck CheckMap(const std::string& mapPath, std::optional<Game> game = std::nullopt,
                  std::optional<Game> traceCompilerGame = std::nullopt);

} // namespace voidpin
