// The map file, from any bytes: reading it either gives brushes whose bounds hold their
// corners, or refuses the file naming it and a line of it; and the hole search on what was
// read either gives a point of finite coordinates or says it found no hole. Nothing else
// may come out of either, and neither may crash.
#include "core/error/LeakMarkError.h"
#include "core/map/FindHole.h"
#include "core/map/MapReader.h"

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
