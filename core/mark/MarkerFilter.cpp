#include "core/mark/MarkerFilter.h"

#include "core/mark/MarkerEntity.h"

#include <algorithm>
#include <cstring>

namespace voidpin {
namespace {

// A marker's face line is nine numbers, a texture and a short tail; this leaves room for any
// texture name an editor accepts.
constexpr std::size_t kLongestFace = 4096;
constexpr std::string_view kHealthLine = "\"health\" \"1\"";
// A brushDef marker's brush opens with this word where another's first face is.
constexpr std::size_t kBrushDefLine = 5;
constexpr std::string_view kBrushDefWord = "brushDef";

// Reads a face line exactly as Voidpin writes one: single spaces, integers only.
class FaceReader {
public:
    explicit FaceReader(std::string_view line) : m_rest(line) {}

    bool text(std::string_view expected) {
        if (m_rest.substr(0, expected.size()) != expected)
            return false;
        m_rest.remove_prefix(expected.size());
        return true;
    }
    bool integer() {
        std::size_t at = !m_rest.empty() && m_rest.front() == '-' ? 1 : 0;
        const std::size_t digitsStart = at;
        while (at < m_rest.size() && m_rest[at] >= '0' && m_rest[at] <= '9')
            ++at;
        if (at == digitsStart)
            return false;
        m_rest.remove_prefix(at);
        return true;
    }
    // " n" a number of times.
    bool numbers(int count) {
        for (int i = 0; i < count; ++i) {
            if (!text(" ") || !integer())
                return false;
        }
        return true;
    }
    bool point() {
        return text("( ") && integer() && text(" ") && integer() && text(" ") && integer() &&
               text(" ) ");
    }
    // A texture: one word, as the marker's texture is checked to be.
    bool word() {
        const std::size_t length = std::min(m_rest.find_first_of(" \t\""), m_rest.size());
        m_rest.remove_prefix(length);
        return length > 0;
    }
    bool valveAxis() { return text(" [") && numbers(4) && text(" ]"); }
    bool atEnd() const { return m_rest.empty(); }
    bool startsWith(std::string_view expected) const {
        return m_rest.substr(0, expected.size()) == expected;
    }

private:
    std::string_view m_rest;
};

bool isMarkerFace(std::string_view line) {
    FaceReader face(line);
    if (!face.point() || !face.point() || !face.point() || !face.word())
        return false;
    const bool tailFits = face.startsWith(" [")
                              ? face.valveAxis() && face.valveAxis() && face.numbers(3)
                              : face.numbers(5);
    // Quake 2's surface contents, flags and value may follow either tail.
    return tailFits && (face.atEnd() || (face.numbers(3) && face.atEnd()));
}

bool isBrushDefMarkerFace(std::string_view line) {
    FaceReader face(line);
    if (!face.point() || !face.point() || !face.point() || !face.text(kBrushDefMatrix.substr(1)) ||
        !face.text(" ") || !face.word())
        return false;
    // Quake 3's surface contents, flags and value may follow.
    return face.atEnd() || (face.numbers(3) && face.atEnd());
}

} // namespace

MarkerFilter::MarkerFilter(std::string_view classLine, std::string_view nameLine)
    : m_classLine(classLine), m_nameLine(nameLine) {}

void MarkerFilter::feed(const char* data, std::size_t size, std::string& kept) {
    const char* p = data;
    const char* const end = data + size;
    while (p < end)
        p = m_holding ? hold(p, end, kept) : pass(p, end, kept);
}

void MarkerFilter::finish(std::string& kept) {
    while (m_holding) {
        // A marker whose last "}" ends the map, without a line break after it.
        if (m_linesMatched == lineCount() - 1 &&
            std::string_view(m_held).substr(m_heldLineStart) == "}") {
            ++m_removed;
            m_held.clear();
            m_holding = false;
            break;
        }
        release(kept);
    }
}

const char* MarkerFilter::pass(const char* p, const char* end, std::string& kept) {
    const char* const run = p;
    while (p < end) {
        if (m_atLineStart) {
            if (m_depth == 0 && *p == '{' && m_mayHoldHere) {
                kept.append(run, static_cast<std::size_t>(p - run));
                m_holding = true;
                m_held.clear();
                m_heldLineStart = 0;
                m_linesMatched = 0;
                m_brushDef = false;
                return p;
            }
            m_mayHoldHere = true;
            m_atLineStart = false;
            m_shape = LineShape::Blank;
        }
        if (m_shape == LineShape::Other) {
            // Nothing more of this line matters: on to its end at memory speed.
            const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (lineEnd == nullptr) {
                p = end;
                break;
            }
            p = static_cast<const char*>(lineEnd) + 1;
            endLine();
            continue;
        }
        const char c = *p++;
        if (c == '\n')
            endLine();
        else if (c == '{' || c == '}')
            m_shape = m_shape == LineShape::Blank
                          ? (c == '{' ? LineShape::OpenBrace : LineShape::CloseBrace)
                          : LineShape::Other;
        else if (c != ' ' && c != '\t' && c != '\r')
            m_shape = LineShape::Other;
    }
    kept.append(run, static_cast<std::size_t>(p - run));
    return p;
}

void MarkerFilter::endLine() {
    if (m_shape == LineShape::OpenBrace)
        ++m_depth;
    else if (m_shape == LineShape::CloseBrace)
        m_depth = std::max(m_depth - 1, 0);
    m_atLineStart = true;
}

const char* MarkerFilter::hold(const char* p, const char* end, std::string& kept) {
    while (p < end) {
        // Held bytes stop one past the longest the line may be with its CR LF, so a line too
        // long to fit is known without holding more of it.
        const std::size_t lineSoFar = m_held.size() - m_heldLineStart;
        const std::size_t room = longestLine(m_linesMatched) + 2 + 1 - lineSoFar;
        const std::size_t available = std::min(room, static_cast<std::size_t>(end - p));
        const void* lineEnd = std::memchr(p, '\n', available);
        const char* const stop = lineEnd ? static_cast<const char*>(lineEnd) + 1 : p + available;
        m_held.append(p, static_cast<std::size_t>(stop - p));
        p = stop;
        if (lineEnd == nullptr) {
            if (m_held.size() - m_heldLineStart > longestLine(m_linesMatched) + 2)
                release(kept);
            return p;
        }
        std::string_view line(m_held);
        line = line.substr(m_heldLineStart, m_held.size() - m_heldLineStart - 1);
        if (line.empty() || line.back() != '\r') {
            release(kept);
            return p;
        }
        line.remove_suffix(1);
        if (!lineFits(m_linesMatched, line)) {
            release(kept);
            return p;
        }
        m_heldLineStart = m_held.size();
        if (m_linesMatched == kBrushDefLine && line == kBrushDefWord)
            m_brushDef = true;
        if (++m_linesMatched == lineCount()) {
            ++m_removed;
            m_held.clear();
            m_holding = false;
            m_atLineStart = true;
            return p;
        }
    }
    return p;
}

void MarkerFilter::release(std::string& kept) {
    // The candidate goes out as ordinary text, read again for line shapes and depth; its
    // first "{" may not start a candidate again, but anything after it may.
    std::string held;
    held.swap(m_held);
    m_holding = false;
    m_atLineStart = true;
    m_mayHoldHere = false;
    feed(held.data(), held.size(), kept);
}

bool MarkerFilter::lineFits(std::size_t index, std::string_view line) const {
    switch (index) {
    case 0:
    case 4:
        return line == "{";
    case 1:
        return line == m_classLine;
    case 2:
        return line == m_nameLine;
    case 3:
        return line == kHealthLine;
    default:
        break;
    }
    if (index == kBrushDefLine && line == kBrushDefWord)
        return true;
    if (m_brushDef) {
        if (index == kBrushDefLine + 1)
            return line == "{";
        if (index < kBrushDefLine + 8)
            return isBrushDefMarkerFace(line);
        return line == "}";
    }
    if (index < kMarkerLineCount - 2)
        return isMarkerFace(line);
    return line == "}";
}

std::size_t MarkerFilter::longestLine(std::size_t index) const {
    switch (index) {
    case 1:
        return m_classLine.size();
    case 2:
        return m_nameLine.size();
    case 3:
        return kHealthLine.size();
    case 0:
    case 4:
        return 1;
    default:
        break;
    }
    if (index == kBrushDefLine)
        return std::max(kBrushDefWord.size(), kLongestFace);
    const bool face = m_brushDef ? index > kBrushDefLine + 1 && index < kBrushDefLine + 8
                                 : index < kMarkerLineCount - 2;
    return face ? kLongestFace : 1;
}

std::size_t MarkerFilter::lineCount() const {
    return m_brushDef ? kBrushDefMarkerLineCount : kMarkerLineCount;
}

} // namespace voidpin
