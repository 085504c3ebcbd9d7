#include "core/files/WholeFile.h"

#include "core/error/LeakMarkError.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace voidpin {

void WriteFileWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".voidpin-new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        throw LeakMarkError("Cannot create file " + path);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    std::error_code failed;
    if (written && closed)
        std::filesystem::rename(temporary, path, failed);
    if (!written || !closed || failed) {
        std::filesystem::remove(temporary, failed);
        throw LeakMarkError("Cannot create file " + path);
    }
}

} // namespace voidpin
