#include "core/map/text/MapFormatSniffer.h"

#include "core/text/AsciiText.h"
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace voidpin {
namespace {

// Enough of a comment for "Format: Quake2 (Valve)", and of a face line for its tail after
// texture names of any sensible length.
constexpr std::size_t kCommentKept = 64;
constexpr std::size_t kFaceKept = 4096;

// As the Quake tools parse a map: every control byte and the space separate tokens.
bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && !isBlank(text[at]))
            ++at;
        if (at > start)
            words.push_back(text.substr(start, at - start));
    }
    return words;
}

// The form of a face line, from its first "(" on: what follows the three points' closing
// ")" and the texture.
FaceFormat faceFormatOf(std::string_view face, bool brushDef) {
    std::size_t at = 0;
    // A brushDef face's texture matrix, "( ( a b c ) ( d e f ) )", closes three times more.
    for (int point = 0; point < (brushDef ? 6 : 3); ++point) {
        at = face.find(')', at);
        if (at == std::string_view::npos)
            return brushDef ? FaceFormat::BrushDefQuake3 : FaceFormat::Standard;
        ++at;
    }
    const auto words = wordsOf(face.substr(at)); // the texture, then the tail
    if (brushDef)
        return words.size() >= 1 + 3 ? FaceFormat::BrushDefQuake3 : FaceFormat::BrushDef;
    if (words.size() > 1 && words[1].front() == '[') {
        // Valve 220: two bracketed axes, then rotation and scales, maybe then Quake 2's three.
        std::size_t closed = 0, afterAxes = words.size();
        for (std::size_t i = 1; i < words.size() && closed < 2; ++i) {
            if (words[i].back() == ']' && ++closed == 2)
                afterAxes = i + 1;
        }
        return words.size() - afterAxes >= 6 ? FaceFormat::Quake2Valve : FaceFormat::Valve;
    }
    // Standard: offsets, rotation and scales, maybe then Quake 2's three.
    return words.size() >= 1 + 8 ? FaceFormat::Quake2 : FaceFormat::Standard;
}

// The form a header comment names, as editors write it: "Format: Valve".
std::optional<FaceFormat> headerFormatOf(std::string_view comment) {
    constexpr std::string_view label = "Format:";
    const auto start = comment.find_first_not_of(" \t");
    if (start == std::string_view::npos ||
        !SameLettersIgnoringCase(comment.substr(start, label.size()), label))
        return std::nullopt;
    std::string_view name = comment.substr(start + label.size());
    name.remove_prefix(std::min(name.size(), name.find_first_not_of(" \t")));
    name = name.substr(0, name.find_last_not_of(" \t") + 1);
    if (SameLettersIgnoringCase(name, "Standard"))
        return FaceFormat::Standard;
    if (SameLettersIgnoringCase(name, "Valve"))
        return FaceFormat::Valve;
    if (SameLettersIgnoringCase(name, "Quake2"))
        return FaceFormat::Quake2;
    if (SameLettersIgnoringCase(name, "Quake2 (Valve)"))
        return FaceFormat::Quake2Valve;
    return std::nullopt;
}

} // namespace

void MapFormatSniffer::feed(const char* data, std::size_t size) {
    // Runs that cannot hold anything of interest (a word, a quoted text, a comment that is no
    // header) are skipped in tight loops: a map without brushes is read to its end.
    const char* p = data;
    const char* const end = data + size;
    const auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
    while (p < end && m_state != State::Decided) {
        switch (m_state) {
        case State::BetweenTokens:
            while (p < end && isBlank(*p))
                ++p;
            if (p < end)
                startToken(*p++);
            break;
        case State::Slash:
            if (*p == '/') {
                m_state = State::Comment;
                m_token.clear();
            } else {
                m_state = isBlank(*p) ? State::BetweenTokens : State::Word;
            }
            ++p;
            break;
        case State::Comment:
        case State::Face: {
            const bool wanted = m_state == State::Face || (!m_entitySeen && !m_headerFormat);
            const std::size_t limit = m_state == State::Face ? kFaceKept : kCommentKept;
            const char* const start = p;
            while (p < end && !isLineEnd(*p))
                ++p;
            if (wanted)
                keep(start, p, limit);
            if (p == end)
                break;
            if (m_state == State::Face)
                m_state = State::Decided;
            else
                endComment();
            ++p;
            break;
        }
        case State::Quoted: {
            const void* close = std::memchr(p, '"', static_cast<std::size_t>(end - p));
            p = close == nullptr ? end : static_cast<const char*>(close) + 1;
            if (close != nullptr)
                m_state = State::BetweenTokens;
            break;
        }
        case State::RestOfLine: {
            const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            p = lineEnd == nullptr ? end : static_cast<const char*>(lineEnd) + 1;
            if (lineEnd != nullptr)
                m_state = State::BetweenTokens;
            break;
        }
        case State::Word: {
            const char* const start = p;
            while (p < end && !isBlank(*p))
                ++p;
            if (m_depth == 2)
                keep(start, p, kCommentKept);
            if (p < end) {
                endWord();
                ++p;
            }
            break;
        }
        case State::Decided:
            break;
        }
    }
}

void MapFormatSniffer::startToken(char c) {
    switch (c) {
    case '{':
        ++m_depth;
        m_entitySeen = true;
        break;
    case '}':
        m_depth = std::max(m_depth - 1, 0);
        break;
    case '"':
        m_state = State::Quoted;
        break;
    case '/':
        m_state = State::Slash;
        break;
    case '(':
        // A face is a line of a brush, which lies inside an entity, or of a brushDef block
        // inside that: other deeper text (a Quake 3 patch's control points) is not a face.
        if (m_depth == (m_brushDef ? 3 : 2)) {
            m_state = State::Face;
            m_token.assign(1, c);
            break;
        }
        [[fallthrough]];
    default:
        // Outside a brush only quoted texts, comments and braces mean anything: a line that
        // starts with anything else holds no face and is passed over whole, so that a large
        // map without brushes still reads at speed.
        m_state = m_depth == 2 ? State::Word : State::RestOfLine;
        m_token.assign(1, c);
    }
}

void MapFormatSniffer::keep(const char* from, const char* to, std::size_t limit) {
    m_token.append(from, std::min(static_cast<std::size_t>(to - from),
                                  limit - std::min(limit, m_token.size())));
}

void MapFormatSniffer::endWord() {
    m_state = State::BetweenTokens;
    // A brush that opens with this word holds its faces one block deeper.
    if (m_depth == 2 && m_token == "brushDef")
        m_brushDef = true;
}

void MapFormatSniffer::endComment() {
    m_state = State::BetweenTokens;
    if (!m_entitySeen && !m_headerFormat)
        m_headerFormat = headerFormatOf(m_token);
}

FaceFormat MapFormatSniffer::format() const {
    // A face that ends the map without a line break is still a whole face.
    if (m_state == State::Decided || m_state == State::Face)
        return faceFormatOf(m_token, m_brushDef);
    // A comment that ends the map without a line break is still a whole comment.
    if (m_state == State::Comment && !m_entitySeen && !m_headerFormat) {
        if (const auto named = headerFormatOf(m_token))
            return *named;
    }
    return m_headerFormat.value_or(FaceFormat::Valve);
}

} // namespace voidpin
