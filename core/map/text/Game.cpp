#include "core/map/text/Game.h"

#include "core/text/AsciiText.h"

namespace voidpin {
namespace {

constexpr std::uint32_t kQuake2Window = 2;
constexpr std::uint32_t kQuake2Lava = 8, kQuake2Slime = 16, kQuake2Water = 32;
constexpr std::uint32_t kQuake2Mist = 64;
constexpr std::uint32_t kQuake2PlayerClip = 0x10000;
constexpr std::uint32_t kQuake2MonsterClip = 0x20000;
constexpr std::uint32_t kQuake2Translucent = 0x10000000;
constexpr std::uint32_t kQuake2Trans33 = 0x10, kQuake2Trans66 = 0x20;
constexpr std::uint32_t kQuake2Hint = kQuake2HintFlag, kQuake2Skip = 0x200;
constexpr std::uint32_t kQuake2AlphaTest = 0x2000000; // a surface flag
constexpr std::uint32_t kQuake2Aux = 4;
constexpr std::uint32_t kQuake2AreaPortal = 0x8000;
constexpr std::uint32_t kQuake2Origin = 0x1000000;

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size())
        return false;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (SameLettersIgnoringCase(text.substr(at, part.size()), part))
            return true;
    return false;
}

// Quake 3's stock shaders that are nonsolid or translucent, so that q3map2's flood passes
// them: the common/ tools, and by name the liquids, fog and every kind of clip, trigger and
// hint.
bool quake3ShaderOpen(std::string_view texture) {
    constexpr std::string_view kOpenCommon[] = {
        "common/nodraw",     "common/nodrawnonsolid", "common/donotenter", "common/clusterportal",
        "common/areaportal", "common/nodrop",         "common/origin",     "common/lightgrid",
    };
    for (const auto name : kOpenCommon)
        if (SameLettersIgnoringCase(texture, name))
            return true;
    constexpr std::string_view kOpenWords[] = {"clip", "trigger", "hint", "water",
                                               "lava", "slime",   "fog",  "liquids/"};
    for (const auto word : kOpenWords)
        if (containsIgnoringCase(texture, word))
            return true;
    return false;
}

// ericw-tools qbsp -q2bsp: only structural solid keeps its outside flood out, not detail
// (func_detail's brushes are detail too), nor a brush with a hint face.
bool EricwQuake2BrushSeals(const BrushMaterial& brush) {
    return brush.owner == BrushOwner::World && !brush.quake2HintFace &&
           (brush.ericwQuake2Contents & kQuake2Solid) &&
           !(brush.ericwQuake2Contents & kDetailContents);
}

} // namespace

std::optional<Game> GameNamed(std::string_view name) {
    if (name == "quake")
        return Game::Quake;
    if (name == "halflife")
        return Game::HalfLife;
    if (name == "quake2")
        return Game::Quake2;
    if (name == "quake3")
        return Game::Quake3;
    return std::nullopt;
}

std::string_view NameOf(Game game) {
    switch (game) {
    case Game::Quake:
        return "quake";
    case Game::HalfLife:
        return "halflife";
    case Game::Quake2:
        return "quake2";
    case Game::Quake3:
        return "quake3";
    }
    return "quake";
}

std::optional<Compiler> CompilerNamed(std::string_view name) {
    if (name == "ericw-tools")
        return Compiler::EricwTools;
    if (name == "sdhlt")
        return Compiler::Sdhlt;
    if (name == "q2tools")
        return Compiler::Q2Tools;
    if (name == "q3map2")
        return Compiler::Q3Map2;
    return std::nullopt;
}

std::string_view NameOf(Compiler compiler) {
    switch (compiler) {
    case Compiler::EricwTools:
        return "ericw-tools";
    case Compiler::Sdhlt:
        return "sdhlt";
    case Compiler::Q2Tools:
        return "q2tools";
    case Compiler::Q3Map2:
        return "q3map2";
    }
    return "ericw-tools";
}

Compiler DefaultCompilerOf(Game game) {
    switch (game) {
    case Game::Quake:
        return Compiler::EricwTools;
    case Game::HalfLife:
        return Compiler::Sdhlt;
    case Game::Quake2:
        return Compiler::Q2Tools;
    case Game::Quake3:
        return Compiler::Q3Map2;
    }
    return Compiler::EricwTools;
}

bool CompilesFor(Compiler compiler, Game game) {
    return compiler == DefaultCompilerOf(game) ||
           (compiler == Compiler::EricwTools && game == Game::Quake2);
}

