#pragma once

// Byte ranges of open files, read, written and compared at given offsets, a piece at a time so
// that memory stays small whatever their size.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace voidpin {

// Each false when the bytes could not all be read or written.
bool readAt(int fd, char* buffer, std::size_t size, std::uint64_t offset);
bool writeAt(int fd, const char* data, std::size_t size, std::uint64_t offset);
bool copyRange(int from, std::uint64_t fromOffset, std::uint64_t length, int to,
               std::uint64_t toOffset);

// How many bytes from the start the two files have in common, looking no further than
// `length`; nothing when either cannot be read.
std::optional<std::uint64_t> commonStart(int a, int b, std::uint64_t length);

} // namespace voidpin
