#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voidpin {

// What the system says of a path without opening it, symbolic links followed.
struct FileFacts {
    bool regularFile = false;
    // The last modification, in nanoseconds from the system's epoch: good for comparing two
    // files of the same system, not for showing.
    std::int64_t modified = 0;
    std::uint64_t size = 0;

    bool operator==(const FileFacts& other) const {
        return regularFile == other.regularFile && modified == other.modified &&
               size == other.size;
    }
    bool operator!=(const FileFacts& other) const { return !(*this == other); }
};

// Empty when nothing can be found at the path.
std::optional<FileFacts> LookUpFile(const std::string& path);

// The names of the entries in a folder, in the system's order, without "." and "..". Empty
// when the path is no folder that can be listed.
std::optional<std::vector<std::string>> NamesInFolder(const std::string& folder);

} // namespace voidpin