std::optional<Game> OnlyGameOf(Compiler compiler) {
    switch (compiler) {
    case Compiler::EricwTools:
        return std::nullopt;
    case Compiler::Sdhlt:
        return Game::HalfLife;
    case Compiler::Q2Tools:
        return Game::Quake2;
    case Compiler::Q3Map2:
        return Game::Quake3;
    }
    return std::nullopt;
}

std::uint32_t TextureKindsOf(std::string_view texture) {
    std::uint32_t kinds = 0;
    if (!texture.empty() && (texture.front() == '*' || texture.front() == '!'))
        kinds |= kLiquidTexture;
    const auto slash = texture.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? texture : texture.substr(slash + 1);
    const auto is = [&](std::string_view word) { return SameLettersIgnoringCase(name, word); };
    if (is("clip"))
        kinds |= kClipTexture;
    if (is("hint") || is("hintskip"))
        kinds |= kHintTexture;
    if (is("skip"))
        kinds |= kSkipTexture;
    if (is("origin"))
        kinds |= kOriginTexture;
    if (is("trigger") || is("aaatrigger"))
        kinds |= kTriggerTexture;
    if (is("contentempty"))
        kinds |= kContentEmptyTexture;
    if (quake3ShaderOpen(texture))
        kinds |= kQuake3NonSolidShader;
    return kinds;
}

Quake2Surface StockQuake2Surface(std::string_view texture) {
    const auto slash = texture.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? texture : texture.substr(slash + 1);
    const auto is = [&](std::string_view word) { return SameLettersIgnoringCase(name, word); };
    Quake2Surface stock;
    if (is("clip"))
        stock.contents = kQuake2PlayerClip | kQuake2MonsterClip;
    else if (is("trigger"))
        stock.contents = kQuake2Mist;
    else if (is("hint"))
        stock.flags = kQuake2Hint;
    else if (is("skip"))
        stock.flags = kQuake2Skip;
    else if (containsIgnoringCase(name, "lava"))
        stock.contents = kQuake2Lava;
    else if (containsIgnoringCase(name, "slime"))
        stock.contents = kQuake2Slime;
    else if (containsIgnoringCase(name, "water"))
        stock.contents = kQuake2Water;
    return stock;
}

std::uint32_t Quake2SideContents(const Quake2Surface& surface) {
    // qbsp3: a face that names no contents a player sees or is stopped by is solid; hint
    // and skip faces have no contents at all.
    if (surface.flags & (kQuake2Hint | kQuake2Skip))
        return 0;
    std::uint32_t contents = surface.contents;
    if (!(contents & ((kQuake2Mist - 1) | kQuake2PlayerClip | kQuake2MonsterClip | kQuake2Mist)))
        contents |= kQuake2Solid;
    if (surface.flags & (kQuake2Trans33 | kQuake2Trans66 | kQuake2AlphaTest)) {
        // A translucent solid becomes a window.
        contents |= kQuake2Translucent;
        if (contents & kQuake2Solid)
            contents = (contents & ~kQuake2Solid) | kQuake2Window;
    }
    return contents;
}

std::uint32_t EricwQuake2SideContents(const Quake2Surface& surface) {
    if (surface.flags & (kQuake2Hint | kQuake2Skip))
        return 0;
    constexpr std::uint32_t kVisible = kQuake2Solid | kQuake2Window | kQuake2Aux | kQuake2Lava |
                                       kQuake2Slime | kQuake2Water | kQuake2Mist;
    constexpr std::uint32_t kDeclared =
        kQuake2AreaPortal | kQuake2PlayerClip | kQuake2MonsterClip | kQuake2Origin;
    std::uint32_t contents = surface.contents;
    if (!(contents & (kVisible | kDeclared)))
        contents |= kQuake2Solid; // detail alone, ladders, currents and unknown bits too
    if (surface.flags & (kQuake2Trans33 | kQuake2Trans66 | kQuake2AlphaTest))
        contents =
            (contents & kQuake2Solid ? (contents & ~kQuake2Solid) | kQuake2Window : contents) |
            kQuake2Translucent;
    if (contents &
        (kQuake2Translucent | kQuake2Mist | kQuake2Aux | kQuake2PlayerClip | kQuake2MonsterClip))
        contents |= kDetailContents;
    return contents;
}

