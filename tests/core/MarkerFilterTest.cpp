#include "core/mark/MarkerFilter.h"

#include "core/mark/MarkerEntity.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

// A marker as Voidpin writes it, each line followed by CR LF.
std::string marker(const char* entityClass, const char* name, FaceFormat format = FaceFormat::Valve,
                   LeakPoint point = {120, -340, 64}, const char* texture = "RED") {
    std::string text;
    for (const auto& line :
         MarkerEntityLines(point, {20, 200, 20}, texture, entityClass, name, format))
        text += line + "\r\n";
    return text;
}

// The same marker with one line replaced.
std::string markerWithLine(std::size_t index, const std::string& line) {
    const std::string whole = marker("LEAK_MARK", "My_Leak");
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
        start = whole.find("\r\n", start) + 2;
    const std::size_t end = whole.find("\r\n", start);
    return whole.substr(0, start) + line + whole.substr(end);
}

// The marker's faces are lines 5 to 10; this one inserted before its closing braces.
std::string markerWithSeventhFace() {
    const std::string whole = marker("LEAK_MARK", "My_Leak");
    const std::size_t braces = whole.find("}\r\n}\r\n");
    return whole.substr(0, braces) + "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) RED 0 0 0 1 1\r\n" +
           whole.substr(braces);
}

// A brushDef marker whose faces carry another texture matrix.
std::string brushDefWithMatrix(const std::string& matrix) {
    std::string text = marker("LEAK_MARK", "My_Leak", FaceFormat::BrushDefQuake3);
    const std::string ours(kBrushDefMatrix.substr(1));
    for (std::size_t at = text.find(ours); at != std::string::npos; at = text.find(ours, at))
        text.replace(at, ours.size(), matrix);
    return text;
}

// A brushDef marker with the last occurrence of `part` taken out.
std::string brushDefWithout(const std::string& part) {
    std::string text = marker("LEAK_MARK", "My_Leak", FaceFormat::BrushDefQuake3);
    text.erase(text.rfind(part), part.size());
    return text;
}

struct FilterCase {
    const char* name;
    std::string in;
    std::string out;
    std::size_t removed;
};

const std::string kWorld = "{\r\n\"classname\" \"worldspawn\"\r\n{\r\n"
                           "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) BRICK 0 0 0 1 1\r\n}\r\n}\r\n";
const std::string kLight = "{\r\n\"classname\" \"light\"\r\n}\r\n";
const std::string kMine = marker("LEAK_MARK", "My_Leak");

