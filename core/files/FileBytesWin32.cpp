#include "core/files/FileBytes.h"

#include <windows.h>

#include <algorithm>

namespace voidpin {
namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestTransfer = 1u << 30;

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

} // namespace

bool readAt(std::intptr_t file, char* buffer, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        OVERLAPPED position = at(offset);
        DWORD got = 0;
        const auto piece = static_cast<DWORD>(std::min(size, kLargestTransfer));
        if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer, piece, &got, &position) || got == 0)
            return false;
        buffer += got;
        size -= got;
        offset += got;
    }
    return true;
}

bool writeAt(std::intptr_t file, const char* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        OVERLAPPED position = at(offset);
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min(size, kLargestTransfer));
        if (!WriteFile(reinterpret_cast<HANDLE>(file), data, piece, &written, &position) ||
            written == 0)
            return false;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

} // namespace voidpin
