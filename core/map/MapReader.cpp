#include "core/map/MapReader.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileAccess.h"
#include "core/text/AsciiText.h"
#include "core/text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace voidpin {
namespace {

// Large enough to read a big map at disk speed, small enough to keep memory flat.
constexpr std::size_t kChunkSize = 1 << 16;

// Texture parameters are only passed over: the characters of a number are check enough.
bool looksLikeNumber(std::string_view text) {
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
            return false;
    }
    return digit;
}

// The map's text as words, quoted texts and single-character structure words, with the line
// each starts on. A brace or parenthesis is structure only when it stands alone, so that
// texture names such as "{FENCE" or "(CHAIN" stay whole.
class MapTokenizer {
public:
    enum class Kind { End, Word, Quoted };
    struct Token {
        Kind kind = Kind::End;
        std::string text;
        int line = 0;
        bool is(std::string_view word) const { return kind == Kind::Word && text == word; }
    };

    MapTokenizer(const std::string& path) : m_path(path), m_file(path) {}

    [[noreturn]] void fail(int line) const {
        throw LeakMarkError("Cannot read map " + m_path + " at line " + std::to_string(line));
    }

    int line() const { return m_line; }

    const Token& next() {
        if (m_pushedBack) {
            m_pushedBack = false;
            return m_token;
        }
        read(m_token);
        return m_token;
    }
    // The last token comes again from next().
    void pushBack() { m_pushedBack = true; }

private:
    int peek() {
        if (m_pos == m_size) {
            m_size = m_file.read(m_chunk.get(), kChunkSize);
            m_pos = 0;
            if (m_size == 0)
                return -1;
        }
        return static_cast<unsigned char>(m_chunk[m_pos]);
    }

    // Takes one byte; a CR LF pair, a lone CR or a lone LF is one line break, given as '\n'.
    int take() {
        const int c = peek();
        if (c < 0)
            return c;
        ++m_pos;
        if (c == '\0')
            fail(m_line);
        if (c == '\r') {
            if (peek() == '\n')
                ++m_pos;
            ++m_line;
            return '\n';
        }
        if (c == '\n')
            ++m_line;
        return c;
    }

    static bool isSpace(int c) { return c >= 0 && c <= ' '; }

    void read(Token& token) {
        token.text.clear();
        for (;;) {
            int c = peek();
            while (c >= 0 && isSpace(c) && c != '\0') {
                if (c == ' ' || c == '\t')
                    ++m_pos; // no line break: the byte needs no more than passing
                else
                    take();
                c = peek();
            }
            token.line = m_line;
            if (c < 0) {
                token.kind = Kind::End;
                return;
            }
            take();
            if (c == '"') {
                token.kind = Kind::Quoted;
                for (;;) {
                    const int d = take();
                    if (d < 0 || d == '\n')
                        fail(token.line); // a value that never closes swallows the map
                    if (d == '"')
                        return;
                    token.text += static_cast<char>(d);
                }
            }
            if (c == '/' && peek() == '/') {
                while ((c = peek()) >= 0 && c != '\r' && c != '\n') {
                    if (c == '\0')
                        fail(m_line);
                    ++m_pos;
                }
                continue;
            }
            token.kind = Kind::Word;
            token.text += static_cast<char>(c);
            // A word holds no line break: take the rest of it from the piece in one go.
            while (peek() >= 0) {
                const std::size_t start = m_pos;
                while (m_pos<m_size&& static_cast<unsigned char>(m_chunk[m_pos])> ' ' &&
                       m_chunk[m_pos] != '"')
                    ++m_pos;
                token.text.append(m_chunk.get() + start, m_pos - start);
                if (m_pos < m_size)
                    break;
            }
            return;
        }
    }

    std::string m_path;
    InputFile m_file;
    std::unique_ptr<char[]> m_chunk = std::make_unique<char[]>(kChunkSize);
    std::size_t m_pos = 0;
    std::size_t m_size = 0;
    int m_line = 1;
    Token m_token;
    bool m_pushedBack = false;
};

