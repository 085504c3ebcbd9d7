#include "core/mend/WallFaces.h"

#include "core/text/NumberText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

namespace voidpin {
namespace {

// How far past a brush's opening brace its first face may stand: "brushDef" and its own brace.
constexpr int kLinesBeforeFirstFace = 3;

class LineCursor {
public:
    explicit LineCursor(std::string_view line) : m_line(line) {}

    void skipSpace() {
        while (m_at < m_line.size() && std::isspace(static_cast<unsigned char>(m_line[m_at])))
            ++m_at;
    }
    bool take(char c) {
        skipSpace();
        if (m_at < m_line.size() && m_line[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool peek(char c) {
        skipSpace();
        return m_at < m_line.size() && m_line[m_at] == c;
    }
    std::optional<double> number() {
        skipSpace();
        const std::size_t start = m_at;
        while (m_at < m_line.size() && !std::isspace(static_cast<unsigned char>(m_line[m_at])) &&
               m_line[m_at] != ')' && m_line[m_at] != '(')
            ++m_at;
        return DecimalNumber(m_line.substr(start, m_at - start));
    }
    // A word, or a quoted text with its quotes.
    std::string_view word() {
        skipSpace();
        const std::size_t start = m_at;
        if (m_at < m_line.size() && m_line[m_at] == '"') {
            const std::size_t close = m_line.find('"', m_at + 1);
            m_at = close == std::string_view::npos ? m_line.size() : close + 1;
        } else {
            while (m_at < m_line.size() && !std::isspace(static_cast<unsigned char>(m_line[m_at])))
                ++m_at;
        }
        return m_line.substr(start, m_at - start);
    }
    std::size_t position() {
        skipSpace();
        return m_at;
    }
    std::size_t here() const { return m_at; }
    std::string_view between(std::size_t from, std::size_t to) const {
        return m_line.substr(from, to - from);
    }
    std::string_view rest() {
        skipSpace();
        std::string_view rest = m_line.substr(m_at);
        const std::size_t comment = rest.find("//");
        if (comment != std::string_view::npos)
            rest = rest.substr(0, comment);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
            rest.remove_suffix(1);
        return rest;
    }

private:
    std::string_view m_line;
    std::size_t m_at = 0;
};

std::optional<Vec3> point(LineCursor& cursor) {
    if (!cursor.take('('))
        return std::nullopt;
    Vec3 p;
    for (int axis = 0; axis < 3; ++axis) {
        const auto n = cursor.number();
        if (!n)
            return std::nullopt;
        p[axis] = *n;
    }
    if (!cursor.take(')'))
        return std::nullopt;
    return p;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool ReadFaceLine(std::string_view line, WallFace& face) {
    LineCursor cursor(line);
    Vec3 points[3];
    for (Vec3& p : points) {
        const auto read = point(cursor);
        if (!read)
            return false;
        p = *read;
    }
    const Vec3 normal = cross(points[0] - points[1], points[2] - points[1]);
    const double size = length(normal);
    if (size < 1e-9)
        return false;
    face.plane.normal = normal * (1.0 / size);
    face.plane.distance = dot(face.plane.normal, points[1]);
    face.matrix.clear();
    if (cursor.peek('(')) {
        // Kept as written: its numbers are the texture's scale and turn to the last digit.
        const std::size_t start = cursor.position();
        cursor.take('(');
        for (int row = 0; row < 2; ++row)
            if (!point(cursor))
                return false;
        if (!cursor.take(')'))
            return false;
        face.matrix = std::string(cursor.between(start, cursor.here()));
    }
    face.texture = std::string(cursor.word());
    if (face.texture.empty())
        return false;
    face.tail = std::string(cursor.rest());
    return true;
}

std::vector<WallFace> FacesOfBrushAt(const std::vector<std::string_view>& lines, int braceLine) {
    std::vector<WallFace> faces;
    if (braceLine < 1)
        return faces;
    auto at = static_cast<std::size_t>(braceLine - 1);
    const std::size_t lastBeforeFace = at + kLinesBeforeFirstFace;
    while (at < lines.size() && at <= lastBeforeFace && trimmed(lines[at]).substr(0, 1) != "(")
        ++at;
    for (; at < lines.size(); ++at) {
        WallFace face;
        if (!ReadFaceLine(lines[at], face))
            break;
        faces.push_back(std::move(face));
    }
    return faces;
}

std::string MapNumber(double value) {
    if (value == std::round(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string written = text;
    while (written.back() == '0')
        written.pop_back();
    if (written.back() == '.')
        written.pop_back();
    return written == "-0" ? "0" : written;
}

std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // CR LF is one break; a lone CR or LF is one too, as the map reader counts lines.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

} // namespace voidpin
