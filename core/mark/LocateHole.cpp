#include "core/mark/LocateHole.h"

#include "core/error/LeakMarkError.h"
#include "core/map/FindHole.h"
#include "core/map/FloodRules.h"
#include "core/map/HoleOnTrace.h"
#include "core/map/LeakCheck.h"
#include "core/map/MapReader.h"
#include "core/map/TracePath.h"
#include "core/mark/CheckMap.h"

#include <exception>
#include <future>

namespace voidpin {

LeakPoint LocateHole(const std::string& leakPath, const std::string& mapPath,
                     std::optional<Game> game, const std::string& shaderFolder) {
    const LeakTrace trace = ReadLeakTrace(leakPath);
    MapReadOptions options;
    options.game = game;
    options.shaderFolder = shaderFolder;
    options.traceCompilerGame = trace.compilerGame;
    const MapContents map = ReadMap(mapPath, options);

    // The search along the trace and the map's own check take about as long: side by side.
    std::future<Vec3> search = std::async(std::launch::async, [&map, &trace, &leakPath] {
        return FindHole(map, trace.points, leakPath);
    });
    LeakCheck check;
    // With nothing sealing there is no wall to find a hole in; too many brushes to cut space
    // by: the search alone answers.
    if (!map.sealingBrushes.empty() && map.sealingBrushes.size() <= kMostCheckedBrushes) {
        try {
            check = CheckLeaks(map.sealingBrushes, FloodStarts(map.entities, map.game),
                               FloodRulesOf(map.game), true);
        } catch (const LeakMarkError&) {
            // They cut space too finely: the search alone answers.
        }
    }
    std::optional<Vec3> searched;
    std::exception_ptr searchFailure;
    try {
        searched = search.get();
    } catch (const LeakMarkError&) {
        searchFailure = std::current_exception();
    }
    const std::optional<Vec3> hole = HoleOnTrace(check, trace.points, searched);
    if (!hole)
        std::rethrow_exception(searchFailure);
    return WholeUnits(*hole);
}

} // namespace voidpin
