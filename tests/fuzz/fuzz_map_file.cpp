// The map file, from any bytes: reading it either gives brushes whose bounds hold their
// corners, or refuses the file naming it and a line of it; the leak check on what was read
// either gives a verdict (a leak with its holes at finite points and a path from an entity,
// or sealed) or says the brushes cut space into too many pieces; and the hole search either
// gives a point of finite coordinates or says it found no hole. Nothing else may come out
// of any of them, and none may crash.
#include "core/error/LeakMarkError.h"
#include "core/map/leak/FindHole.h"
#include "core/map/leak/FloodRules.h"
#include "core/map/leak/LeakCheck.h"
#include "core/map/text/MapReader.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Lines as the reader counts them: a CR LF pair, a lone CR or a lone LF ends one.
int lineCount(std::string_view bytes) {
    int lines = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    voidpin::fuzz::makeScratchFolder("map");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = voidpin::fuzz::writeScratchFile("level.map", bytes);

    voidpin::MapContents map;
    try {
        map = voidpin::ReadMap(path);
    } catch (const voidpin::LeakMarkError& error) {
        const std::string prefix = "Cannot read map " + path + " at line ";
        const std::string message = error.what();
        FUZZ_CHECK(message.compare(0, prefix.size(), prefix) == 0, "the refusal names the file");
        const int line = std::atoi(message.c_str() + prefix.size());
        FUZZ_CHECK(line >= 1 && line <= lineCount(bytes), "the refusal names a line of the file");
        FUZZ_CHECK(message == prefix + std::to_string(line), "the message ends with the line");
        return 0;
    } catch (...) {
        FUZZ_CHECK(false, "ReadMap throws nothing but LeakMarkError");
    }
    for (const auto& brush : map.sealingBrushes)
        for (int axis = 0; axis < 3; ++axis)
            FUZZ_CHECK(brush.bounds.min[axis] < brush.bounds.max[axis], "a brush has volume");

    try {
        const voidpin::LeakCheck check = voidpin::CheckLeaks(
            map.sealingBrushes, voidpin::FloodStarts(map.entities, map.game, map.compiler),
            voidpin::FloodRulesOf(map.game, map.compiler));
        if (check.leaks && !check.noEntityInside) {
            FUZZ_CHECK(!check.holes.empty() || !check.outside.empty(),
                       "a leak has a hole or an entity standing outside");
            FUZZ_CHECK(check.path.size() >= 2, "a leak has a path from its entity to the void");
        } else {
            FUZZ_CHECK(check.holes.empty() && check.outside.empty() && check.path.empty(),
                       "a sealed map has no hole");
        }
        for (const auto& hole : check.holes)
            FUZZ_CHECK(std::isfinite(hole.centre.x) && std::isfinite(hole.centre.y) &&
                           std::isfinite(hole.centre.z) && hole.entities >= 1,
                       "a hole is a point of the map that entities reach the void through");
    } catch (const voidpin::LeakMarkError& error) {
        FUZZ_CHECK(std::string(error.what()) == "its brushes cut space into too many pieces",
                   "the check fails only for a map too finely cut");
    } catch (...) {
        FUZZ_CHECK(false, "CheckLeaks throws nothing but LeakMarkError");
    }

    try {
        const voidpin::Vec3 hole =
            voidpin::FindHole(std::move(map), {{0, 0, 0}, {64, 0, 0}, {64, 64, 64}}, "t.pts");
        FUZZ_CHECK(std::isfinite(hole.x) && std::isfinite(hole.y) && std::isfinite(hole.z),
                   "the hole is a point of the map");
    } catch (const voidpin::LeakMarkError& error) {
        FUZZ_CHECK(std::string(error.what()) == "No hole found along the trace in t.pts",
                   "the hole search fails only for want of a hole");
    } catch (...) {
        FUZZ_CHECK(false, "FindHole throws nothing but LeakMarkError");
    }
    return 0;
}
