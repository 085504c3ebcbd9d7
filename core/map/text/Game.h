#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace voidpin {

// The four games, each with the compiler that decides what seals its maps: ericw-tools qbsp
// for Quake, SDHLT for Half-Life, q2tools' qbsp3 for Quake 2, q3map2 for Quake 3.
enum class Game { Quake, HalfLife, Quake2, Quake3 };

// "quake", "halflife", "quake2", "quake3"; nothing for another name.
std::optional<Game> GameNamed(std::string_view name);
std::string_view NameOf(Game game);

// The compilers whose rules say what seals: ericw-tools qbsp (Quake, and Quake 2 with
// -q2bsp), SDHLT (Half-Life), q2tools' qbsp3 (Quake 2) and q3map2 (Quake 3). Designers of a
// game may use either of its compilers, and the two need not agree on a map.
enum class Compiler { EricwTools, Sdhlt, Q2Tools, Q3Map2 };
// "ericw-tools", "sdhlt", "q2tools", "q3map2"; nothing for another name.
std::optional<Compiler> CompilerNamed(std::string_view name);
std::string_view NameOf(Compiler compiler);
// The compiler a game's maps are checked for unless another is named: the first above.
Compiler DefaultCompilerOf(Game game);
bool CompilesFor(Compiler compiler, Game game);
// The game a compiler compiles when it compiles only one; nothing for ericw-tools.
std::optional<Game> OnlyGameOf(Compiler compiler);

// What a brush's faces are textured with, as far as any of the four compilers goes by the
// name. One bit for each kind; a brush has the kinds of all its faces.
enum TextureKind : std::uint32_t {
    kClipTexture = 1u << 0,          // clip: stops players, not the flood
    kHintTexture = 1u << 1,          // hint, hintskip: splits only
    kSkipTexture = 1u << 2,          // skip
    kOriginTexture = 1u << 3,        // origin: a brush entity's pivot
    kTriggerTexture = 1u << 4,       // trigger, aaatrigger
    kLiquidTexture = 1u << 5,        // Quake's "*water", Half-Life's "!water"
    kContentEmptyTexture = 1u << 6,  // Half-Life's contentempty
    kQuake3NonSolidShader = 1u << 7, // a Quake 3 shader that is not solid or not opaque
};
std::uint32_t TextureKindsOf(std::string_view texture);

// Quake 2's surface numbers on a face: its contents and its surface flags.
struct Quake2Surface {
    std::uint32_t contents = 0;
    std::uint32_t flags = 0;
};
// qbsp3 gives a face without surface numbers those of its texture's .wal, which a map
// reader does not have: these are what the stock textures of that name carry (clip, hint,
// skip, trigger, the liquids), and nothing for any other name.
Quake2Surface StockQuake2Surface(std::string_view texture);
// The contents qbsp3 gives a face: solid when it names none that show or clip, none for a
// hint or skip face.
std::uint32_t Quake2SideContents(const Quake2Surface& surface);
// The contents ericw-tools qbsp -q2bsp gives a face: solid when it names none that show
// and no clip, area portal or origin; translucent faces, mist, clips and anything marked
// translucent are detail; none for a hint or skip face.
std::uint32_t EricwQuake2SideContents(const Quake2Surface& surface);
inline constexpr std::uint32_t kQuake2Solid = 1;
inline constexpr std::uint32_t kQuake2HintFlag = 0x100;     // a surface flag
inline constexpr std::uint32_t kDetailContents = 134217728; // the same bit in Quake 2 and 3

// What q3map2's shader scripts give a Quake 3 face that decides whether its brush seals: one
// bit for each of the compile flags that the surfaceparms set.
enum Quake3CompileFlag : std::uint32_t {
    kQuake3Translucent = 1u << 0, // trans, liquids, clips, triggers, portals, origin...
    kQuake3Detail = 1u << 1,      // detail, playerclip, monsterclip, autosprites
    kQuake3Structural = 1u << 2,  // structural: overrides detail
};

// The entity a brush belongs to, as the compilers sort them.
enum class BrushOwner : std::uint8_t {
    World,       // worldspawn, and func_group, which every compiler merges into it
    Detail,      // func_detail, which SDHLT merges into it too unless it has a detail level
    OtherEntity, // any other brush entity, the rest of the func_detail family among them
};
BrushOwner BrushOwnerOf(std::string_view classname);

// Everything about a brush that one of the compilers' sealing rules looks at.
struct BrushMaterial {
    BrushOwner owner = BrushOwner::World;
    bool detailLevelSet = false; // Half-Life's zhlt_detaillevel 1 or more
    std::uint32_t textureKinds = 0;
    // Quake: the kinds of the first face that is not a hint, which give the brush its contents.
    std::uint32_t quakeContentKinds = 0;
    bool quakeContentFace = false;    // it has such a face
    std::uint32_t quake2Contents = 0; // from its first face, translucency made a window
    // ericw-tools' Quake 2 contents: of its first face that has any, hint and skip faces
    // passed over; and whether a face is a hint, which empties the brush.
    std::uint32_t ericwQuake2Contents = 0;
    bool quake2HintFace = false;
    bool quake3Detail = false; // the detail bit on any face
    // Quake 3 with the game's shader scripts read: the flags of all its faces' shaders, which
    // then decide in place of the stock names.
    bool quake3ShadersRead = false;
    std::uint32_t quake3CompileFlags = 0;
};

// Whether the compiler counts the brush as keeping the void out, in a map of the game; the
// game's own compiler unless another is named.
bool BrushSeals(const BrushMaterial& material, Game game);
bool BrushSeals(const BrushMaterial& material, Game game, Compiler compiler);

// What a map's text tells of the game it was made for.
struct MapSigns {
    std::string_view headerGame;         // the "// Game: ..." comment editors write first, if any
    bool brushDef = false;               // its first brush is a brushDef block...
    bool brushDefSurfaceNumbers = false; // ...whose first face ends in three numbers
    bool patches = false;                // patchDef blocks
    bool commonShaders = false;          // textures under common/
    bool quake2UnitFolders = false;      // textures in Quake 2's own folders, e1u1/ to e3u3/
    bool valveFaces = false;             // the first face has Valve 220 texture axes
    bool surfaceNumbers = false;         // the first face ends in three surface numbers
    bool worldWad = false;               // worldspawn names wads
};

// Whether the texture lies in one of the folders of Quake 2's own textures (e1u1/ to e3u3/),
// which no other game has.
bool InQuake2UnitFolder(std::string_view texture);

// The game a map is for: what its header comment names; else Quake 3 for brushDef blocks
// with surface numbers or patches; for common/ shaders, Quake 3 (Quake 2 beside textures in
// its own folders, unless a trace names another compiler); Quake 2 for brushDef faces without;
// Half-Life for Valve 220 faces with a worldspawn "wad"; else the game of the compiler that
// wrote the trace, when it is known; else Quake 2 for faces with surface numbers; else
// Quake.
Game GameOfMap(const MapSigns& signs, std::optional<Game> traceCompilerGame);

} // namespace voidpin
