// The line-break normaliser, from any bytes cut into pieces of any lengths (empty ones too):
// fed the pieces in order, and fed one byte at a time, it must give what a plain pass over
// the whole text gives, stop at the first NUL byte and nowhere else, and say truly whether
// it has seen any byte and whether its output ends with a line break.
#include "core/text/LineBreaks.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The rule read straight off: a CR LF stays, every other CR and every LF becomes CR LF, and
// the text ends at its first NUL byte.
std::string referenceNormalised(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (c == '\r' || c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Feeds the pieces until one holds a NUL, and checks what the normaliser says of its state.
void checkFedInPieces(std::string_view text, const std::vector<std::size_t>& pieceSizes) {
    const std::string expected = referenceNormalised(text);
    const std::size_t nulAt = text.find('\0');

    voidpin::CrLfNormaliser normaliser;
    std::string out;
    std::size_t fed = 0;
    bool stopped = false;
    for (const std::size_t pieceSize : pieceSizes) {
        const bool accepted = normaliser.feed(text.data() + fed, pieceSize, out);
        fed += pieceSize;
        const bool holdsNul = nulAt < fed;
        FUZZ_CHECK(accepted != holdsNul, "a piece is refused exactly when it holds the NUL");
        if (!accepted) {
            stopped = true;
            break;
        }
        FUZZ_CHECK(normaliser.empty() == (fed == 0), "empty until a byte has been fed");
        const bool outEndsWithBreak = out.size() >= 2 && out.ends_with("\r\n");
        FUZZ_CHECK(normaliser.endsWithLineBreak() == outEndsWithBreak,
                   "ends with a line break exactly when the output so far does");
    }
    FUZZ_CHECK(stopped == (nulAt != std::string_view::npos), "stops at a NUL byte, only there");
    FUZZ_CHECK(out == expected, "the pieces give what the whole text gives");
}

} // namespace

// The input gives the text and the piece lengths (see splitTextAndCuts); whatever of the
// text the pieces leave goes in one last piece.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [text, cuts] = voidpin::fuzz::splitTextAndCuts(data, size);
    checkFedInPieces(text, voidpin::fuzz::piecesOf(text.size(), cuts));

    const std::vector<std::size_t> bytes(text.size(), 1);
    checkFedInPieces(text, bytes);
    return 0;
}
