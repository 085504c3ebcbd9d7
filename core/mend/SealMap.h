#pragma once

#include "core/map/leak/LeakCheck.h"
#include "core/map/text/FaceFormat.h"
#include "core/map/text/MapReader.h"
#include "core/mend/SealShape.h"

#include <optional>
#include <string>
#include <vector>

namespace voidpin {

struct SealRequest {
    std::string mapPath;
    // Whose rules say what seals, and where a Quake 3 map's shader scripts are.
    MapReadOptions options;
    // Every face of the seal in this texture, aligned to the world; unset, each face takes
    // the look of the wall beside it.
    std::optional<std::string> texture;
};

// One hole and the brushes that close it.
struct HoleSealed {
    Vec3 place; // the hole's centre
    std::vector<SealShape> brushes;
    std::vector<std::string> textures; // each once, in the order the faces have them
};

// What sealing a map takes, found before anything is written.
struct SealPlan {
    std::string mapText; // the map as it was read, byte for byte
    bool leaks = false;  // the map leaked as it was
    LeakCheck before;    // the check of the map as it was
    std::vector<HoleSealed> holes;
    // Entities that stand outside: no brush helps them, they are to be moved in.
    std::vector<OutsideEntity> outside;
    FaceFormat faceFormat = FaceFormat::Valve;
    std::string lineBreak = "\r\n"; // the map's own
    // The seal's entity, each line without its break; empty when nothing is to be added.
    std::vector<std::string> lines;

    // The seal's lines, each ending with the map's line break: what goes to the map's end,
    // and what an editor pastes.
    std::string sealText() const;
};

// A map this large is sealed hole by hole without trying which seals the others make needless.
inline constexpr std::size_t kMostSealsTriedAlone = 8;

// Reads and checks the map, finds the brushes that close its holes (the fewest that do: a
// seal that the others make needless is left out), and checks the map again as it would be
// with them added, from its very text. Throws LeakMarkError with the reader's or the
// check's message, or "Cannot seal map %s: ..." saying what stays open; nothing is written.
SealPlan PlanSeal(const SealRequest& request);

// Appends the plan's seal to the map, through a new file that takes its place in one step.
// Throws LeakMarkError "File was changed by another program while it was being sealed: %s"
// when the map is no longer what was read, and then leaves it as it is; WriteFailure as a
// mark does.
void WriteSeal(const std::string& mapPath, const SealPlan& plan);

// A line for each hole sealed: "x y z sealed by 1 brush (x y z to x y z) textured T".
std::vector<std::string> SealedLines(const SealPlan& plan);

} // namespace voidpin
