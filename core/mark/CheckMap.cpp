#include "core/mark/CheckMap.h"

#include "core/error/LeakMarkError.h"
#include "core/map/FloodRules.h"
#include "core/map/MapReader.h"

namespace voidpin {

MapCheck CheckMap(const std::string& mapPath, std::optional<Game> game,
                  std::optional<Game> traceCompilerGame, const std::string& shaderFolder) {
    MapReadOptions options;
    options.game = game;
    options.traceCompilerGame = traceCompilerGame;
    options.shaderFolder = shaderFolder;
    const MapContents map = ReadMap(mapPath, options);
    MapCheck result;
    result.game = map.game;
    result.check =
        CheckLeaks(map.sealingBrushes, FloodStarts(map.entities, map.game), FloodRulesOf(map.game));
    return result;
}

} // namespace voidpin