std::vector<FilterCase> cases() {
    const std::string noFinalBreak = kMine.substr(0, kMine.size() - 2);
    return {
        {"no marker", kWorld + kLight, kWorld + kLight, 0},
        {"one marker", kWorld + kMine + kLight, kWorld + kLight, 1},
        {"four, in every face form, with other points and textures",
         kMine + kWorld + marker("LEAK_MARK", "My_Leak", FaceFormat::Standard, {-7, 0, 9999}) +
             kLight + marker("LEAK_MARK", "My_Leak", FaceFormat::Quake2, {0, 0, 0}, "*lava1") +
             marker("LEAK_MARK", "My_Leak", FaceFormat::Quake2Valve, {0, 0, 0}, "{BLUE"),
         kWorld + kLight, 4},
        {"brushDef markers, with and without surface numbers",
         kWorld + marker("LEAK_MARK", "My_Leak", FaceFormat::BrushDefQuake3, {5, 6, 7}) + kLight +
             marker("LEAK_MARK", "My_Leak", FaceFormat::BrushDef, {0, 0, 0}, "common/caulk"),
         kWorld + kLight, 2},
        {"a brushDef marker of another name stays",
         kWorld + marker("LEAK_MARK", "Other", FaceFormat::BrushDefQuake3),
         kWorld + marker("LEAK_MARK", "Other", FaceFormat::BrushDefQuake3), 0},
        {"a brushDef marker with another texture matrix stays",
         brushDefWithMatrix("( ( 1 0 0 ) ( 0 1 0 ) )"),
         brushDefWithMatrix("( ( 1 0 0 ) ( 0 1 0 ) )"), 0},
        {"a brushDef marker short of its last brace stays", brushDefWithout("}\r\n") + kWorld,
         brushDefWithout("}\r\n") + kWorld, 0},
        {"another name or class stays",
         kWorld + marker("LEAK_MARK", "Other") + marker("info_null", "My_Leak") + kMine,
         kWorld + marker("LEAK_MARK", "Other") + marker("info_null", "My_Leak"), 1},
        {"the last marker without a final line break", kWorld + noFinalBreak, kWorld, 1},
        {"the whole text one marker without a final line break", noFinalBreak, "", 1},
        {"a seventh face", kWorld + markerWithSeventhFace(), kWorld + markerWithSeventhFace(), 0},
        {"another health", kWorld + markerWithLine(3, "\"health\" \"2\""),
         kWorld + markerWithLine(3, "\"health\" \"2\""), 0},
        {"a comment line inside", kWorld + markerWithLine(4, "{\r\n// leak"),
         kWorld + markerWithLine(4, "{\r\n// leak"), 0},
        {"a space after a brace", markerWithLine(0, "{ "), markerWithLine(0, "{ "), 0},
        {"decimals in a point",
         markerWithLine(6, "( 110 -440 54 ) ( 130.5 -440 54 ) ( 130 -240 54 ) RED 0 0 0 1 1"),
         markerWithLine(6, "( 110 -440 54 ) ( 130.5 -440 54 ) ( 130 -240 54 ) RED 0 0 0 1 1"), 0},
        {"a tail of four numbers",
         markerWithLine(6, "( 110 -440 54 ) ( 130 -440 54 ) ( 130 -240 54 ) RED 0 0 0 1"),
         markerWithLine(6, "( 110 -440 54 ) ( 130 -440 54 ) ( 130 -240 54 ) RED 0 0 0 1"), 0},
        {"a texture too long for any editor",
         markerWithLine(6, "( 110 -440 54 ) ( 130 -440 54 ) ( 130 -240 54 ) " +
                               std::string(5000, 'R') + " 0 0 0 1 1"),
         markerWithLine(6, "( 110 -440 54 ) ( 130 -440 54 ) ( 130 -240 54 ) " +
                               std::string(5000, 'R') + " 0 0 0 1 1"),
         0},
        {"inside another entity", "{\r\n\"classname\" \"func_group\"\r\n" + kMine + "}\r\n",
         "{\r\n\"classname\" \"func_group\"\r\n" + kMine + "}\r\n", 0},
        {"a near miss and then a marker", markerWithSeventhFace() + kMine, markerWithSeventhFace(),
         1},
        {"an entity left open keeps the marker after it inside", "{\r\n" + kMine, "{\r\n" + kMine,
         0},
        {"a brace glued to the text before", "}" + kMine, "}" + kMine, 0},
        {"a marker cut short by the end", kWorld + kMine.substr(0, 60),
         kWorld + kMine.substr(0, 60), 0},
    };
}

// Each text fed whole, then in two pieces cut at every position: the map's read chunks may
// cut a marker anywhere.
TEST(MarkerFilter, TakesOutExactlyTheMarkersOfTheClassAndNameWhereverThePiecesAreCut) {
    const auto lines = MarkerEntityLines({0, 0, 0}, {2, 2, 2}, "RED", "LEAK_MARK", "My_Leak");
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
            MarkerFilter filter(lines[1], lines[2]);
            std::string kept;
            filter.feed(c.in.data(), cut, kept);
            filter.feed(c.in.data() + cut, c.in.size() - cut, kept);
            filter.finish(kept);
            ASSERT_EQ(kept, c.out) << "cut at " << cut;
            ASSERT_EQ(filter.removed(), c.removed) << "cut at " << cut;
        }
    }
}

} // namespace
} // namespace voidpin
