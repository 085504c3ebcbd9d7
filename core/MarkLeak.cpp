#include "core/MarkLeak.h"

#include "core/FileAccess.h"
#include "core/LeakMarkError.h"
#include "core/LineBreaks.h"

#include <cstring>
#include <memory>

namespace voidpin {
namespace {

// Large enough that a big map streams at disk speed, small enough to keep memory flat.
constexpr std::size_t kChunkSize = 1 << 20;

LeakMarkError holdsNul(const std::string& mapPath) {
    return LeakMarkError("File holds a NUL byte and was left unchanged: " + mapPath);
}

// A map that cannot be read in full, or that holds a NUL byte, is reported as such before a
// failure to write it. When writing fails first, the rest of the map is read to find out.
void checkRestReadable(InputFile& map, const std::string& mapPath, char* chunk) {
    while (const std::size_t got = map.read(chunk, kChunkSize)) {
        if (std::memchr(chunk, '\0', got) != nullptr)
            throw holdsNul(mapPath);
    }
}

// Streams the map through the line-break normalisation into its replacement, then adds the
// marker at the very end. Reading and writing go together, so a large map is read once.
void appendMarker(const std::string& mapPath, const MarkerLines& lines) {
    const auto chunk = std::make_unique<char[]>(kChunkSize);
    InputFile map(mapPath, InputFile::Use::Rewrite);
    try {
        FileReplacement replacement(map);

        CrLfNormaliser normaliser;
        std::string out;
        out.reserve(2 * kChunkSize);
        for (;;) {
            const std::size_t got = map.read(chunk.get(), kChunkSize);
            if (got == 0)
                break;
            out.clear();
            if (!normaliser.feed(chunk.get(), got, out))
                throw holdsNul(mapPath);
            replacement.write(out.data(), out.size());
        }

        // An empty map or one that ends with a line break gets each line followed by CR LF;
        // otherwise each line goes after a CR LF, so the first starts on a line of its own
        // and the file still ends without a break.
        const bool breakAfter = normaliser.empty() || normaliser.endsWithLineBreak();
        out.clear();
        for (const auto& line : lines) {
            if (!breakAfter)
                out += "\r\n";
            out += line;
            if (breakAfter)
                out += "\r\n";
        }
        replacement.write(out.data(), out.size());
        replacement.commit();
    } catch (const WriteFailure&) {
        checkRestReadable(map, mapPath, chunk.get());
        throw;
    }
}

} // namespace

MarkerLines BuildMarker(const std::string& leakPath, const std::string& texture,
                        const std::string& entityClass, const std::string& entityName,
                        const std::string& sizeText, PointAndSize* used) {
    const PointAndSize pointAndSize = ReadPointAndSize(leakPath, sizeText);
    CheckMarkerInputs(pointAndSize.size, texture, entityClass, entityName);
    if (used != nullptr)
        *used = pointAndSize;
    return MarkerEntityLines(pointAndSize.point, pointAndSize.size, texture, entityClass,
                             entityName);
}

MarkResult MarkLeak(const std::string& leakPath, const std::string& mapPath,
                    const std::string& texture, const std::string& entityClass,
                    const std::string& entityName, const std::string& sizeText,
                    PointAndSize* used) {
    if (leakPath.empty() || mapPath.empty())
        return MarkResult::PathsMissing;
    const MarkerLines lines =
        BuildMarker(leakPath, texture, entityClass, entityName, sizeText, used);
    appendMarker(mapPath, lines);
    return MarkResult::Marked;
}

} // namespace voidpin
