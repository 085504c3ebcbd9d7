#include "core/map/text/MapReader.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileAccess.h"
#include "core/map/text/ShaderScripts.h"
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

    MapTokenizer(const std::string& path, InputFile::Use use) : m_path(path), m_file(path, use) {}

    [[noreturn]] void fail(int line) const {
        throw LeakMarkError("Cannot read map " + m_path + " at line " + std::to_string(line));
    }

    int line() const { return m_line; }
    // What a "// Game: ..." comment before the first entity names, as editors write it.
    const std::string& headerGame() const { return m_headerGame; }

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

    void noteHeaderComment() {
        constexpr std::string_view label = "Game:";
        const auto at = m_comment.find_first_not_of("/ \t");
        if (at != std::string::npos &&
            SameLettersIgnoringCase(std::string_view(m_comment).substr(at, label.size()), label))
            m_headerGame = m_comment.substr(at + label.size());
    }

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
                std::string* kept = m_tokensSeen ? nullptr : &m_comment;
                if (kept)
                    kept->clear();
                while ((c = peek()) >= 0 && c != '\r' && c != '\n') {
                    if (c == '\0')
                        fail(m_line);
                    if (kept && kept->size() < kCommentKept)
                        *kept += static_cast<char>(c);
                    ++m_pos;
                }
                if (kept)
                    noteHeaderComment();
                continue;
            }
            m_tokensSeen = true;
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
    static constexpr std::size_t kCommentKept = 64;
    bool m_tokensSeen = false;
    std::string m_comment;
    std::string m_headerGame;
};

struct EntityBeingRead {
    std::string classname;
    std::optional<Vec3> origin;
    bool originKey = false;
    int line = 0; // of the "origin" key, else of the opening brace
    bool noFill = false;
    bool patches = false;
    std::optional<Vec3> originBrushCentre;
    bool detailLevelSet = false;
    bool wad = false;
    std::size_t firstBrush = 0; // its brushes are the map's from here on
    std::size_t brushCount = 0;
};

// A brush as read, before the game and so its sealing are known.
struct BrushRead {
    Brush brush;
    BrushMaterial material;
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
        if (!number)
            return std::nullopt; // a compiler reads any finite number, however far off
        origin[axis] = *number;
    }
    return origin;
}

class MapParser {
public:
    MapParser(const std::string& path, const MapReadOptions& options)
        : m_path(path),
          m_tokens(path, options.othersMayWrite ? InputFile::Use::Watch : InputFile::Use::Read),
          m_options(options) {
        readShaderScripts();
    }

    MapContents parse() {
        for (;;) {
            const auto& token = m_tokens.next();
            if (token.kind == MapTokenizer::Kind::End)
                break;
            if (!token.is("{"))
                m_tokens.fail(token.line);
            readEntity(token.line);
        }
        m_signs.headerGame = m_tokens.headerGame();
        m_contents.game =
            m_options.game.value_or(m_options.compiler && OnlyGameOf(*m_options.compiler)
                                        ? *OnlyGameOf(*m_options.compiler)
                                        : GameOfMap(m_signs, m_options.traceCompilerGame));
        m_contents.compiler = m_options.compiler.value_or(DefaultCompilerOf(m_contents.game));
        if (!CompilesFor(m_contents.compiler, m_contents.game))
            throw LeakMarkError(m_path + " reads as a " + std::string(NameOf(m_contents.game)) +
                                " map, which " + std::string(NameOf(m_contents.compiler)) +
                                " does not compile: name its game with --game");
        if (m_contents.game == Game::Quake3 && !m_shaderError.empty())
            throw LeakMarkError(m_shaderError);
        if (!m_options.shaderFolder.empty() && m_contents.game != Game::Quake3)
            throw LeakMarkError("Shader scripts are for Quake 3 maps, and " + m_path +
                                " is read as a " + std::string(NameOf(m_contents.game)) + " map");
        for (auto& read : m_brushes)
            if (BrushSeals(read.material, m_contents.game, m_contents.compiler))
                m_contents.sealingBrushes.push_back(std::move(read.brush));
            else if (m_options.keepOtherBrushes)
                m_contents.otherBrushes.push_back(std::move(read.brush));
        return std::move(m_contents);
    }

private:
    // The scripts are read before the map, whose game is only known at its end; those found
    // beside the map fail it only when it is a Quake 3 map.
    void readShaderScripts() {
        if (m_options.game && *m_options.game != Game::Quake3)
            return;
        if (!m_options.shaderFolder.empty()) {
            m_shaders = ReadShaderScripts(m_options.shaderFolder);
            return;
        }
        const std::string beside = ShaderFolderBesideMap(m_path);
        if (beside.empty())
            return;
        try {
            m_shaders = ReadShaderScripts(beside);
        } catch (const LeakMarkError& error) {
            m_shaderError = error.what();
        }
    }

