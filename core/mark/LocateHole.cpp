#include "core/mark/LocateHole.h"

#include "core/error/LeakMarkError.h"
#include "core/map/FindHole.h"
#include "core/map/HoleOnTrace.h"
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
    // With nothing sealing there is no wall to find a hole in; with brushes too many to check,
    // the search alone answers.
    const auto check = [&](bool widerHoles) {
        try {
            return map.sealingBrushes.empty() ? LeakCheck{} : CheckMapContents(map, widerHoles);
        } catch (const LeakMarkError&) {
            return LeakCheck{};
        }
    };
    LeakCheck holes = check(false);
    std::optional<Vec3> searched;
    std::exception_ptr searchFailure;
    try {
        searched = search.get();
    } catch (const LeakMarkError&) {
        searchFailure = std::current_exception();
    }
    // The wider partings take as long again to find: only when the first holes leave the
    // searched point unexplained.
    if (searched && !holes.holes.empty() && !FirstHolesHold(holes, trace.points, *searched))
        holes = check(true);
    const std::optional<Vec3> hole = HoleOnTrace(holes, trace.points, searched);
    if (!hole)
        std::rethrow_exception(searchFailure);
    return WholeUnits(*hole);
}

} // namespace voidpin