struct EntityBeingRead {
    std::string classname;
    std::optional<Vec3> origin;
    std::vector<Brush> brushes;
    std::size_t brushCount = 0;
};

std::optional<Vec3> originOf(const std::string& value) {
    Vec3 origin;
    std::size_t pos = 0;
    for (int axis = 0; axis < 3; ++axis) {
        while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t'))
            ++pos;
        const std::size_t start = pos;
        while (pos < value.size() && value[pos] != ' ' && value[pos] != '\t')
            ++pos;
        const auto number = DecimalNumber(std::string_view(value).substr(start, pos - start));
        if (!number || std::fabs(*number) > kFarthestCoordinate)
            return std::nullopt;
        origin[axis] = *number;
    }
    return origin;
}

class MapParser {
public:
    explicit MapParser(const std::string& path) : m_tokens(path) {}

    MapContents parse() {
        for (;;) {
            const auto& token = m_tokens.next();
            if (token.kind == MapTokenizer::Kind::End)
                return std::move(m_contents);
            if (!token.is("{"))
                m_tokens.fail(token.line);
            readEntity();
        }
    }

private:
    void readEntity() {
        EntityBeingRead entity;
        for (;;) {
            const auto& token = m_tokens.next();
            if (token.kind == MapTokenizer::Kind::End)
                m_tokens.fail(m_tokens.line()); // the file ends inside the entity
            if (token.is("}"))
                break;
            if (token.is("{")) {
                readBrush(entity);
                continue;
            }
            if (token.kind != MapTokenizer::Kind::Quoted)
                m_tokens.fail(token.line);
            const std::string key = token.text;
            const auto& value = m_tokens.next();
            if (value.kind != MapTokenizer::Kind::Quoted)
                m_tokens.fail(value.line);
            if (key == "classname")
                entity.classname = value.text;
            else if (key == "origin")
                entity.origin = originOf(value.text);
        }

        ++m_contents.entityCount;
        m_contents.brushCount += entity.brushCount;
        if (EntitySeals(entity.classname)) {
            auto& kept = m_contents.sealingBrushes;
            kept.insert(kept.end(), std::make_move_iterator(entity.brushes.begin()),
                        std::make_move_iterator(entity.brushes.end()));
        } else if (entity.brushCount == 0 && entity.origin) {
            m_contents.pointEntities.push_back({entity.classname, *entity.origin});
        }
    }

    double readCoordinate() {
        const auto& token = m_tokens.next();
        const auto number =
            token.kind == MapTokenizer::Kind::Word ? DecimalNumber(token.text) : std::nullopt;
        if (!number || std::fabs(*number) > kFarthestCoordinate)
            m_tokens.fail(token.line);
        return *number;
    }

    void expectWord(std::string_view word) {
        const auto& token = m_tokens.next();
        if (!token.is(word))
            m_tokens.fail(token.line);
    }

    void readBrush(EntityBeingRead& entity) {
        m_faces.clear();
        bool open = false;
        for (;;) {
            const auto& token = m_tokens.next();
            if (token.kind == MapTokenizer::Kind::End)
                m_tokens.fail(m_tokens.line());
            if (token.is("}"))
                break;
            if (!token.is("("))
                m_tokens.fail(token.line); // brushDef, patchDef and the like are not read
            m_tokens.pushBack();
            std::array<Vec3, 3> points;
            for (auto& point : points) {
                expectWord("(");
                for (int axis = 0; axis < 3; ++axis)
                    point[axis] = readCoordinate();
                expectWord(")");
            }
            m_faces.push_back(points);

            const auto& texture = m_tokens.next();
            if (texture.kind == MapTokenizer::Kind::End || texture.is("(") || texture.is("}"))
                m_tokens.fail(texture.line);
            open = open || TextureLeavesBrushOpen(texture.text);
            const int faceLine = texture.line;
            // Texture offsets, rotation and scale, Valve 220's bracketed axes, Quake 2's
            // content, flags and value: numbers and brackets up to the next face.
            int numbers = 0;
            for (;;) {
                const auto& extra = m_tokens.next();
                if (extra.is("(") || extra.is("}")) {
                    m_tokens.pushBack();
                    break;
                }
                if (extra.kind != MapTokenizer::Kind::Word ||
                    (!extra.is("[") && !extra.is("]") && !looksLikeNumber(extra.text)))
                    m_tokens.fail(extra.line);
                numbers += extra.is("[") || extra.is("]") ? 0 : 1;
            }
            if (numbers < 3)
                m_tokens.fail(faceLine);
        }

        ++entity.brushCount;
        Brush brush;
        if (!open && EntitySeals(entity.classname.empty() ? "worldspawn" : entity.classname) &&
            BrushFromFaces(m_faces, brush))
            entity.brushes.push_back(std::move(brush));
    }

