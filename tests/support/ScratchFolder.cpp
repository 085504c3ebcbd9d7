// The parts of the test support that read and write plain files, the same on every system.
#include "support/ScratchFolder.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace voidpin::testing {

std::string ScratchFolder::write(const std::string& name, const std::string& bytes) const {
    const std::string path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string folderOf(const std::string& path) {
    const auto separator = path.find_last_of(kPathSeparator == '/' ? "/" : "/\\");
    return separator == std::string::npos ? "." : path.substr(0, separator);
}

std::string folderListing(const std::string& path) {
    std::vector<std::string> names = entryNames(path);
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& name : names)
        listing += name + "\n";
    return listing;
}

bool FileSnapshot::operator==(const FileSnapshot& other) const {
    return bytes == other.bytes && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && mode == other.mode;
}

} // namespace voidpin::testing
