// A Quake 3 shader script, from any bytes: reading its folder either gives the shaders'
// flags or refuses the script naming it and a line of it. Nothing else may come out, and
// it may not crash.
#include "core/error/LeakMarkError.h"
#include "core/map/text/Game.h"
#include "core/map/text/ShaderScripts.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    voidpin::fuzz::makeScratchFolder("shader");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = voidpin::fuzz::writeScratchFile("a.shader", bytes);
    const std::string folder = path.substr(0, path.size() - 9);
    int lines = 1;
    for (const char c : bytes)
        lines += c == '\n';

    try {
        const voidpin::ShaderScripts scripts = voidpin::ReadShaderScripts(folder);
        const std::uint32_t flags = scripts.flagsOf("test/x");
        FUZZ_CHECK((flags & ~(voidpin::kQuake3Translucent | voidpin::kQuake3Detail |
                              voidpin::kQuake3Structural)) == 0,
                   "a shader has only the flags that decide sealing");
    } catch (const voidpin::LeakMarkError& error) {
        const std::string prefix = "Cannot read shader script " + path + " at line ";
        const std::string message = error.what();
        FUZZ_CHECK(message.compare(0, prefix.size(), prefix) == 0, "the refusal names the file");
        const int line = std::atoi(message.c_str() + prefix.size());
        FUZZ_CHECK(line >= 1 && line <= lines, "the refusal names a line of the script");
        FUZZ_CHECK(message == prefix + std::to_string(line), "the message ends with the line");
    } catch (...) {
        FUZZ_CHECK(false, "ReadShaderScripts throws nothing but LeakMarkError");
    }
    return 0;
}
