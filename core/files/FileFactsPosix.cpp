#include "core/files/FileFacts.h"

#include <dirent.h>
#include <sys/stat.h>

namespace voidpin {

std::optional<FileFacts> LookUpFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    FileFacts facts;
    facts.regularFile = S_ISREG(info.st_mode);
    facts.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    facts.size = static_cast<std::uint64_t>(info.st_size);
    return facts;
}

std::optional<std::vector<std::string>> NamesInFolder(const std::string& folder) {
    DIR* listing = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!listing)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

} // namespace voidpin