    MapTokenizer m_tokens;
    MapContents m_contents;
    std::vector<std::array<Vec3, 3>> m_faces;
};

} // namespace

bool EntitySeals(std::string_view classname) {
    // ericw-tools qbsp merges func_group (which TrenchBroom also writes for its groups and
    // layers) and the solid members of the func_detail family into the world model, and
    // floods the outside against them; func_detail_illusionary is not solid. sdHLCSG takes
    // func_group and func_detail brushes as world brushes too. Every other brush entity is
    // a model of its own that the flood passes through.
    constexpr std::string_view kSealing[] = {"worldspawn", "func_group", "func_detail",
                                             "func_detail_wall", "func_detail_fence"};
    for (const auto name : kSealing)
        if (SameLettersIgnoringCase(classname, name))
            return true;
    return false;
}

bool TextureLeavesBrushOpen(std::string_view texture) {
    if (!texture.empty() && texture.front() == '*')
        return true; // water, slime and lava are empty space to the leak flood
    const auto slash = texture.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? texture : texture.substr(slash + 1);
    constexpr std::string_view kOpen[] = {"clip",   "hint",    "hintskip",
                                          "origin", "trigger", "aaatrigger"};
    for (const auto open : kOpen)
        if (SameLettersIgnoringCase(name, open))
            return true;
    return false;
}

bool BrushFromFaces(const std::vector<std::array<Vec3, 3>>& faces, Brush& brush) {
    brush.planes.clear();
    brush.planes.reserve(faces.size());
    for (const auto& face : faces) {
        const Vec3 normal = cross(face[0] - face[1], face[2] - face[1]);
        const double size = length(normal);
        if (size < 1e-9)
            continue;
        Plane plane{normal * (1.0 / size), 0};
        plane.distance = dot(plane.normal, face[1]);
        brush.planes.push_back(plane);
    }
    // The corners are where three planes meet inside all others; they give the bounds.
    const std::size_t n = brush.planes.size();
    bool any = false;
    constexpr double kCornerTolerance = 1e-3;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) {
                const Plane& a = brush.planes[i];
                const Plane& b = brush.planes[j];
                const Plane& c = brush.planes[k];
                const Vec3 bc = cross(b.normal, c.normal);
                const double det = dot(a.normal, bc);
                if (std::fabs(det) < 1e-9)
                    continue;
                const Vec3 corner = (bc * a.distance + cross(c.normal, a.normal) * b.distance +
                                     cross(a.normal, b.normal) * c.distance) *
                                    (1.0 / det);
                bool inside = true;
                for (const auto& plane : brush.planes)
                    if (plane.signedDistance(corner) > kCornerTolerance) {
                        inside = false;
                        break;
                    }
                if (!inside)
                    continue;
                if (!any) {
                    brush.bounds = {corner, corner};
                    any = true;
                }
                for (int axis = 0; axis < 3; ++axis) {
                    brush.bounds.min[axis] = std::min(brush.bounds.min[axis], corner[axis]);
                    brush.bounds.max[axis] = std::max(brush.bounds.max[axis], corner[axis]);
                }
            }
    if (!any)
        return false;
    for (int axis = 0; axis < 3; ++axis)
        if (brush.bounds.max[axis] - brush.bounds.min[axis] <= kCornerTolerance)
            return false; // flat: no solid at all
    return true;
}

MapContents ReadMap(const std::string& mapPath) {
    return MapParser(mapPath).parse();
}

} // namespace voidpin
