#include "core/mark/MarkLeak.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileAccess.h"
#include "core/map/text/MapFormatSniffer.h"
#include "core/mark/MarkerFilter.h"
#include "core/text/LineBreaks.h"

#include <cstring>
#include <memory>
#include <optional>

namespace voidpin {
namespace {

// The marker's inputs once read and checked: what the lines are drawn from once the map has
// been read and its face form is known.
struct MarkerInputs {
    PointAndSize pointAndSize;
    const std::string& texture;
    const std::string& entityClass;
    const std::string& entityName;
    const std::vector<LeakPoint>& morePoints;

    MarkerLines lines(FaceFormat format) const { return linesAt(pointAndSize.point, format); }
    MarkerLines linesAt(const LeakPoint& point, FaceFormat format) const {
        return MarkerEntityLines(point, pointAndSize.size, texture, entityClass, entityName,
                                 format);
    }
};

// The leak file is read before the size text, and both before the texts are checked; a given
// point leaves the leak file unread.
MarkerInputs readMarkerInputs(const LeakMarkRequest& request) {
    const PointAndSize pointAndSize =
        request.point ? PointAndSize{*request.point, MarkerSizeFromText(request.sizeText)}
                      : ReadPointAndSize(request.leakPath, request.sizeText);
    CheckMarkerInputs(pointAndSize.size, request.texture, request.entityClass, request.entityName);
    return {pointAndSize, request.texture, request.entityClass, request.entityName,
            request.morePoints};
}

LeakMarkError holdsNul(const std::string& mapPath) {
    return LeakMarkError("File holds a NUL byte and was left unchanged: " + mapPath);
}

// A map that cannot be read in full, or that holds a NUL byte, is reported as such before a
// failure to write it. When writing fails first, the rest of the map is read to find out.
void checkRestReadable(InputFile& map, const std::string& mapPath, char* chunk) {
    while (const std::size_t got = map.read(chunk, kMapChunkSize)) {
        if (std::memchr(chunk, '\0', got) != nullptr)
            throw holdsNul(mapPath);
    }
}

// Where the map's text, as it goes to the new file, has got to: the marker's line breaks
// depend on how it ends.
class TextEnd {
public:
    void note(const std::string& text) {
        if (text.empty())
            return;
        m_empty = false;
        m_endsWithBreak = text.back() == '\n';
    }
    // An empty map or one that ends with a line break gets each marker line followed by
    // CR LF; otherwise each goes after a CR LF, so the first starts on a line of its own and
    // the file still ends without a break.
    bool breaksGoAfterLines() const { return m_empty || m_endsWithBreak; }

private:
    bool m_empty = true;
    bool m_endsWithBreak = false;
};

// Streams the map through the line-break normalisation (and, when asked, the removal of
// earlier markers) into its replacement, then adds the marker at the very end. Reading and
// writing go together, so a large map is read once; its face form is picked up on the way,
// as the marker is drawn only after the map's last byte.
void appendMarker(const std::string& mapPath, const MarkerInputs& marker,
                  const MarkOptions& options, MarkReport& report) {
    const auto chunk = std::make_unique<char[]>(kMapChunkSize);
    InputFile map(mapPath, InputFile::Use::Rewrite);
    try {
        FileReplacement replacement(map);

        CrLfNormaliser normaliser;
        std::optional<MarkerFilter> filter;
        if (options.replaceEarlierMarkers) {
            // The key lines do not depend on the face form.
            const MarkerLines keys = marker.lines(FaceFormat::Valve);
            filter.emplace(keys[1], keys[2]);
        }
        MapFormatSniffer sniffer;
        TextEnd end;
        const auto keep = [&](const std::string& text) {
            sniffer.feed(text.data(), text.size());
            end.note(text);
            replacement.write(text.data(), text.size());
        };

        std::string normalised, kept;
        normalised.reserve(2 * kMapChunkSize);
        for (;;) {
            const std::size_t got = map.read(chunk.get(), kMapChunkSize);
            if (got == 0)
                break;
            normalised.clear();
            if (!normaliser.feed(chunk.get(), got, normalised))
                throw holdsNul(mapPath);
            if (!filter) {
                keep(normalised);
                continue;
            }
            kept.clear();
            filter->feed(normalised.data(), normalised.size(), kept);
            keep(kept);
        }
        if (filter) {
            kept.clear();
            filter->finish(kept);
            keep(kept);
            report.markersRemoved = filter->removed();
        }

        const FaceFormat format = options.faceFormat.value_or(sniffer.format());
        report.faceFormat = format;
        const bool breakAfter = end.breaksGoAfterLines();
        std::string out;
        std::vector<LeakPoint> places{marker.pointAndSize.point};
        places.insert(places.end(), marker.morePoints.begin(), marker.morePoints.end());
        for (const LeakPoint& place : places)
            for (const auto& line : marker.linesAt(place, format)) {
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

MarkReport Mark(const LeakMarkRequest& request) {
    MarkReport report;
    if ((!request.point && request.leakPath.empty()) || request.mapPath.empty())
        return report;
    // The leak file and the texts are read and checked before the map is opened.
    const MarkerInputs marker = readMarkerInputs(request);
    report.used = marker.pointAndSize;
    appendMarker(request.mapPath, marker, request.options, report);
    report.result = MarkResult::Marked;
    return report;
}

MarkerLines BuildMarker(const LeakMarkRequest& request) {
    return readMarkerInputs(request).lines(request.options.faceFormat.value_or(FaceFormat::Valve));
}

MarkResult MarkLeak(const std::string& leakPath, const std::string& mapPath,
                    const std::string& texture, const std::string& entityClass,
                    const std::string& entityName, const std::string& sizeText,
                    PointAndSize* used) {
    const MarkReport report = Mark({.leakPath = leakPath,
                                    .point = std::nullopt,
                                    .morePoints = {},
                                    .mapPath = mapPath,
                                    .texture = texture,
                                    .entityClass = entityClass,
                                    .entityName = entityName,
                                    .sizeText = sizeText,
                                    .options = {}});
    if (used != nullptr && report.result == MarkResult::Marked)
        *used = report.used;
    return report.result;
}

} // namespace voidpin
