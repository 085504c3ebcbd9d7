#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace voidpin {

// Takes earlier leak markers of one entity class and one name out of a map's text as it
// streams past, so that a new mark replaces them instead of piling up.
//
// A marker is an entity in exactly the thirteen lines Voidpin writes: "{", the classname
// line, the targetname line, "health" "1", "{", six faces of three integer points, a
// texture and a Valve 220, standard or Quake 2 tail of integers, "}", "}"; or in the sixteen
// of a brushDef marker, whose six faces stand between "brushDef", "{" and a third "}" and
// carry its texture matrix. Its point, size and texture may be any. Anything else, a near miss
// included, passes through byte for byte. A removed marker takes its own line breaks with it; the
// text around it stays.
//
// The text comes in CR LF normalised and in pieces cut anywhere. At most one candidate
// marker is held back at a time, and it is given up as soon as a line of it does not fit
// or grows past the longest a marker's line can be, so memory stays small and flat.
class MarkerFilter {
public:
    // The classname and targetname lines as the new marker has them, without line breaks.
    MarkerFilter(std::string_view classLine, std::string_view nameLine);

    // Appends to `kept` the part of the piece that is sure to stay.
    void feed(const char* data, std::size_t size, std::string& kept);
    // The text has ended: appends what was still held back unless it is a whole marker.
    void finish(std::string& kept);

    std::size_t removed() const { return m_removed; }

private:
    enum class LineShape { Blank, OpenBrace, CloseBrace, Other };

    const char* pass(const char* p, const char* end, std::string& kept);
    const char* hold(const char* p, const char* end, std::string& kept);
    void endLine();
    void release(std::string& kept);
    bool lineFits(std::size_t index, std::string_view line) const;
    std::size_t longestLine(std::size_t index) const;
    std::size_t lineCount() const;

    std::string m_classLine;
    std::string m_nameLine;

    // Outside a marker: brace lines count the depth, so that only a top-level "{" can start
    // one (a brush's "{" lies inside an entity).
    int m_depth = 0;
    bool m_atLineStart = true;
    bool m_mayHoldHere = true; // false at the "{" of a candidate just given up
    LineShape m_shape = LineShape::Blank;

    bool m_holding = false;
    std::string m_held;              // the candidate's text so far, its line breaks included
    std::size_t m_heldLineStart = 0; // where its unfinished line starts in m_held
    std::size_t m_linesMatched = 0;
    bool m_brushDef = false; // the candidate's brush is a brushDef block
    std::size_t m_removed = 0;
};

} // namespace voidpin
