#pragma once

#include "core/map/leak/LeakCheck.h"
#include "core/map/text/Game.h"
#include "core/map/text/MapReader.h"
#include "core/mark/LeakPoint.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace voidpin {

// A map's own leak check: whether it leaks as its game's compiler would find, where it must
// be closed, and the game whose rules were used.
struct MapCheck {
    LeakCheck check;
    Game game = Game::Quake;
    Compiler compiler = Compiler::EricwTools;
};

// More brushes than any map an editor makes; checking them would take more memory than a
// designer's machine should give.
inline constexpr std::size_t kMostCheckedBrushes = 250'000;

// Reads the map and checks it by the given game's compiler's rules; unset, by those of the
// game the map tells. A Quake 3 map's shader scripts are read from `shaderFolder`, or when it
// is empty from the scripts folder beside the map's folder, if any. Throws LeakMarkError with
// the reader's message, or "Cannot check map %s: ..." when it has more than
// kMostCheckedBrushes that seal or they cut space into too many pieces.
MapCheck CheckMap(const std::string& mapPath, std::optional<Game> game = std::nullopt,
                  std::optional<Game> traceCompilerGame = std::nullopt,
                  const std::string& shaderFolder = {},
                  std::optional<Compiler> compiler = std::nullopt);

// The same, with the reader's options given whole; the map as read is kept in `read` when
// one is given (for a picture of it).
MapCheck CheckMap(const std::string& mapPath, const MapReadOptions& options,
                  MapContents* read = nullptr);

// The check of a map already read, by its game's rules; with `widerHoles`, the wider
// partings' holes too. Throws LeakMarkError with the bare reason when it has more than
// kMostCheckedBrushes that seal or they cut space into too many pieces.
LeakCheck CheckMapContents(const MapContents& map, bool widerHoles = false);

// A point in whole map units, each coordinate rounded to nearest, as a marker is placed.
LeakPoint WholeUnits(const Vec3& point);

// The centres of the check's holes in whole map units, in the check's order.
std::vector<LeakPoint> HoleCentres(const LeakCheck& check);

// Where the map is to be mended: a hole's centre, or the place of an entity that stands
// outside (then `outside` names it).
struct LeakPlace {
    LeakPoint point; // in whole map units
    std::optional<OutsideEntity> outside;
    // An entity beyond kFarthestCoordinate stands where no editor reaches: no marker goes there.
    bool markable = true;
};

// The entities outside first, in the map's order, then the holes in the check's order.
std::vector<LeakPlace> LeakPlaces(const LeakCheck& check);
LeakPlace PlaceOf(const OutsideEntity& entity);

// "light at -900 2 -584 stands outside the map"; for one beyond reach, with its map line and
// "too far off to mark".
std::string OutsideText(const OutsideEntity& entity);

// For a map none of whose brushes closes anything in: "no brush closes in light at 32 32 32
// (the brush at line 3 is flat or too thin to use)".
std::string NothingClosesText(const LeakCheck& check);
// Throws LeakMarkError "No brush closes in ...: no marker added" for a map none of whose
// brushes closes anything in, where no marker can help.
void RefuseWhereNothingCloses(const LeakCheck& check);

// Where the map's own check puts markers: the places a marker can stand, in order, and the
// entities outside too far off to mark, named. Nothing for a sealed map. Throws LeakMarkError
// as RefuseWhereNothingCloses does, or naming the entities too far off with ": no marker
// added" when they are all there is.
struct PlacesToMark {
    std::vector<LeakPlace> marked;
    std::vector<std::string> farOff;
    // Marks that include an entity outside are counted as leaks, not holes.
    bool anyOutside() const {
        for (const LeakPlace& place : marked)
            if (place.outside)
                return true;
        return false;
    }
};
PlacesToMark PlacesToMarkOf(const LeakCheck& check);

// The place as a line of the check: "x y z" in whole units, or for a place beyond reach its
// numbers as written, e.g. "1e+30 0 0".
std::string PlaceText(const Vec3& point);

} // namespace voidpin
