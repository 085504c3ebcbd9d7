#include "core/files/FileBytes.h"

#include <cerrno>
#include <unistd.h>

namespace voidpin {

bool readAt(std::intptr_t file, char* buffer, std::size_t size, std::uint64_t offset) {
    const int fd = static_cast<int>(file);
    while (size > 0) {
        const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool writeAt(std::intptr_t file, const char* data, std::size_t size, std::uint64_t offset) {
    const int fd = static_cast<int>(file);
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

} // namespace voidpin
