#pragma once

#include "core/map/text/FaceFormat.h"

#include <cstddef>
#include <optional>
#include <string>

namespace voidpin {

// Finds out, from a map's text fed in pieces as it streams past, which face form its brushes
// use, so that the marker appended at the end can use the same. Reads only up to the first
// brush face and holds at most one short token meanwhile, so it costs nothing measurable on
// a large map.
//
// The first brush face decides: brushDef when its brush is a "brushDef" block, Valve 220
// when its texture axes are in square brackets, standard otherwise, each followed by the
// three surface numbers of Quake 2 and 3 when the face carries them. Patches are no brushes. A map
// without any brush face is judged by its header comment as editors write it
// ("// Format: Valve"), else taken as Valve 220, the form the marker always had (a worldspawn
// "mapversion" "220" says Valve 220 too, so it needs no reading of its own).
// The text comes CR LF normalised.
class MapFormatSniffer {
public:
    void feed(const char* data, std::size_t size);
    // The form of the map fed so far, taken as the whole map.
    FaceFormat format() const;

private:
    enum class State { BetweenTokens, Slash, Comment, Quoted, Word, RestOfLine, Face, Decided };

    void startToken(char c);
    void endComment();
    void endWord();
    // Adds the bytes to the token being read, up to the limit of its whole length.
    void keep(const char* from, const char* to, std::size_t limit);

    State m_state = State::BetweenTokens;
    int m_depth = 0;           // 1 inside an entity, 2 inside one of its brushes
    bool m_brushDef = false;   // the first brush is a brushDef block
    bool m_entitySeen = false; // a header comment comes before the first entity
    std::string m_token;       // the comment or face being read, cut at a limit
    std::optional<FaceFormat> m_headerFormat;
};

} // namespace voidpin