    void readEntity(int line) {
        EntityBeingRead entity;
        entity.line = line;
        entity.firstBrush = m_brushes.size();
        for (;;) {
            const auto& token = m_tokens.next();
            if (token.kind == MapTokenizer::Kind::End)
                m_tokens.fail(m_tokens.line()); // the file ends inside the entity
            if (token.is("}"))
                break;
            if (token.is("{")) {
                m_brushLine = token.line;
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
            else if (key == "origin") {
                entity.origin = originOf(value.text);
                entity.originKey = value.text.find_first_not_of(" \t") != std::string::npos;
                entity.line = token.line;
            } else if (key == "_nofill" || key == "_lightgrid_hint")
                entity.noFill = entity.noFill || DecimalNumber(value.text).value_or(0) != 0;
            else if (key == "zhlt_detaillevel")
                entity.detailLevelSet = DecimalNumber(value.text).value_or(0) >= 1;
            else if (key == "wad")
                entity.wad = !value.text.empty();
        }

        const bool first = m_contents.entityCount == 0;
        ++m_contents.entityCount;
        m_contents.brushCount += entity.brushCount;
        if (first)
            m_signs.worldWad = entity.wad;
        const BrushOwner owner = BrushOwnerOf(entity.classname);
        for (std::size_t i = entity.firstBrush; i < m_brushes.size(); ++i) {
            m_brushes[i].material.owner = owner;
            m_brushes[i].material.detailLevelSet = entity.detailLevelSet;
        }
        if (entity.brushCount == 0 && entity.origin && WithinReach(*entity.origin))
            m_contents.pointEntities.push_back({entity.classname, *entity.origin});
        MapEntity kept;
        kept.classname = entity.classname;
        kept.originKey = entity.originKey;
        kept.line = entity.line;
        kept.origin = entity.origin;
        kept.originBrushCentre = entity.originBrushCentre;
        kept.brushes = entity.brushCount > 0;
        kept.patches = entity.patches;
        kept.noFill = entity.noFill;
        m_contents.entities.push_back(std::move(kept));
    }

    double readCoordinate() {
        const auto& token = m_tokens.next();
        const auto number =
            token.kind == MapTokenizer::Kind::Word ? DecimalNumber(token.text) : std::nullopt;
        if (!number || !std::isfinite(*number))
            m_tokens.fail(token.line);
        return *number;
    }

    void expectWord(std::string_view word) {
        const auto& token = m_tokens.next();
        if (!token.is(word))
            m_tokens.fail(token.line);
    }

    Vec3 readPoint() {
        Vec3 point;
        expectWord("(");
        for (int axis = 0; axis < 3; ++axis)
            point[axis] = readCoordinate();
        expectWord(")");
        return point;
    }

    // A block the flood never meets, such as a Quake 3 patch: read over to its closing brace.
    void skipBlock() {
        expectWord("{");
        for (int depth = 1; depth > 0;) {
            const auto& token = m_tokens.next();
            if (token.kind == MapTokenizer::Kind::End)
                m_tokens.fail(m_tokens.line());
            depth += token.is("{") ? 1 : token.is("}") ? -1 : 0;
        }
        expectWord("}");
    }

    void readBrush(EntityBeingRead& entity) {
        const auto& opening = m_tokens.next();
        if (opening.kind == MapTokenizer::Kind::Word && !opening.is("(") && !opening.is("}")) {
            if (opening.text == "brushDef") {
                expectWord("{");
                readFaces(entity, true);
                expectWord("}");
                return;
            }
            if (opening.text.compare(0, 8, "patchDef") == 0) {
                m_signs.patches = true;
                entity.patches = true;
                skipBlock(); // patches never seal
                return;
            }
            m_tokens.fail(opening.line);
        }
        m_tokens.pushBack();
        readFaces(entity, false);
    }

    void readFaces(EntityBeingRead& entity, bool brushDef) {
        m_faces.clear();
        BrushMaterial material;
        bool firstFace = true;
        for (;;) {
            const auto& token = m_tokens.next();
            if (token.kind == MapTokenizer::Kind::End)
                m_tokens.fail(m_tokens.line());
            if (token.is("}"))
                break;
            if (!token.is("("))
                m_tokens.fail(token.line);
            m_tokens.pushBack();
            std::array<Vec3, 3> points;
            for (auto& point : points)
                point = readPoint();
            m_faces.push_back(points);
            if (brushDef) {
                // The texture matrix: two rows of three numbers.
                expectWord("(");
                readPoint();
                readPoint();
                expectWord(")");
            }

            const auto& texture = m_tokens.next();
            if (texture.kind == MapTokenizer::Kind::End || texture.is("(") || texture.is("}"))
                m_tokens.fail(texture.line);
            const std::uint32_t kinds = TextureKindsOf(texture.text);
            if (m_shaders) {
                // Neighbouring faces mostly share a texture: look each up once in a row.
                if (!m_lastShaderTexture || *m_lastShaderTexture != texture.text) {
                    m_lastShaderTexture = texture.text;
                    m_lastShaderFlags = m_shaders->flagsOf(texture.text);
                }
                material.quake3ShadersRead = true;
                material.quake3CompileFlags |= m_lastShaderFlags;
            }
            material.textureKinds |= kinds;
            if (!material.quakeContentFace && !(kinds & kHintTexture)) {
                material.quakeContentFace = true;
                material.quakeContentKinds = kinds;
            }
            const Quake2Surface stock = StockQuake2Surface(texture.text);
            if (!m_signs.commonShaders && texture.text.size() > 7 &&
                SameLettersIgnoringCase(std::string_view(texture.text).substr(0, 7), "common/"))
                m_signs.commonShaders = true;
            if (!m_signs.quake2UnitFolders && InQuake2UnitFolder(texture.text))
                m_signs.quake2UnitFolders = true;
            const int faceLine = texture.line;
            // Texture offsets, rotation and scale, Valve 220's bracketed axes, the surface's
            // contents, flags and value: numbers and brackets up to the next face.
            m_numbers.clear();
            bool valve = false;
            bool inBrackets = false;
            for (;;) {
                const auto& extra = m_tokens.next();
                if (extra.is("(") || extra.is("}")) {
                    m_tokens.pushBack();
                    break;
                }
                if (extra.kind != MapTokenizer::Kind::Word ||
                    (!extra.is("[") && !extra.is("]") && !looksLikeNumber(extra.text)))
                    m_tokens.fail(extra.line);
                if (extra.is("[")) {
                    valve = true;
                    inBrackets = true;
                } else if (extra.is("]")) {
                    inBrackets = false;
                } else if (!inBrackets) {
                    m_numbers.push_back(DecimalNumber(extra.text).value_or(0));
                }
            }
            // Standard faces give offsets, rotation and scales (5), Valve 220 rotation and
            // scales (3) outside its axes, brushDef nothing; the surface's three follow.
            const std::size_t plain = brushDef ? 0 : valve ? 3 : 5;
            if (!brushDef && m_numbers.size() < 3)
                m_tokens.fail(faceLine);
            const bool surface = m_numbers.size() >= plain + 3;
            Quake2Surface numbers = stock;
            if (surface) {
                numbers.contents = surfaceNumber(m_numbers[plain]);
                numbers.flags = surfaceNumber(m_numbers[plain + 1]);
            }
            if (firstFace)
                material.quake2Contents = Quake2SideContents(numbers);
            if (!material.ericwQuake2Contents)
                material.ericwQuake2Contents = EricwQuake2SideContents(numbers);
            material.quake2HintFace = material.quake2HintFace || (numbers.flags & kQuake2HintFlag);
            material.quake3Detail = material.quake3Detail || (numbers.contents & kDetailContents);
            if (!m_faceSeen) {
                m_faceSeen = true;
                m_signs.brushDef = brushDef;
                m_signs.brushDefSurfaceNumbers = brushDef && surface;
                m_signs.valveFaces = valve;
                m_signs.surfaceNumbers = surface;
            }
            firstFace = false;
        }

        ++entity.brushCount;
        BrushRead read;
        read.material = material;
        read.brush.line = m_brushLine;
        if (!BrushFromFaces(m_faces, read.brush)) {
            if (m_contents.firstUnusableBrushLine == 0)
                m_contents.firstUnusableBrushLine = m_brushLine;
        } else {
            if ((material.textureKinds & kOriginTexture) && !entity.originBrushCentre)
                entity.originBrushCentre = (read.brush.bounds.min + read.brush.bounds.max) * 0.5;
            m_brushes.push_back(std::move(read));
        }
    }

    static std::uint32_t surfaceNumber(double value) {
        return static_cast<std::uint32_t>(
            static_cast<std::int64_t>(std::clamp(value, -2147483648.0, 4294967295.0)));
    }

    std::string m_path;
    MapTokenizer m_tokens;
    MapReadOptions m_options;
    std::optional<ShaderScripts> m_shaders;
    std::string m_shaderError; // the scripts beside the map could not be read
    std::optional<std::string> m_lastShaderTexture;
    std::uint32_t m_lastShaderFlags = 0;
    MapContents m_contents;
    MapSigns m_signs;
    std::vector<BrushRead> m_brushes;
    std::vector<std::array<Vec3, 3>> m_faces;
    std::vector<double> m_numbers;
    bool m_faceSeen = false;
    int m_brushLine = 0; // of the brush being read, its opening brace
};

} // namespace

bool BrushFromFaces(const std::vector<std::array<Vec3, 3>>& faces, Brush& brush) {
    brush.planes.clear();
    brush.planes.reserve(faces.size());
    for (const auto& face : faces) {
        const Vec3 normal = cross(face[0] - face[1], face[2] - face[1]);
        const double size = length(normal);
        if (!(size >= 1e-9) || !std::isfinite(size))
            continue; // points on one line, or so far out that their plane is lost
        Plane plane{normal * (1.0 / size), 0};
        plane.distance = dot(plane.normal, face[1]);
        if (!std::isfinite(plane.distance))
            continue;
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
    for (int axis = 0; axis < 3; ++axis) {
        if (brush.bounds.max[axis] - brush.bounds.min[axis] <= kCornerTolerance)
            return false; // flat: no solid at all
        // A plane point may lie anywhere, but a corner this far out is in no world.
        if (!(std::fabs(brush.bounds.min[axis]) <= kFarthestCoordinate &&
              std::fabs(brush.bounds.max[axis]) <= kFarthestCoordinate))
            return false;
    }
    return true;
}

MapContents ReadMap(const std::string& mapPath, const MapReadOptions& options) {
    return MapParser(mapPath, options).parse();
}

} // namespace voidpin
