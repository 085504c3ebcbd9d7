#include "core/map/text/MapReader.h"
#include "core/error/LeakMarkError.h"

#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

using testing::boxBrush;
using testing::entity;
using testing::ScratchFolder;

void expectBounds(const Brush& brush, const Box& expected) {
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(brush.bounds.min[axis], expected.min[axis], 1e-6) << "axis " << axis;
        EXPECT_NEAR(brush.bounds.max[axis], expected.max[axis], 1e-6) << "axis " << axis;
    }
}

TEST(ReadMap, KeepsTheBrushesThatSealAndThePointEntities) {
    ScratchFolder folder;
    // TrenchBroom's comments naming Quake, world brushes and a group that seal; a detail
    // brush, a door and a trigger that do not, a liquid and a clip brush in the world that do
    // not either.
    const std::string map =
        "// Game: Quake\r\n// Format: Valve\r\n// entity 0\r\n" +
        entity("\"classname\" \"worldspawn\"\r\n\"mapversion\" \"220\"\r\n",
               "// brush 0\r\n" + boxBrush(0, 0, 0, 64, 64, 16) + boxBrush(0, 0, 48, 64, 64, 64) +
                   boxBrush(0, 0, 16, 8, 8, 48, "*water") +
                   boxBrush(8, 8, 16, 16, 16, 48, "CLIP")) +
        entity("\"classname\" \"func_group\"\r\n", boxBrush(0, 0, 16, 16, 64, 48, "{FENCE")) +
        entity("\"classname\" \"func_detail\"\r\n", boxBrush(32, 32, 16, 40, 40, 48)) +
        entity("\"classname\" \"func_door\"\r\n\"targetname\" \"d1\"\r\n",
               boxBrush(48, 0, 16, 64, 64, 48)) +
        entity("\"classname\" \"trigger_once\"\r\n", boxBrush(16, 16, 16, 24, 24, 24)) +
        entity("\"classname\" \"info_player_start\"\r\n\"origin\" \"24 -8.5 32\"\r\n") +
        entity("\"origin\" \"1 2 3\"\r\n\"classname\" \"light\"\r\n\"light\" \"300\"\r\n");
    const auto contents = ReadMap(folder.write("level.map", map));

    EXPECT_EQ(contents.entityCount, 7u);
    EXPECT_EQ(contents.brushCount, 8u);
    EXPECT_EQ(contents.game, Game::Quake);
    ASSERT_EQ(contents.sealingBrushes.size(), 3u);
    expectBounds(contents.sealingBrushes[0], {{0, 0, 0}, {64, 64, 16}});
    expectBounds(contents.sealingBrushes[2], {{0, 0, 16}, {16, 64, 48}});
    ASSERT_EQ(contents.pointEntities.size(), 2u);
    EXPECT_EQ(contents.pointEntities[0].classname, "info_player_start");
    EXPECT_EQ(contents.pointEntities[0].origin, (Vec3{24, -8.5, 32}));
    EXPECT_EQ(contents.pointEntities[1].origin, (Vec3{1, 2, 3}));
}

