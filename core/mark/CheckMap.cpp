#include "core/mark/CheckMap.h"

#include "core/error/LeakMarkError.h"
#include "core/map/leak/FloodRules.h"
#include "core/map/text/MapReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace voidpin {

MapCheck CheckMap(const std::string& mapPath, std::optional<Game> game,
                  std::optional<Game> traceCompilerGame, const std::string& shaderFolder,
                  std::optional<Compiler> compiler) {
    MapReadOptions options;
    options.game = game;
    options.compiler = compiler;
    options.traceCompilerGame = traceCompilerGame;
    options.shaderFolder = shaderFolder;
    return CheckMap(mapPath, options);
}

MapCheck CheckMap(const std::string& mapPath, const MapReadOptions& options, MapContents* read) {
    MapContents map = ReadMap(mapPath, options);
    MapCheck result;
    result.game = map.game;
    result.compiler = map.compiler;
    try {
        result.check = CheckMapContents(map);
    } catch (const LeakMarkError& error) {
        throw LeakMarkError("Cannot check map " + mapPath + ": " + error.what());
    }
    if (read)
        *read = std::move(map);
    return result;
}

LeakCheck CheckMapContents(const MapContents& map, bool widerHoles) {
    if (map.sealingBrushes.size() > kMostCheckedBrushes)
        throw LeakMarkError("it has more than " + std::to_string(kMostCheckedBrushes) +
                            " brushes that seal");
    LeakCheck check =
        CheckLeaks(map.sealingBrushes, FloodStarts(map.entities, map.game, map.compiler),
                   FloodRulesOf(map.game, map.compiler), widerHoles);
    // The brush to name: one the reader could not use, else one too thin for a cut.
    if (check.nothingCloses) {
        check.unusableBrushLine = map.firstUnusableBrushLine;
        for (std::size_t b = 0; b < map.sealingBrushes.size() && !check.unusableBrushLine; ++b) {
            const Box& box = map.sealingBrushes[b].bounds;
            if (std::min({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z}) <
                1.0)
                check.unusableBrushLine = map.sealingBrushes[b].line;
        }
    }
    for (OutsideEntity& entity : check.outside) {
        const MapEntity& named = map.entities[entity.entity];
        entity.classname = named.classname.empty() ? "entity" : named.classname;
        entity.line = named.line;
    }
    return check;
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

std::string PlaceText(const Vec3& point) {
    if (WithinReach(point)) {
        const LeakPoint whole = WholeUnits(point);
        return std::to_string(whole.x) + " " + std::to_string(whole.y) + " " +
               std::to_string(whole.z);
    }
    std::string text;
    for (int axis = 0; axis < 3; ++axis) {
        char number[32];
        std::snprintf(number, sizeof number, "%.6g", point[axis]);
        text += (axis ? " " : "") + std::string(number);
    }
    return text;
}

LeakPlace PlaceOf(const OutsideEntity& entity) {
    return LeakPlace{WholeUnits(entity.point), entity, WithinReach(entity.point)};
}

std::vector<LeakPlace> LeakPlaces(const LeakCheck& check) {
    std::vector<LeakPlace> places;
    for (const OutsideEntity& entity : check.outside)
        places.push_back(PlaceOf(entity));
    for (const LeakHole& hole : check.holes)
        places.push_back(LeakPlace{WholeUnits(hole.centre), std::nullopt, true});
    return places;
}

std::string OutsideText(const OutsideEntity& entity) {
    std::string text = entity.classname + " at " + PlaceText(entity.point);
    if (WithinReach(entity.point))
        return text + " stands outside the map";
    return text + " (line " + std::to_string(entity.line) +
           ") stands outside the map, too far off to mark";
}

std::string NothingClosesText(const LeakCheck& check) {
    std::string text = "no brush closes in";
    if (!check.outside.empty())
        text +=
            " " + check.outside.front().classname + " at " + PlaceText(check.outside.front().point);
    if (check.unusableBrushLine > 0)
        text += " (the brush at line " + std::to_string(check.unusableBrushLine) +
                " is flat or too thin to use)";
    return text;
}

void RefuseWhereNothingCloses(const LeakCheck& check) {
    if (!check.nothingCloses)
        return;
    std::string text = NothingClosesText(check);
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    throw LeakMarkError(text + ": no marker added");
}

PlacesToMark PlacesToMarkOf(const LeakCheck& check) {
    RefuseWhereNothingCloses(check);
    PlacesToMark places;
    for (LeakPlace& place : LeakPlaces(check)) {
        if (place.markable)
            places.marked.push_back(std::move(place));
        else
            places.farOff.push_back(OutsideText(*place.outside));
    }
    if (places.marked.empty() && !places.farOff.empty()) {
        std::string named;
        for (const std::string& each : places.farOff)
            named += (named.empty() ? "" : "\n") + each;
        throw LeakMarkError(named + ": no marker added");
    }
    return places;
}

std::vector<LeakPoint> HoleCentres(const LeakCheck& check) {
    std::vector<LeakPoint> centres;
    for (const LeakHole& hole : check.holes)
        centres.push_back(WholeUnits(hole.centre));
    return centres;
}

} // namespace voidpin
