// The leak file, from any bytes: reading it must give the point of its first line, that is
// of the bytes before the first CR, LF or NUL, at most the line limit of them, and refuse the
// file, naming it, exactly when that line holds no point. How a line gives its point is the
// concern of fuzz_leak_point; here the line is read with LeakPointFromLine itself.
#include "core/LeakMarkError.h"
#include "core/LeakPoint.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// The leak file's folder, made once per run under TMPDIR and removed at its end.
char scratchFolder[4096];

void removeScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr, "the leak file can be created");
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(),
               "the leak file can be written");
    FUZZ_CHECK(std::fclose(file) == 0, "the leak file can be closed");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::snprintf(scratchFolder, sizeof scratchFolder, "%s/voidpin-fuzz-leak.XXXXXX",
                  tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
    FUZZ_CHECK(mkdtemp(scratchFolder) != nullptr, "a scratch folder for the leak file");
    std::atexit(removeScratchFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = bytes.find_first_of(std::string_view("\r\n\0", 3));
    const std::string_view firstLine = bytes.substr(0, std::min(lineEnd, voidpin::kLeakLineLimit));
    const auto expected = voidpin::LeakPointFromLine(firstLine);

    const auto path = (std::filesystem::path(scratchFolder) / "leak.lin").string();
    writeFile(path, bytes);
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