BrushOwner BrushOwnerOf(std::string_view classname) {
    const auto is = [&](std::string_view name) { return SameLettersIgnoringCase(classname, name); };
    if (classname.empty() || is("worldspawn") || is("func_group"))
        return BrushOwner::World;
    if (is("func_detail"))
        return BrushOwner::Detail;
    return BrushOwner::OtherEntity;
}

bool BrushSeals(const BrushMaterial& brush, Game game, Compiler compiler) {
    if (game == Game::Quake2 && compiler == Compiler::EricwTools)
        return EricwQuake2BrushSeals(brush);
    return BrushSeals(brush, game);
}

bool BrushSeals(const BrushMaterial& brush, Game game) {
    const std::uint32_t kinds = brush.textureKinds;
    switch (game) {
    case Game::Quake:
        // ericw-tools qbsp 2.0: world and func_group brushes only (its func_detail family is
        // left out of the outside flood). A brush's contents are those of its first face that
        // is not a hint: clip, origin and liquids make no wall; skip, sky, NULL, fences and
        // "trigger" (a plain texture in a world brush) seal. A brush of hint faces alone
        // only splits.
        return brush.owner == BrushOwner::World && brush.quakeContentFace &&
               !(brush.quakeContentKinds & (kClipTexture | kOriginTexture | kLiquidTexture));
    case Game::HalfLife:
        // SDHLT: func_detail counts as world unless it has a detail level; CLIP, SKIP, HINT,
        // ORIGIN, liquids and CONTENTEMPTY make no walls. AAATRIGGER, NULL, SKY and fences
        // seal.
        return (brush.owner == BrushOwner::World ||
                (brush.owner == BrushOwner::Detail && !brush.detailLevelSet)) &&
               !(kinds & (kClipTexture | kHintTexture | kSkipTexture | kOriginTexture |
                          kLiquidTexture | kContentEmptyTexture));
    case Game::Quake2:
        // qbsp3 floods through everything but solid contents, detail brushes included.
        return brush.owner == BrushOwner::World && (brush.quake2Contents & kQuake2Solid);
    case Game::Quake3: {
        // q3map2 floods against structural, opaque brushes. Patches never seal.
        if (brush.owner != BrushOwner::World)
            return false;
        if (!brush.quake3ShadersRead)
            return !brush.quake3Detail && !(kinds & kQuake3NonSolidShader);
        // Its shaders' flags: a translucent brush is not opaque (and is detail unless made
        // structural), and structural wins over detail, the face's detail bit included.
        const std::uint32_t flags =
            brush.quake3CompileFlags | (brush.quake3Detail ? kQuake3Detail : 0u);
        return !(flags & kQuake3Translucent) &&
               (!(flags & kQuake3Detail) || (flags & kQuake3Structural));
    }
    }
    return false;
}

bool InQuake2UnitFolder(std::string_view texture) {
    // "e1u1/" ... "e3u3/": an episode and a unit, each 1 to 3.
    return texture.size() > 5 && (texture[0] == 'e' || texture[0] == 'E') &&
           texture[1] >= '1' && texture[1] <= '3' && (texture[2] == 'u' || texture[2] == 'U') &&
           texture[3] >= '1' && texture[3] <= '3' && texture[4] == '/';
}

Game GameOfMap(const MapSigns& signs, std::optional<Game> traceCompilerGame) {
    const auto headerSays = [&](std::string_view name) {
        return containsIgnoringCase(signs.headerGame, name);
    };
    if (headerSays("Half-Life"))
        return Game::HalfLife;
    if (headerSays("Quake 3") || headerSays("Quake3") || headerSays("OpenArena"))
        return Game::Quake3;
    if (headerSays("Quake 2") || headerSays("Quake2"))
        return Game::Quake2;
    if (headerSays("Quake"))
        return Game::Quake;
    if (signs.patches || (signs.brushDef && signs.brushDefSurfaceNumbers))
        return Game::Quake3;
    // A Quake 2 map may borrow common/caulk and its kin, but Quake 3 has no e1u1/ textures:
    // with both, Quake 2, unless a trace names another game's compiler.
    if (signs.commonShaders)
        return signs.quake2UnitFolders && traceCompilerGame.value_or(Game::Quake2) == Game::Quake2
                   ? Game::Quake2
                   : Game::Quake3;
    if (signs.brushDef)
        return Game::Quake2;
    if (signs.valveFaces && signs.worldWad && !signs.surfaceNumbers)
        return Game::HalfLife;
    if (traceCompilerGame)
        return *traceCompilerGame;
    return signs.surfaceNumbers ? Game::Quake2 : Game::Quake;
}

} // namespace voidpin
