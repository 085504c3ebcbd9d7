// The leak file, from any bytes: reading it must give the point of its first line, that is
// of the bytes before the first CR, LF or NUL, at most the line limit of them, and refuse the
// file, naming it, exactly when that line holds no point. How a line gives its point is the
// concern of fuzz_leak_point; here the line is read with LeakPointFromLine itself.
#include "core/error/LeakMarkError.h"
#include "core/mark/LeakPoint.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    voidpin::fuzz::makeScratchFolder("leak");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = bytes.find_first_of(std::string_view("\r\n\0", 3));
    const std::string_view firstLine = bytes.substr(0, std::min(lineEnd, voidpin::kLeakLineLimit));
    const auto expected = voidpin::LeakPointFromLine(firstLine);

    const std::string path = voidpin::fuzz::writeScratchFile("leak.lin", bytes);
    try {
        const auto read = voidpin::ReadPointAndSize(path, "20,200,20");
        FUZZ_CHECK(expected.has_value(), "a file without a point on its first line is refused");
        FUZZ_CHECK(read.point == *expected, "the point of the file's first line");
    } catch (const voidpin::LeakMarkError& error) {
        FUZZ_CHECK(!expected.has_value(), "a file with a point on its first line is read");
        FUZZ_CHECK(error.what() == "No leak point in file " + path, "the refusal names the file");
    } catch (...) {
        FUZZ_CHECK(false, "ReadPointAndSize throws nothing but LeakMarkError");
    }
    return 0;
}
