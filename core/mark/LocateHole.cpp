#include "core/mark/LocateHole.h"

#include "core/map/FindHole.h"
#include "core/map/MapReader.h"
#include "core/map/TracePath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace voidpin {

LeakPoint LocateHole(const std::string& leakPath, const std::string& mapPath,
                     std::optional<Game> game, const std::string& shaderFolder) {
    const LeakTrace trace = ReadLeakTrace(leakPath);
    MapReadOptions options;
    options.game = game;
    options.shaderFolder = shaderFolder;
    options.traceCompilerGame = trace.compilerGame;
    const Vec3 hole = FindHole(ReadMap(mapPath, options), trace.points, leakPath);
    const auto whole = [](double value) {
        const double rounded = std::round(value);
        return static_cast<std::int32_t>(
            std::clamp(rounded, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                       static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    };
    return LeakPoint{whole(hole.x), whole(hole.y), whole(hole.z)};
}

} // namespace voidpin
