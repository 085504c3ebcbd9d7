#include "core/mark/LocateHole.h"

#include "core/map/FindHole.h"
#include "core/map/MapReader.h"
#include "core/map/TracePath.h"
#include "core/mark/CheckMap.h"

namespace voidpin {

LeakPoint LocateHole(const std::string& leakPath, const std::string& mapPath,
                     std::optional<Game> game, const std::string& shaderFolder) {
    const LeakTrace trace = ReadLeakTrace(leakPath);
    MapReadOptions options;
    options.game = game;
    options.shaderFolder = shaderFolder;
    options.traceCompilerGame = trace.compilerGame;
    return WholeUnits(FindHole(ReadMap(mapPath, options), trace.points, leakPath));
}

} // namespace voidpin
