#include "core/FileBytesPosix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace voidpin {
namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

} // namespace

bool readAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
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

bool writeAt(int fd, const char* data, std::size_t size, std::uint64_t offset) {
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

bool copyRange(int from, std::uint64_t fromOffset, std::uint64_t length, int to,
               std::uint64_t toOffset) {
    const auto chunk = std::make_unique<char[]>(kCopyChunk);
    for (std::uint64_t done = 0; done < length;) {
        const auto piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, length - done));
        if (!readAt(from, chunk.get(), piece, fromOffset + done) ||
            !writeAt(to, chunk.get(), piece, toOffset + done))
            return false;
        done += piece;
    }
    return true;
}

std::optional<std::uint64_t> commonStart(int a, int b, std::uint64_t length) {
    const auto chunkA = std::make_unique<char[]>(kCopyChunk);
    const auto chunkB = std::make_unique<char[]>(kCopyChunk);
    for (std::uint64_t done = 0; done < length;) {
        const auto piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, length - done));
        if (!readAt(a, chunkA.get(), piece, done) || !readAt(b, chunkB.get(), piece, done))
            return std::nullopt;
        if (std::memcmp(chunkA.get(), chunkB.get(), piece) != 0) {
            std::size_t same = 0;
            while (chunkA[same] == chunkB[same])
                ++same;
            return done + same;
        }
        done += piece;
    }
    return length;
}

} // namespace voidpin
