#pragma once

#include "core/map/text/Game.h"
#include "core/mark/CheckMap.h"
#include "core/mark/PointFile.h"

#include <optional>
#include <string>
#include <vector>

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

// What a leak file beside the map answers: the place LocateHole finds along a compiler's trace,
// or, where the leak file is Voidpin's own point file, the map's own check, every place of
// which is to be marked as with the map alone. Such a file is the check's path written out
// and says no more than the check: it is told exactly, as a file that holds, byte for byte,
// what Voidpin writes for the map's check now (HoldsPointFileOf), or one of `written`, the
// files a watch of the map wrote, while it still holds what was written. A compiler's trace
// that happens to hold the same bytes gives the same answer.
struct LeakFileAnswer {
    LeakPlace place;                   // the trace's, when ownCheck is unset
    std::optional<LeakCheck> ownCheck; // the map's own check, when the file is Voidpin's
};
LeakFileAnswer AnswerLeakFile(const std::string& leakPath, const std::string& mapPath,
                              std::optional<Game> game = std::nullopt,
                              const std::string& shaderFolder = {},
                              std::optional<Compiler> compiler = std::nullopt,
                              const std::vector<WrittenPointFile>& written = {});

} // namespace voidpin
