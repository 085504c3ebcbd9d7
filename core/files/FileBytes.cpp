#include "core/files/FileBytes.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace voidpin {
namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

} // namespace

bool copyRange(std::intptr_t from, std::uint64_t fromOffset, std::uint64_t length, std::intptr_t to,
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

std::optional<std::uint64_t> commonStart(std::intptr_t a, std::intptr_t b, std::uint64_t length) {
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
