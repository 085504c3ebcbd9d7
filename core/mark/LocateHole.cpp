#include "core/mark/LocateHole.h"

#include "core/error/LeakMarkError.h"
#include "core/map/leak/FindHole.h"
#include "core/map/leak/HoleOnTrace.h"
#include "core/map/text/MapReader.h"
#include "core/map/text/TracePath.h"
#include "core/mark/CheckMap.h"
#include "core/mark/PointFile.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>

namespace voidpin {

namespace {

// A trace that passes this near an entity standing outside starts from it.
constexpr double kFromTheEntity = 16;

double distanceToTrace(const Vec3& p, const std::vector<Vec3>& trace) {
    double nearest = length(p - trace.front());
    for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
        const Vec3 along = trace[i + 1] - trace[i];
        const double squared = dot(along, along);
        const double t = squared > 0 ? std::clamp(dot(p - trace[i], along) / squared, 0.0, 1.0) : 0;
        nearest = std::min(nearest, length(p - (trace[i] + along * t)));
    }
    return nearest;
}

// The entity outside nearest the trace, when the trace starts from it or the check names
// nothing else.
std::optional<OutsideEntity> outsideOnTrace(const LeakCheck& check,
                                            const std::vector<Vec3>& trace) {
    const OutsideEntity* nearest = nullptr;
    double distance = 0;
    for (const OutsideEntity& entity : check.outside) {
        const double d = distanceToTrace(entity.point, trace);
        if (!nearest || d < distance) {
            nearest = &entity;
            distance = d;
        }
    }
    if (!nearest || (!check.holes.empty() && !(distance <= kFromTheEntity)))
        return std::nullopt;
    return *nearest;
}

// The map's own check as CheckMap makes it, for a leak file that is Voidpin's own.
LeakCheck ownCheckOf(const MapContents& map, const std::string& mapPath) {
    try {
        return CheckMapContents(map);
    } catch (const LeakMarkError& error) {
        throw LeakMarkError("Cannot check map " + mapPath + ": " + error.what());
    }
}

bool wroteIt(const std::string& leakPath, const std::vector<WrittenPointFile>& written) {
    return std::any_of(written.begin(), written.end(), [&](const WrittenPointFile& file) {
        return file.path == leakPath && StillHolds(file);
    });
}

LeakFileAnswer answerLeakFile(const std::string& leakPath, const std::string& mapPath,
                              std::optional<Game> game, const std::string& shaderFolder,
                              std::optional<Compiler> compiler, bool tellOwn,
                              const std::vector<WrittenPointFile>& written) {
    const LeakTrace trace = ReadLeakTrace(leakPath);
    // Points beyond any map's reach (an entity far off) are no place to search along.
    std::vector<Vec3> reachable;
    for (const Vec3& p : trace.points)
        if (WithinReach(p))
            reachable.push_back(p);
    MapReadOptions options;
    options.game = game;
    options.compiler = compiler;
    options.shaderFolder = shaderFolder;
    options.traceCompilerGame = trace.compilerGame;
    const MapContents map = ReadMap(mapPath, options);
    // What the watch wrote needs no search along it. The form of Voidpin's own point file
    // tells the game the map tells alone, so the map is read as the watch read it.
    if (tellOwn && wroteIt(leakPath, written))
        return {{}, ownCheckOf(map, mapPath)};

    // The search along the trace and the map's own check take about as long: side by side.
    std::future<Vec3> search = std::async(std::launch::async, [&map, &reachable, &leakPath] {
        if (reachable.empty())
            throw LeakMarkError("No hole found along the trace in " + leakPath);
        return FindHole(map, reachable, leakPath);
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
    if (tellOwn) {
        // A map with nothing sealing has a check of its own all the same, and may leak.
        const LeakCheck own = map.sealingBrushes.empty() ? ownCheckOf(map, mapPath) : holes;
        if (HoldsPointFileOf(leakPath, mapPath, map.game, map.compiler, own.path))
            return {{}, own};
    }
    if (holes.nothingCloses) {
        search.wait();
        RefuseWhereNothingCloses(holes);
    }
    if (const auto outside = outsideOnTrace(holes, trace.points)) {
        search.wait();
        return {PlaceOf(*outside), std::nullopt};
    }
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
    const std::optional<Vec3> hole =
        HoleOnTrace(holes, reachable.empty() ? trace.points : reachable, searched);
    if (!hole)
        std::rethrow_exception(searchFailure);
    return {LeakPlace{WholeUnits(*hole), std::nullopt, true}, std::nullopt};
}

} // namespace

LeakPlace LocateHole(const std::string& leakPath, const std::string& mapPath,
                     std::optional<Game> game, const std::string& shaderFolder,
                     std::optional<Compiler> compiler) {
    return answerLeakFile(leakPath, mapPath, game, shaderFolder, compiler, false, {}).place;
}

LeakFileAnswer AnswerLeakFile(const std::string& leakPath, const std::string& mapPath,
                              std::optional<Game> game, const std::string& shaderFolder,
                              std::optional<Compiler> compiler,
                              const std::vector<WrittenPointFile>& written) {
    return answerLeakFile(leakPath, mapPath, game, shaderFolder, compiler, true, written);
}

} // namespace voidpin
