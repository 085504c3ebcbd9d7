// The trace file, from any bytes: reading it either gives a path of finite points, none the
// same as the one before it, or refuses the file naming it (and for a line of neither form,
// a line of it). Nothing else may come out, and it may not crash.
#include "core/error/LeakMarkError.h"
#include "core/map/text/TracePath.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    voidpin::fuzz::makeScratchFolder("trace");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = voidpin::fuzz::writeScratchFile("leak.lin", bytes);
    try {
        const auto points = voidpin::ReadTracePath(path);
        FUZZ_CHECK(!points.empty(), "a path read has a point");
        for (std::size_t i = 0; i < points.size(); ++i) {
            FUZZ_CHECK(std::isfinite(points[i].x) && std::isfinite(points[i].y) &&
                           std::isfinite(points[i].z),
                       "every point is finite");
            FUZZ_CHECK(i == 0 || !(points[i] == points[i - 1]), "no point repeats the last");
        }
    } catch (const voidpin::LeakMarkError& error) {
        const std::string message = error.what();
        const std::string atLine = "Cannot read leak file " + path + " at line ";
        FUZZ_CHECK(message == "No leak point in file " + path ||
                       (message.compare(0, atLine.size(), atLine) == 0 &&
                        std::atoi(message.c_str() + atLine.size()) >= 1),
                   "the refusal names the file");
    } catch (...) {
        FUZZ_CHECK(false, "ReadTracePath throws nothing but LeakMarkError");
    }
    return 0;
}
