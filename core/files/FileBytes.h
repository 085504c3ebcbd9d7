#pragma once

// Byte ranges of open files, read, written and compared at given offsets, a piece at a time so
// that memory stays small whatever their size. A file is given as the file layer keeps it: a
// descriptor on POSIX systems, a HANDLE on Windows.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace voidpin {

// Each false when the bytes could not all be read or written.
bool readAt(std::intptr_t file, char* buffer, std::size_t size, std::uint64_t offset);
bool writeAt(std::intptr_t file, const char* data, std::size_t size, std::uint64_t offset);
bool copyRange(std::intptr_t from, std::uint64_t fromOffset, std::uint64_t length, std::intptr_t to,
               std::uint64_t toOffset);

// How many bytes from the start the two files have in common, looking no further than
// `length`; nothing when either cannot be read.
std::optional<std::uint64_t> commonStart(std::intptr_t a, std::intptr_t b, std::uint64_t length);

} // namespace voidpin
