#include "core/error/LeakMarkError.h"
#include "core/map/text/Game.h"
#include "core/map/text/MapReader.h"
#include "core/mark/CheckMap.h"

#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace voidpin {
namespace {

using testing::boxBrush;
using testing::boxBrushIn;
using testing::entity;
using testing::ScratchFolder;

const std::string kWorldKeys = "\"classname\" \"worldspawn\"\r\n";
const std::string kQuake2Tail = " 0 0 0 1 1 0 0 0";

MapContents readText(const std::string& text, MapReadOptions options = {}) {
    ScratchFolder folder;
    return ReadMap(folder.write("game.map", text), options);
}

TEST(ReadMap, ReadsWhatTheEditorsOfTheFourGamesWrite) {
    // NetRadiant's Quake 3 map: a layer comment, brushDef brushes (one with a plane point far
    // out, one with "-0"), a patch read over, a texture whose name starts with a brace.
    const std::string netRadiant =
        "// entity 0\n{\n\"classname\" \"worldspawn\"\n//@$& layerdef \"0\" -1 0 0 0\n"
        "// brush 0\n{\nbrushDef\n{\n"
        "( 0 0 16 ) ( 0 32 16 ) ( 64 0 16 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) "
        "common/caulk 0 0 0\n"
        "( 0 0 -0 ) ( 64 0 0 ) ( 0 32 0 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) {fence 0 0 0\n"
        "( 0 0 0 ) ( 0 0 16 ) ( 128000064 0 16 ) ( ( 0.03125 0 -0 ) ( 0 0.03125 0 ) ) x 0 0 0\n"
        "( 0 32 0 ) ( 64 32 0 ) ( 0 32 16 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) x 0 0 0\n"
        "( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) x 0 0 0\n"
        "( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) x 0 0 0\n"
        "}\n}\n"
        "// brush 1\n{\npatchDef2\n{\nbase_wall/x\n( 3 3 0 0 0 )\n(\n"
        "( ( 0 0 0 0 0 ) ( 0 8 0 0 0.5 ) ( 0 16 0 0 1 ) )\n"
        "( ( 8 0 0 0.5 0 ) ( 8 8 0 0.5 0.5 ) ( 8 16 0 0.5 1 ) )\n"
        "( ( 16 0 0 1 0 ) ( 16 8 0 1 0.5 ) ( 16 16 0 1 1 ) )\n)\n}\n}\n}\n"
        "// entity 1\n{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"32 16 64\"\n}\n";
    const auto quake3 = readText(netRadiant);
    EXPECT_EQ(quake3.game, Game::Quake3);
    EXPECT_EQ(quake3.brushCount, 1u) << "a patch is no brush";
    ASSERT_EQ(quake3.sealingBrushes.size(), 1u);
    const Brush& box = quake3.sealingBrushes[0];
    EXPECT_TRUE(box.contains({1, 1, 1}));
    EXPECT_TRUE(box.contains({63, 31, 15}));
    EXPECT_FALSE(box.contains({32, 16, 17}));
    EXPECT_NEAR(box.bounds.max.x, 64, 1e-6);
    ASSERT_EQ(quake3.pointEntities.size(), 1u);

    // A Quake 2 map of brushDef blocks, as some editors write them: no surface numbers.
    const auto quake2 =
        readText(entity(kWorldKeys, boxBrushIn(0, 0, 0, 64, 32, 16, "e1u1/x", "", true)));
    EXPECT_EQ(quake2.game, Game::Quake2);
    EXPECT_EQ(quake2.sealingBrushes.size(), 1u);
}

TEST(GameOfMap, KnowsQuake2sOwnTextureFolders) {
    const std::pair<const char*, bool> names[] = {
        {"e1u1/floor1_1", true}, {"E3U3/METAL23_2", true}, {"e2u3/x", true},
        {"e4u1/x", false},       {"e1u1", false},          {"e1u1x/x", false},
        {"xe1u1/x", false},      {"common/caulk", false},  {"base_wall/concrete", false},
    };
    for (const auto& [name, inFolder] : names)
        EXPECT_EQ(InQuake2UnitFolder(name), inFolder) << name;
}

TEST(GameOfMap, TheMapSaysFirstThenTheTraceThenTheFaces) {
    struct GameCase {
        const char* name;
        std::string map;
        std::optional<Game> traceCompiler;
        Game expected;
    };
    const std::string valveBox = boxBrush(0, 0, 0, 64, 64, 64);
    const std::string standardBox = boxBrushIn(0, 0, 0, 64, 64, 64, "x", " 0 0 0 1 1");
    const std::string quake2Box = boxBrushIn(0, 0, 0, 64, 64, 64, "e1u1/x", kQuake2Tail);
    const GameCase cases[] = {
        {"TrenchBroom's header", "// Game: Half-Life\r\n" + entity(kWorldKeys, standardBox),
         Game::Quake3, Game::HalfLife},
        {"header Quake 3", "// Game: Quake 3\r\n" + entity(kWorldKeys, quake2Box), std::nullopt,
         Game::Quake3},
        {"header Quake 2", "// Game: Quake 2\r\n" + entity(kWorldKeys, valveBox), std::nullopt,
         Game::Quake2},
        {"header Quake",
         "// Game: Quake\r\n" + entity(kWorldKeys + "\"wad\" \"q.wad\"\r\n", valveBox),
         std::nullopt, Game::Quake},
        {"brushDef with surface numbers",
         entity(kWorldKeys, boxBrushIn(0, 0, 0, 8, 8, 8, "x", " 0 0 0", true)), std::nullopt,
         Game::Quake3},
        {"a common/ shader",
         entity(kWorldKeys, boxBrushIn(0, 0, 0, 8, 8, 8, "common/caulk", kQuake2Tail)),
         std::nullopt, Game::Quake3},
        // As a Quake 2 remaster of a Quake 3 map keeps them: no surface numbers on its first
        // face, common/caulk, and Quake 2's own textures.
        {"common/caulk beside Quake 2's own textures",
         entity(kWorldKeys, boxBrushIn(0, 0, 0, 8, 8, 8, "e3u3/metal23_2", " 0 0 0 1 1") +
                                boxBrushIn(0, 0, 8, 8, 8, 16, "common/caulk", kQuake2Tail)),
         std::nullopt, Game::Quake2},
        {"the same beside a q3map2 trace",
         entity(kWorldKeys, boxBrushIn(0, 0, 0, 8, 8, 8, "e3u3/metal23_2", " 0 0 0 1 1") +
                                boxBrushIn(0, 0, 8, 8, 8, 16, "common/caulk", kQuake2Tail)),
         Game::Quake3, Game::Quake3},
        {"patches beside Quake 2's textures",
         entity(kWorldKeys, boxBrushIn(0, 0, 0, 8, 8, 8, "e1u1/x", kQuake2Tail) +
                                "{\r\npatchDef2\r\n{\r\nx\r\n( 3 3 0 0 0 )\r\n(\r\n"
                                "( ( 0 0 0 0 0 ) ( 0 8 0 0 0 ) ( 0 16 0 0 0 ) )\r\n"
                                "( ( 8 0 0 0 0 ) ( 8 8 0 0 0 ) ( 8 16 0 0 0 ) )\r\n"
                                "( ( 16 0 0 0 0 ) ( 16 8 0 0 0 ) ( 16 16 0 0 0 ) )\r\n"
                                ")\r\n}\r\n}\r\n"),
         std::nullopt, Game::Quake3},
        {"Valve 220 with a wad",
         entity(kWorldKeys + "\"wad\" \"\\\\half-life\\\\valve\\\\halflife.wad\"\r\n", valveBox),
         Game::Quake, Game::HalfLife},
        {"an SDHLT trace beside Valve 220 without a wad", entity(kWorldKeys, valveBox),
         Game::HalfLife, Game::HalfLife},
        {"a q3map2 trace beside surface numbers", entity(kWorldKeys, quake2Box), Game::Quake3,
         Game::Quake3},
        {"surface numbers alone", entity(kWorldKeys, quake2Box), std::nullopt, Game::Quake2},
        {"id's standard form with a wad",
         entity(kWorldKeys + "\"wad\" \"gfx/base.wad\"\r\n", standardBox), std::nullopt,
         Game::Quake},
        {"nothing to tell", entity(kWorldKeys, valveBox), std::nullopt, Game::Quake},
    };
    for (const auto& c : cases) {
        MapReadOptions options;
        options.traceCompilerGame = c.traceCompiler;
        EXPECT_EQ(readText(c.map, options).game, c.expected) << c.name;
    }
    MapReadOptions chosen;
    chosen.game = Game::Quake2;
    EXPECT_EQ(readText("// Game: Quake 3\r\n" + entity(kWorldKeys, valveBox), chosen).game,
              Game::Quake2)
        << "--game overrides everything";
}

TEST(BrushSeals, EachCompilersRuleRowByRow) {
    struct SealCase {
        Game game;
        const char* classname;
        const char* keys;
        const char* texture;
        const char* tail; // after the texture; empty for Valve 220 axes
        bool seals;
    };
    const SealCase cases[] = {
        // ericw-tools qbsp
        {Game::Quake, "worldspawn", "", "WALL", "", true},
        {Game::Quake, "func_group", "", "WALL", "", true},
        {Game::Quake, "worldspawn", "", "skip", "", true},
        {Game::Quake, "worldspawn", "", "sky1", "", true},
        {Game::Quake, "worldspawn", "", "{fence", "", true},
        {Game::Quake, "worldspawn", "", "trigger", "", true}, // a plain texture in the world
        {Game::Quake, "func_detail", "", "WALL", "", false},
        {Game::Quake, "func_detail_wall", "", "WALL", "", false},
        {Game::Quake, "func_detail_fence", "", "WALL", "", false},
        {Game::Quake, "func_detail_illusionary", "", "WALL", "", false},
        {Game::Quake, "func_wall", "", "WALL", "", false},
        {Game::Quake, "worldspawn", "", "clip", "", false},
        {Game::Quake, "worldspawn", "", "hint", "", false},
        {Game::Quake, "worldspawn", "", "origin", "", false},
        {Game::Quake, "worldspawn", "", "*water1", "", false},
        // SDHLT
        {Game::HalfLife, "worldspawn", "", "WALL", "", true},
        {Game::HalfLife, "func_group", "", "WALL", "", true},
        {Game::HalfLife, "func_detail", "", "WALL", "", true},
        {Game::HalfLife, "func_detail", "\"zhlt_detaillevel\" \"0\"\r\n", "WALL", "", true},
        {Game::HalfLife, "func_detail", "\"zhlt_detaillevel\" \"1\"\r\n", "WALL", "", false},
        {Game::HalfLife, "worldspawn", "", "NULL", "", true},
        {Game::HalfLife, "worldspawn", "", "SKY", "", true},
        {Game::HalfLife, "worldspawn", "", "BEVEL", "", true},
        {Game::HalfLife, "worldspawn", "", "AAATRIGGER", "", true},
        {Game::HalfLife, "worldspawn", "", "SOLIDHINT", "", true},
        {Game::HalfLife, "worldspawn", "", "{FENCE", "", true},
        {Game::HalfLife, "func_wall", "", "WALL", "", false},
        {Game::HalfLife, "worldspawn", "", "CLIP", "", false},
        {Game::HalfLife, "worldspawn", "", "SKIP", "", false},
        {Game::HalfLife, "worldspawn", "", "HINT", "", false},
        {Game::HalfLife, "worldspawn", "", "!water", "", false},
        {Game::HalfLife, "worldspawn", "", "CONTENTEMPTY", "", false},
        // q2tools' qbsp3: contents, surface flags, value
        {Game::Quake2, "worldspawn", "", "e1u1/x", " 0 0 0 1 1 0 0 0", true},
        {Game::Quake2, "worldspawn", "", "e1u1/x", " 0 0 0 1 1", true},
        {Game::Quake2, "worldspawn", "", "e1u1/x", " 0 0 0 1 1 134217728 0 0", true},
        {Game::Quake2, "func_group", "", "e1u1/x", " 0 0 0 1 1 1 0 0", true},
        {Game::Quake2, "worldspawn", "", "e1u1/x", " 0 0 0 1 1 2 32 0", false},
        {Game::Quake2, "worldspawn", "", "e1u1/x", " 0 0 0 1 1 1 16 0", false},
        {Game::Quake2, "worldspawn", "", "e1u1/water", " 0 0 0 1 1 32 0 0", false},
        {Game::Quake2, "worldspawn", "", "e1u1/clip", " 0 0 0 1 1 65536 0 0", false},
        {Game::Quake2, "worldspawn", "", "e1u1/hint", " 0 0 0 1 1 0 256 0", false},
        {Game::Quake2, "func_wall", "", "e1u1/x", " 0 0 0 1 1 0 0 0", false},
        // Without surface numbers a face takes those its stock texture carries.
        {Game::Quake2, "worldspawn", "", "e1u1/clip", " 0 0 0 1 1", false},
        {Game::Quake2, "worldspawn", "", "e1u1/water1_8", " 0 0 0 1 1", false},
        {Game::Quake2, "worldspawn", "", "e1u1/hint", " 0 0 0 1 1", false},
        {Game::Quake2, "worldspawn", "", "e1u1/clip", " 0 0 0 1 1 1 0 0", true},
        // q3map2
        {Game::Quake3, "worldspawn", "", "base_wall/x", " 0 0 0 0.5 0.5 0 0 0", true},
        {Game::Quake3, "worldspawn", "", "common/caulk", " 0 0 0 0.5 0.5 0 0 0", true},
        {Game::Quake3, "worldspawn", "", "skies/x", " 0 0 0 0.5 0.5 0 0 0", true},
        {Game::Quake3, "func_group", "", "base_wall/x", " 0 0 0 0.5 0.5 0 0 0", true},
        {Game::Quake3, "worldspawn", "", "base_wall/x", " 0 0 0 0.5 0.5 134217728 0 0", false},
        {Game::Quake3, "worldspawn", "", "common/clip", " 0 0 0 0.5 0.5 0 0 0", false},
        {Game::Quake3, "worldspawn", "", "common/weapclip", " 0 0 0 0.5 0.5 0 0 0", false},
        {Game::Quake3, "worldspawn", "", "common/trigger", " 0 0 0 0.5 0.5 0 0 0", false},
        {Game::Quake3, "worldspawn", "", "common/nodrawnonsolid", " 0 0 0 0.5 0.5 0 0 0", false},
        {Game::Quake3, "worldspawn", "", "liquids/clear_calm1", " 0 0 0 0.5 0.5 0 0 0", false},
        {Game::Quake3, "worldspawn", "", "sfx/fog_timdm1", " 0 0 0 0.5 0.5 0 0 0", false},
        {Game::Quake3, "func_static", "", "base_wall/x", " 0 0 0 0.5 0.5 0 0 0", false},
    };
    for (const auto& c : cases) {
        const std::string brush = *c.tail ? boxBrushIn(0, 0, 0, 64, 64, 64, c.texture, c.tail)
                                          : boxBrush(0, 0, 0, 64, 64, 64, c.texture);
        const std::string keys = "\"classname\" \"" + std::string(c.classname) + "\"\r\n" + c.keys;
        const std::string map = std::string(c.classname) == "worldspawn"
                                    ? entity(keys, brush)
                                    : entity(kWorldKeys) + entity(keys, brush);
        MapReadOptions options;
        options.game = c.game;
        EXPECT_EQ(readText(map, options).sealingBrushes.size(), c.seals ? 1u : 0u)
            << NameOf(c.game) << " " << c.classname << " " << c.keys << c.texture << c.tail;
    }
}

// Where q2tools and ericw-tools -q2bsp part on a Quake 2 brush, as each compiles a room whose
// wall is that brush. Surface numbers: contents, flags, value.
TEST(BrushSeals, QuakeTwoByEitherCompiler) {
    struct Case {
        const char* what;
        const char* classname;
        const char* tail;      // every face's numbers after the texture
        const char* firstTail; // the first face's, when it differs
        bool q2tools;
        bool ericw;
    };
    const Case cases[] = {
        {"solid", "worldspawn", " 0 0 0 1 1 1 0 0", nullptr, true, true},
        {"no contents", "worldspawn", " 0 0 0 1 1 0 0 0", nullptr, true, true},
        {"an unknown bit", "worldspawn", " 0 0 0 1 1 1073741824 0 0", nullptr, true, true},
        {"detail", "worldspawn", " 0 0 0 1 1 134217728 0 0", nullptr, true, false},
        {"solid detail", "worldspawn", " 0 0 0 1 1 134217729 0 0", nullptr, true, false},
        {"func_detail", "func_detail", " 0 0 0 1 1 1 0 0", nullptr, false, false},
        {"area portal bit", "worldspawn", " 0 0 0 1 1 32768 0 0", nullptr, true, false},
        {"alpha-tested", "worldspawn", " 0 0 0 1 1 1 33554432 0", nullptr, false, false},
        {"translucent", "worldspawn", " 0 0 0 1 1 1 16 0", nullptr, false, false},
        {"skip face first", "worldspawn", " 0 0 0 1 1 1 0 0", " 0 0 0 1 1 1 512 0", false, true},
        {"water face first", "worldspawn", " 0 0 0 1 1 1 0 0", " 0 0 0 1 1 32 0 0", false, false},
        {"a hint face", "worldspawn", " 0 0 0 1 1 1 0 0", " 0 0 0 1 1 1 256 0", false, false},
        {"nodraw", "worldspawn", " 0 0 0 1 1 1 128 0", nullptr, true, true},
    };
    for (const auto& c : cases) {
        std::string brush = boxBrushIn(0, 0, 0, 64, 64, 64, "e1u1/x", c.tail);
        if (c.firstTail) {
            const std::string face = std::string("e1u1/x") + c.tail;
            brush.replace(brush.find(face), face.size(), std::string("e1u1/x") + c.firstTail);
        }
        const std::string keys = "\"classname\" \"" + std::string(c.classname) + "\"\r\n";
        const std::string map = std::string(c.classname) == "worldspawn"
                                    ? entity(keys, brush)
                                    : entity(kWorldKeys) + entity(keys, brush);
        for (const auto& [compiler, seals] :
             {std::pair{Compiler::Q2Tools, c.q2tools}, std::pair{Compiler::EricwTools, c.ericw}}) {
            MapReadOptions options;
            options.game = Game::Quake2;
            options.compiler = compiler;
            EXPECT_EQ(readText(map, options).sealingBrushes.size(), seals ? 1u : 0u)
                << c.what << " by " << NameOf(compiler);
        }
    }
}

// Whom the two Quake 2 compilers flood from, in a sealed room with a light inside.
TEST(LeakCheck, QuakeTwoFloodsFromWhomItsCompilerDoes) {
    const std::string walls = testing::quake2RoomWalls();
    const std::string inside = entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n");
    const std::string outsideNoFill =
        entity("\"classname\" \"light\"\r\n\"origin\" \"900 128 64\"\r\n\"_nofill\" \"1\"\r\n");
    const struct {
        const char* what;
        std::string map;
        bool q2toolsLeaks;
        bool ericwLeaks;
    } cases[] = {
        {"a light inside", entity(kWorldKeys, walls) + inside, false, false},
        // ericw-tools skips what says _nofill; q2tools knows no such key.
        {"a _nofill light outside", entity(kWorldKeys, walls) + inside + outsideNoFill, true,
         false},
        // No entity in the open: q2tools says it leaked, ericw-tools fills nothing.
        {"no entity", entity(kWorldKeys, walls), true, false},
    };
    const ScratchFolder scratch;
    for (const auto& c : cases) {
        const std::string path = scratch.write("room.map", c.map);
        for (const auto& [compiler, leaks] : {std::pair{Compiler::Q2Tools, c.q2toolsLeaks},
                                              std::pair{Compiler::EricwTools, c.ericwLeaks}})
            EXPECT_EQ(CheckMap(path, Game::Quake2, std::nullopt, {}, compiler).check.leaks, leaks)
                << c.what << " by " << NameOf(compiler);
    }
}

} // namespace
} // namespace voidpin
