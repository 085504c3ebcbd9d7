#include "core/files/FileFacts.h"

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
    return facts;
}

} // namespace voidpin
