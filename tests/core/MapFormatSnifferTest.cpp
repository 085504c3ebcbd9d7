#include "core/map/text/MapFormatSniffer.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

const char* nameOf(FaceFormat format) {
    switch (format) {
    case FaceFormat::Valve:
        return "Valve";
    case FaceFormat::Standard:
        return "Standard";
    case FaceFormat::Quake2:
        return "Quake2";
    case FaceFormat::Quake2Valve:
        return "Quake2Valve";
    case FaceFormat::BrushDef:
        return "BrushDef";
    case FaceFormat::BrushDefQuake3:
        return "BrushDefQuake3";
    }
    return "?";
}

struct SniffCase {
    const char* name;
    std::string map;
    FaceFormat expected;
};

const std::string kWorld = "{\r\n\"classname\" \"worldspawn\"\r\n";
const std::string kValveFace =
    "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) BRICK [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n";
const std::string kStandardFace = "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) BRICK 0 0 0 1 1\r\n";
const std::string kLight = "{\r\n\"classname\" \"light\"\r\n\"origin\" \"0 0 64\"\r\n}\r\n";

const SniffCase kCases[] = {
    {"first face Valve", kWorld + "{\r\n" + kValveFace + kStandardFace + "}\r\n}\r\n",
     FaceFormat::Valve},
    {"first face standard", kWorld + "{\r\n" + kStandardFace + kValveFace + "}\r\n}\r\n",
     FaceFormat::Standard},
    {"id's own style: tabs, odd textures, negative scales, decimals",
     "{\r\n\"classname\"\t\"worldspawn\"\r\n\"wad\"\t\"gfx/base.wad\"\r\n{\r\n"
     "( 1504 -256 64 ) ( 1504 -256 0 ) ( 1504 -640 64 ) +0basebtn 0 0 0 -1.000000 1.000000\r\n"
     "}\r\n}\r\n",
     FaceFormat::Standard},
    {"Quake 2: three more numbers",
     kWorld + "{\r\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) e1u1/floor1_3 0 0 0 1 1 0 0 0\r\n}\r\n}\r\n",
     FaceFormat::Quake2},
    {"Quake 2 with Valve axes",
     kWorld + "{\r\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) e1u1/x [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1 8 0 "
              "0\r\n}\r\n}\r\n",
     FaceFormat::Quake2Valve},
    {"points and axes without inner spaces",
     kWorld + "{\r\n(0 0 0) (0 1 0) (1 0 0) BRICK [1 0 0 0] [0 -1 0 0] 0 1 1\r\n}\r\n}\r\n",
     FaceFormat::Valve},
    {"comments and a brush entity before the first world brush decide nothing more",
     "// Game: Quake\r\n// Format: Valve\r\n" + kWorld + "// brush 0 ( 0 0 0 ) x [ 1\r\n}\r\n" +
         kLight + "{\r\n\"classname\" \"func_door\"\r\n\"message\" \"{ ( 1 2 3 ) [\"\r\n{\r\n" +
         "// ( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) X [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1\r\n" + kStandardFace +
         "}\r\n}\r\n",
     FaceFormat::Standard},
    {"a Quake 3 patch is no face",
     kWorld +
         "{\r\npatchDef2\r\n{\r\nbase\r\n( 3 3 0 0 0 )\r\n(\r\n( ( 0 0 0 0 0 ) )\r\n)\r\n}\r\n}"
         "\r\n{\r\n" +
         kValveFace + "}\r\n}\r\n",
     FaceFormat::Valve},
    {"Quake 3 brushDef, as NetRadiant writes it",
     "// entity 0\n{\n\"classname\" \"worldspawn\"\n// brush 0\n{\nbrushDef\n{\n"
     "( -64 -64 -16 ) ( -64 -63 -16 ) ( -64 -64 -15 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) "
     "common/caulk 0 0 0\n}\n}\n}\n",
     FaceFormat::BrushDefQuake3},
    {"Quake 2 brushDef: nothing after the texture",
     kWorld + "{\r\nbrushDef\r\n{\r\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) ( ( 0.0078125 0 0 ) ( 0 "
              "0.0078125 0 ) ) e1u1/floor1_3\r\n}\r\n}\r\n}\r\n",
     FaceFormat::BrushDef},
    {"patches first, then a brushDef",
     kWorld +
         "{\r\npatchDef2\r\n{\r\nbase\r\n( 3 3 0 0 0 )\r\n(\r\n( ( 0 0 0 0 0 ) )\r\n)\r\n}\r\n}"
         "\r\n{\r\nbrushDef\r\n{\r\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) "
         "x 134217728 0 0\r\n}\r\n}\r\n}\r\n",
     FaceFormat::BrushDefQuake3},
    {"a plain brush first: later brushDef blocks decide nothing",
     kWorld + "{\r\n" + kStandardFace + "}\r\n{\r\nbrushDef\r\n{\r\n}\r\n}\r\n}\r\n",
     FaceFormat::Standard},
    {"a face that ends the map without a line break",
     kWorld + "{\r\n" + "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) BRICK 0 0 0 1 1", FaceFormat::Standard},
    {"empty", "", FaceFormat::Valve},
    {"entities only, no header", kWorld + "}\r\n" + kLight, FaceFormat::Valve},
    {"header Standard", "// Game: Quake\r\n// Format: Standard\r\n" + kWorld + "}\r\n" + kLight,
     FaceFormat::Standard},
    {"header Valve", "// Format: Valve\r\n" + kWorld + "}\r\n", FaceFormat::Valve},
    {"header Quake2", "// Format: Quake2\r\n" + kWorld + "}\r\n", FaceFormat::Quake2},
    {"header Quake2 (Valve)", "// Format: Quake2 (Valve)\r\n" + kWorld + "}\r\n",
     FaceFormat::Quake2Valve},
    {"header alone, no line break", "// Format: Standard", FaceFormat::Standard},
    {"a format comment after the first entity is no header",
     kWorld + "}\r\n// Format: Standard\r\n" + kLight, FaceFormat::Valve},
    {"an unknown format name decides nothing", "// Format: Hexen2\r\n" + kWorld + "}\r\n",
     FaceFormat::Valve},
    {"the first face outweighs the header",
     "// Format: Standard\r\n" + kWorld + "{\r\n" + kValveFace + "}\r\n}\r\n", FaceFormat::Valve},
    {"worldspawn mapversion 220",
     "{\r\n\"mapversion\" \"220\"\r\n\"classname\" \"worldspawn\"\r\n}\r\n" + kLight,
     FaceFormat::Valve},
};

// Each map fed whole, then in two pieces cut at every position, then a byte at a time: the
// map's read chunks may cut it anywhere.
TEST(MapFormatSniffer, FindsTheMapsFaceFormatWhereverThePiecesAreCut) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (std::size_t cut = 0; cut <= c.map.size(); ++cut) {
            MapFormatSniffer sniffer;
            sniffer.feed(c.map.data(), cut);
            sniffer.feed(c.map.data() + cut, c.map.size() - cut);
            ASSERT_STREQ(nameOf(sniffer.format()), nameOf(c.expected)) << "cut at " << cut;
        }
        MapFormatSniffer sniffer;
        for (const char byte : c.map)
            sniffer.feed(&byte, 1);
        EXPECT_STREQ(nameOf(sniffer.format()), nameOf(c.expected)) << "byte by byte";
    }
}

} // namespace
} // namespace voidpin
