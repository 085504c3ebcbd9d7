#include "core/files/FileAttributesPosix.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace voidpin {

#ifdef __linux__
namespace {

// The names of a file's extended attributes, each ended by a NUL byte; nothing when the
// list cannot be read. A file system without attributes has none.
std::optional<std::string> attributeNames(int fd) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional<std::string>(std::string()) : std::nullopt;
        std::string names(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) // ERANGE: an attribute was added meanwhile; ask again
            return std::nullopt;
    }
    return std::nullopt;
}

bool listHolds(const std::string& names, const char* name) {
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        if (std::strcmp(names.c_str() + at, name) == 0)
            return true;
    }
    return false;
}

} // namespace

bool copyAttributes(int from, int to) {
    const auto fromNames = attributeNames(from);
    const auto toNames = attributeNames(to);
    if (!fromNames || !toNames)
        return false;
    for (std::size_t at = 0; at < toNames->size(); at += std::strlen(toNames->c_str() + at) + 1) {
        const char* name = toNames->c_str() + at;
        if (!listHolds(*fromNames, name) && ::fremovexattr(to, name) != 0)
            return false;
    }
    for (std::size_t at = 0; at < fromNames->size();
         at += std::strlen(fromNames->c_str() + at) + 1) {
        const char* name = fromNames->c_str() + at;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return false;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0)
            return false;
    }
    return true;
}
#else
bool copyAttributes(int, int) {
    return true;
}
#endif

} // namespace voidpin