TEST(ReadMap, ReadsTheFaceFormsEditorsWrite) {
    // One box, 0..64 by 0..32 by 0..16, in each form, with each kind of line break.
    struct FormCase {
        const char* name;
        std::string brush;
    };
    const FormCase cases[] = {
        {"standard Quake, LF", "{\n( 0 0 16 ) ( 0 32 16 ) ( 64 0 16 ) BRICK 0 0 0 1 1\n"
                               "( 0 0 0 ) ( 64 0 0 ) ( 0 32 0 ) BRICK 0 0 0 1 1\n"
                               "( 0 0 0 ) ( 0 0 16 ) ( 64 0 16 ) BRICK 0 0 0 1 1\n"
                               "( 0 32 0 ) ( 64 32 0 ) ( 0 32 16 ) BRICK 0 0 0 1 1\n"
                               "( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 ) BRICK 0 0 0 1 1\n"
                               "( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) BRICK 0 0 0 1 1\n}\n"},
        {"Quake 2 with content, flags and value, lone CR",
         "{\r( 0 0 16 ) ( 0 32 16 ) ( 64 0 16 ) e1u1/floor 0 0 0 1 1 0 0 0\r"
         "( 0 0 0 ) ( 64 0 0 ) ( 0 32 0 ) e1u1/floor 0 0 0 1 1 0 0 0\r"
         "( 0 0 0 ) ( 0 0 16 ) ( 64 0 16 ) e1u1/floor 0 0 0 1 1 0 0 0\r"
         "( 0 32 0 ) ( 64 32 0 ) ( 0 32 16 ) e1u1/floor 0 0 0 1 1 0 0 0\r"
         "( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 ) e1u1/floor 0 0 0 1 1 0 0 0\r"
         "( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) e1u1/floor 0 0 0 1 1 0 0 0\r}\r"},
        // TrenchBroom's plane points, one unit apart from a corner, some outside the brush,
        // with decimals and a scale of 0.25.
        {"Valve 220, points outside the brush, CR LF",
         "{\r\n( -1 0 16 ) ( -1 1 16 ) ( 0 0 16 ) sky1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 0.25 0.25\r\n"
         "( 0 0 0.0 ) ( 1 0 0 ) ( 0 1 0 ) sky1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 0.25 0.25\r\n"
         "( 65 0 0 ) ( 65 0 1 ) ( 66 0 0 ) sky1 [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 0.25 0.25\r\n"
         "( 0 32 0 ) ( 1 32 0 ) ( 0 32 1 ) sky1 [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 0.25 0.25\r\n"
         "( 0 -1 0 ) ( 0 -1 1 ) ( 0 -2 0 ) sky1 [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 0.25 0.25\r\n"
         "( 64 33 17 ) ( 64 33 18 ) ( 64 34 17 ) sky1 [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 0.25 "
         "0.25\r\n}\r\n"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const auto contents = ReadMap(
            folder.write("form.map", "{\n\"classname\" \"worldspawn\"\n" + c.brush + "}\n"));
        ASSERT_EQ(contents.sealingBrushes.size(), 1u) << c.name;
        const Brush& brush = contents.sealingBrushes[0];
        expectBounds(brush, {{0, 0, 0}, {64, 32, 16}});
        EXPECT_TRUE(brush.contains({1, 1, 1})) << c.name;
        EXPECT_TRUE(brush.contains({63, 31, 15})) << c.name;
        EXPECT_FALSE(brush.contains({64, 16, 8})) << c.name << ": a face is not solid";
        EXPECT_FALSE(brush.contains({-1, 16, 8})) << c.name;
        EXPECT_FALSE(brush.contains({32, 16, 17})) << c.name;
    }
}

TEST(ReadMap, RefusesTextThatIsNotAMapNamingTheLine) {
    struct RefusalCase {
        const char* what;
        std::string text;
        int line;
    };
    const std::string world = "{\r\n\"classname\" \"worldspawn\"\r\n";
    const std::string face = "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 0 0 1 1\r\n";
    const RefusalCase cases[] = {
        {"text outside an entity", "// map\r\nworldspawn\r\n", 2},
        {"a key without a value", world + "\"message\"\r\n}\r\n", 4},
        {"a value that never closes", world + "\"message\" \"hello\r\n}\r\n", 3},
        {"a letter in a plane point",
         world + "{\r\n" + face + "( 0 0 x ) ( 0 1 0 ) ( 1 0 0 ) T 0 0 0 1 1\r\n}\r\n}\r\n", 5},
        {"a point without its parenthesis",
         world + "{\r\n( 0 0 0 ( 0 1 0 ) ( 1 0 0 ) T 0 0 0 1 1\r\n}\r\n}\r\n", 4},
        {"a face without texture values",
         world + "{\r\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T\r\n}\r\n}\r\n", 4},
        {"a word among texture values",
         world + "{\r\n" + face + "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 zero 0 1 1\r\n}\r\n}\r\n", 5},
        {"a coordinate no number holds",
         world + "{\r\n( 0 0 0 ) ( 0 1e999 0 ) ( 1 0 0 ) T 0 0 0 1 1\r\n}\r\n}\r\n", 4},
        {"a brushDef face without its texture matrix",
         world + "{\r\nbrushDef\r\n{\r\n" + face + "}\r\n}\r\n}\r\n", 6},
        {"a brushDef cut short",
         world + "{\r\nbrushDef\r\n{\r\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) T",
         6},
        {"a patch whose braces do not balance",
         world + "{\r\npatchDef2\r\n{\r\nT\r\n( 3 3 0 0 0 )\r\n(\r\n}\r\n}\r\n", 11},
        {"an unknown block in a brush", world + "{\r\nterrainDef\r\n{\r\n}\r\n}\r\n}\r\n", 4},
        {"an entity that never closes", world + "{\r\n" + face + "}\r\n", 6},
        {"a NUL byte", world + std::string("\"a\" \"b\"\0\r\n}\r\n", 11), 3},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const std::string path = folder.write("bad.map", c.text);
        try {
            ReadMap(path);
            ADD_FAILURE() << c.what << ": read without complaint";
        } catch (const LeakMarkError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot read map " + path + " at line " + std::to_string(c.line))
                << c.what;
        }
    }
}

TEST(ReadMap, SaysWhenTheMapCannotBeOpened) {
    ScratchFolder folder;
    const std::string path = folder.file("missing.map");
    EXPECT_THROW(
        {
            try {
                ReadMap(path);
            } catch (const LeakMarkError& error) {
                EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
                throw;
            }
        },
        LeakMarkError);
}

} // namespace
} // namespace voidpin
