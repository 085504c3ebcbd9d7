#include "core/mark/CheckMap.h"

#include "core/error/LeakMarkError.h"
#include "core/map/FloodRules.h"
#include "core/map/MapReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    try {
        result.check = CheckMapContents(map);
    } catch (const LeakMarkError& error) {
        throw LeakMarkError("Cannot check map " + mapPath + ": " + error.what());
    }
    return result;
}

LeakCheck CheckMapContents(const MapContents& map, bool widerHoles) {
    if (map.sealingBrushes.size() > kMostCheckedBrushes)
        throw LeakMarkError("it has more than " + std::to_string(kMostCheckedBrushes) +
                            " brushes that seal");
    return CheckLeaks(map.sealingBrushes, FloodStarts(map.entities, map.game),
                      FloodRulesOf(map.game), widerHoles);
}

LeakPoint WholeUnits(const Vec3& point) {
    const auto whole = [](double value) {
        const double rounded = std::round(value);
        return static_cast<std::int32_t>(
            std::clamp(rounded, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                       static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    };
    return LeakPoint{whole(point.x), whole(point.y), whole(point.z)};
}

std::vector<LeakPoint> HoleCentres(const LeakCheck& check) {
    std::vector<LeakPoint> centres;
    for (const LeakHole& hole : check.holes)
        centres.push_back(WholeUnits(hole.centre));
    return centres;
}

} // namespace voidpin
