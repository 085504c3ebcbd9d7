#include "core/files/FileFacts.h"

#include <windows.h>

namespace voidpin {

std::optional<FileFacts> LookUpFile(const std::string& path) {
    // Paths are 8-bit text in the system's ANSI code page, as everywhere in the program.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    FileFacts facts;
    facts.regularFile =
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    // FILETIME counts 100-nanosecond steps.
    const std::uint64_t ticks = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                data.ftLastWriteTime.dwLowDateTime;
    facts.modified = static_cast<std::int64_t>(ticks) * 100;
    facts.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return facts;
}

std::optional<std::vector<std::string>> NamesInFolder(const std::string& folder) {
    if (folder.empty())
        return std::nullopt;
    const char last = folder.back();
    const std::string pattern = folder + (last == '\\' || last == '/' ? "*" : "\\*");
    WIN32_FIND_DATAA entry{};
    const HANDLE listing = FindFirstFileA(pattern.c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<std::string> names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return names;
}

} // namespace voidpin
