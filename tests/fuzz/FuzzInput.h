#pragma once

// Turning a fuzz input into what a reader takes: a file it opens by name, or a text and the
// lengths of the pieces it is fed in.
#include "FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace voidpin::fuzz {

// The run's scratch folder, made once under TMPDIR and removed at the run's end, so that the
// files written for millions of inputs never pile up.
inline char g_scratchFolder[4096];

inline void removeScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratchFolder, ignored);
}

// Makes "voidpin-fuzz-<kind>.XXXXXX" under TMPDIR (else /tmp); call from LLVMFuzzerInitialize.
inline void makeScratchFolder(const char* kind) {
    const char* tmp = std::getenv("TMPDIR");
    std::snprintf(g_scratchFolder, sizeof g_scratchFolder, "%s/voidpin-fuzz-%s.XXXXXX",
                  tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", kind);
    FUZZ_CHECK(mkdtemp(g_scratchFolder) != nullptr, "a scratch folder for the input's file");
    std::atexit(removeScratchFolder);
}

// Writes the input's bytes, all of them, to the file of that name in the scratch folder,
// which each input overwrites; gives the file's path.
inline std::string writeScratchFile(const char* name, std::string_view bytes) {
    const std::string path = (std::filesystem::path(g_scratchFolder) / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr, "the input's file can be created");
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(),
               "the input's file can be written");
    FUZZ_CHECK(std::fclose(file) == 0, "the input's file can be closed");
    return path;
}

// An input for the readers fed in pieces: its last byte says how many piece lengths stand
// before it (up to 31, fewer where the input runs out), one byte each, read backwards from
// the end; the bytes in front of them are the text.
struct TextAndCuts {
    std::string_view text;
    std::vector<std::size_t> cuts;
};

inline TextAndCuts splitTextAndCuts(const std::uint8_t* data, std::size_t size) {
    std::size_t textSize = size;
    std::vector<std::size_t> cuts;
    if (textSize > 0) {
        const std::size_t count = data[--textSize] % 32;
        for (std::size_t i = 0; i < count && textSize > 0; ++i)
            cuts.push_back(data[--textSize]);
    }
    return {std::string_view(reinterpret_cast<const char*>(data), textSize), std::move(cuts)};
}

// The lengths of the pieces that cover a text of textSize bytes: each cut as far as the text
// lasts (empty pieces once it is used up), then whatever the cuts leave in one last piece.
inline std::vector<std::size_t> piecesOf(std::size_t textSize,
                                         const std::vector<std::size_t>& cuts) {
    std::vector<std::size_t> pieces;
    std::size_t left = textSize;
    for (const std::size_t cut : cuts) {
        const std::size_t piece = std::min(cut, left);
        pieces.push_back(piece);
        left -= piece;
    }
    pieces.push_back(left);
    return pieces;
}

} // namespace voidpin::fuzz
