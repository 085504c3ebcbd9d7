// The two readers that see the whole map as it streams to the new file: the face form
// sniffer and the filter of earlier markers. From any text (CR LF normalised, as they get
// it) cut into pieces of any lengths, empty ones too, and fed one byte at a time, both must
// come to what one pass over the whole text gives; a filter that removed nothing must give
// back every byte; and whatever it removed, it removed whole lines.
#include "core/map/text/MapFormatSniffer.h"
#include "core/mark/MarkerEntity.h"
#include "core/mark/MarkerFilter.h"
#include "core/text/LineBreaks.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Outcome {
    voidpin::FaceFormat format;
    std::string kept;
    std::size_t removed;
    bool operator==(const Outcome&) const = default;
};

Outcome streamed(std::string_view text, const std::vector<std::size_t>& pieceSizes) {
    static const voidpin::MarkerLines marker =
        voidpin::MarkerEntityLines({0, 0, 0}, {2, 2, 2}, "RED", "LEAK_MARK", "My_Leak");
    voidpin::MapFormatSniffer sniffer;
    voidpin::MarkerFilter filter(marker[1], marker[2]);
    std::string kept;
    std::size_t fed = 0;
    for (const std::size_t pieceSize : pieceSizes) {
        sniffer.feed(text.data() + fed, pieceSize);
        filter.feed(text.data() + fed, pieceSize, kept);
        fed += pieceSize;
    }
    filter.finish(kept);
    return {sniffer.format(), kept, filter.removed()};
}

// Each removed marker takes whole lines: the kept text is the text with some runs of whole
// lines taken out (the last line may end the text without its break).
bool keptIsTextLessWholeLines(std::string_view text, std::string_view kept) {
    std::size_t t = 0;
    for (std::size_t k = 0; k < kept.size();) {
        const std::size_t keptLineEnd = std::min(kept.find("\r\n", k), kept.size());
        const std::string_view line = kept.substr(k, keptLineEnd + 2 - k);
        // Skip text lines until this one, each at a line start.
        while (t < text.size() && text.substr(t, line.size()) != line) {
            const std::size_t next = text.find("\r\n", t);
            if (next == std::string_view::npos)
                return false;
            t = next + 2;
        }
        if (t >= text.size())
            return false;
        t += line.size();
        k += line.size();
    }
    return true;
}

} // namespace

// As the line-break target, the input gives the text and the piece lengths (see
// splitTextAndCuts); the pieces are cut from the text once it is normalised.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [raw, cuts] = voidpin::fuzz::splitTextAndCuts(data, size);
    voidpin::CrLfNormaliser normaliser;
    std::string text;
    normaliser.feed(raw.data(), raw.size(), text);
    const std::vector<std::size_t> pieces = voidpin::fuzz::piecesOf(text.size(), cuts);

    const Outcome whole = streamed(text, {text.size()});
    FUZZ_CHECK(streamed(text, pieces) == whole, "the pieces give what the whole text gives");
    FUZZ_CHECK(streamed(text, std::vector<std::size_t>(text.size(), 1)) == whole,
               "a byte at a time gives what the whole text gives");
    FUZZ_CHECK(whole.removed > 0 || whole.kept == text, "nothing removed, every byte kept");
    FUZZ_CHECK(whole.removed == 0 || whole.kept.size() < text.size(), "a removal shortens");
    FUZZ_CHECK(keptIsTextLessWholeLines(text, whole.kept), "only whole lines are removed");
    return 0;
}
