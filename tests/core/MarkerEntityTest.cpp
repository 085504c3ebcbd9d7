#include "core/mark/MarkerEntity.h"
#include "core/error/LeakMarkError.h"

#include <gtest/gtest.h>

#include <limits>

namespace voidpin {
namespace {

std::string joined(const MarkerLines& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

TEST(MarkerEntityLines, WorkedExampleWithWorldAlignedAxes) {
    const auto lines =
        MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak");
    EXPECT_EQ(joined(lines), R"({
"classname" "LEAK_MARK"
"targetname" "My_Leak"
"health" "1"
{
( 110 -240 74 ) ( 130 -240 74 ) ( 130 -440 74 ) RED [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1
( 110 -440 54 ) ( 130 -440 54 ) ( 130 -240 54 ) RED [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1
( 110 -240 74 ) ( 110 -440 74 ) ( 110 -440 54 ) RED [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1
( 130 -240 54 ) ( 130 -440 54 ) ( 130 -440 74 ) RED [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1
( 130 -240 74 ) ( 110 -240 74 ) ( 110 -240 54 ) RED [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1
( 130 -440 54 ) ( 110 -440 54 ) ( 110 -440 74 ) RED [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1
}
}
)");
}

TEST(MarkerEntityLines, BrushDefWrapsTheSameFacesInABlockWithATextureMatrix) {
    const auto quake3 = MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "LEAK_MARK",
                                          "My_Leak", FaceFormat::BrushDefQuake3);
    EXPECT_EQ(joined(quake3), R"({
"classname" "LEAK_MARK"
"targetname" "My_Leak"
"health" "1"
{
brushDef
{
( 110 -240 74 ) ( 130 -240 74 ) ( 130 -440 74 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) RED 0 0 0
( 110 -440 54 ) ( 130 -440 54 ) ( 130 -240 54 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) RED 0 0 0
( 110 -240 74 ) ( 110 -440 74 ) ( 110 -440 54 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) RED 0 0 0
( 130 -240 54 ) ( 130 -440 54 ) ( 130 -440 74 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) RED 0 0 0
( 130 -240 74 ) ( 110 -240 74 ) ( 110 -240 54 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) RED 0 0 0
( 130 -440 54 ) ( 110 -440 54 ) ( 110 -440 74 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) RED 0 0 0
}
}
}
)");
    const auto quake2 = MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "LEAK_MARK",
                                          "My_Leak", FaceFormat::BrushDef);
    ASSERT_EQ(quake2.size(), kBrushDefMarkerLineCount);
    for (std::size_t line = 0; line < quake2.size(); ++line) {
        const bool face = line >= 7 && line <= 12;
        EXPECT_EQ(quake2[line],
                  face ? quake3[line].substr(0, quake3[line].size() - 6) : quake3[line]);
    }
}

TEST(MarkerEntityLines, StandardAndQuake2FacesKeepThePointsAndAlignTheTextureToTheWorld) {
    const auto valve = MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "C", "N");
    const auto standard =
        MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "C", "N", FaceFormat::Standard);
    const auto quake2 =
        MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "C", "N", FaceFormat::Quake2);
    const auto quake2Valve =
        MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "C", "N", FaceFormat::Quake2Valve);
    EXPECT_EQ(standard[5], "( 110 -240 74 ) ( 130 -240 74 ) ( 130 -440 74 ) RED 0 0 0 1 1");
    EXPECT_EQ(quake2[5], "( 110 -240 74 ) ( 130 -240 74 ) ( 130 -440 74 ) RED 0 0 0 1 1 0 0 0");
    EXPECT_EQ(quake2Valve[7], "( 110 -240 74 ) ( 110 -440 74 ) ( 110 -440 54 ) RED "
                              "[ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1 0 0 0");
    for (std::size_t line = 0; line < kMarkerLineCount; ++line) {
        const bool face = line >= 5 && line <= 10;
        if (!face) {
            EXPECT_EQ(standard[line], valve[line]);
            EXPECT_EQ(quake2[line], valve[line]);
            continue;
        }
        // Only the tail after the texture differs from the Valve 220 face.
        const std::size_t tail = valve[line].find(" RED ") + 4;
        EXPECT_EQ(standard[line], valve[line].substr(0, tail) + " 0 0 0 1 1");
        EXPECT_EQ(quake2[line], valve[line].substr(0, tail) + " 0 0 0 1 1 0 0 0");
        EXPECT_EQ(quake2Valve[line], valve[line] + " 0 0 0");
    }
}

TEST(MarkerEntityLines, NegativeAndOddSizesDrawTheSameOutwardBox) {
    const auto positive = MarkerEntityLines({0, 0, 0}, {20, 200, 20}, "RED", "C", "N");
    EXPECT_EQ(MarkerEntityLines({0, 0, 0}, {-20, -200, -20}, "RED", "C", "N"), positive);
    EXPECT_EQ(MarkerEntityLines({0, 0, 0}, {21, -201, 20}, "RED", "C", "N"), positive);
    EXPECT_EQ(positive[5],
              "( -10 100 10 ) ( 10 100 10 ) ( 10 -100 10 ) RED [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1");
}

TEST(MarkerEntityLines, CoordinatesPastThe32BitRangeAreWrittenExactly) {
    constexpr auto big = std::numeric_limits<std::int32_t>::max();
    constexpr auto small = std::numeric_limits<std::int32_t>::min();
    const auto lines = MarkerEntityLines({big, small, 0}, {big, big, 2}, "RED", "", "");
    EXPECT_EQ(lines[5], "( 1073741824 -1073741825 1 ) ( 3221225470 -1073741825 1 ) "
                        "( 3221225470 -3221225471 1 ) RED [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1");
}

TEST(MarkerEntityLines, TextsGoInAsTheyStand) {
    const auto lines = MarkerEntityLines({0, 0, 0}, {2, 2, 2}, "{BLUE", "", " a b ");
    EXPECT_EQ(lines[1], "\"classname\" \"\"");
    EXPECT_EQ(lines[2], "\"targetname\" \" a b \"");
    EXPECT_EQ(lines[3], "\"health\" \"1\"");
    EXPECT_EQ(lines[10],
              "( 1 -1 -1 ) ( -1 -1 -1 ) ( -1 -1 1 ) {BLUE [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1");
}

struct InputCase {
    MarkerSize size;
    std::string texture, entityClass, entityName;
    const char* message; // nullptr: accepted
};

TEST(CheckMarkerInputs, RefusesFlatBoxesAndTextsThatWouldBreakTheMap) {
    using namespace std::string_literals;
    const char* flat = "Marker size must be at least 2 along each axis";
    const char* texture = "Texture must be a single word without quotes";
    const char* entityClass = "EntityClass must not contain quotes or line breaks";
    const char* name = "Name of entity must not contain quotes or line breaks";
    const InputCase cases[] = {
        {{20, 200, 20}, "RED", "LEAK_MARK", "My_Leak", nullptr},
        {{2, -2, 3}, "{BLUE", "", "", nullptr},
        {{-3, 2, 2}, "*lava1", "func_group", "leak {here}", nullptr},
        {{1, 200, 20}, "RED", "C", "N", flat},
        {{20, 200, 0}, "RED", "C", "N", flat},
        {{20, -1, 20}, "RED", "C", "N", flat},
        {{20, 200, 20}, "", "C", "N", texture},
        {{20, 200, 20}, "RED BRICK", "C", "N", texture},
        {{20, 200, 20}, "RED\t", "C", "N", texture},
        {{20, 200, 20}, "\"RED\"", "C", "N", texture},
        {{20, 200, 20}, "RED\r", "C", "N", texture},
        {{20, 200, 20}, "RED\n", "C", "N", texture},
        {{20, 200, 20}, "RE\0D"s, "C", "N", texture},
        {{20, 200, 20}, "RED", "a\"b", "N", entityClass},
        {{20, 200, 20}, "RED", "a\nb", "N", entityClass},
        {{20, 200, 20}, "RED", "a\rb", "N", entityClass},
        {{20, 200, 20}, "RED", "a\0b"s, "N", entityClass},
        {{20, 200, 20}, "RED", "C", "\"", name},
        {{20, 200, 20}, "RED", "C", "x\r\n", name},
        {{20, 200, 20}, "RED", "C", "\0"s, name},
        // The first offending input decides the message.
        {{0, 0, 0}, "", "\"", "\"", flat},
        {{20, 200, 20}, "", "\"", "\"", texture},
    };
    for (const auto& c : cases) {
        try {
            CheckMarkerInputs(c.size, c.texture, c.entityClass, c.entityName);
            EXPECT_EQ(c.message, nullptr) << "accepted " << c.texture << "/" << c.entityClass;
        } catch (const LeakMarkError& error) {
            ASSERT_NE(c.message, nullptr) << error.what();
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
} // namespace voidpin
