#include "ui/WindowText.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

struct NameCase {
    const char* path;
    char separator;
    const char* expected;
};

TEST(DisplayName, SplitsAtTheSystemsSeparatorOnly) {
    const NameCase cases[] = {
        {"/home/ann/maps/e1m1.lin", '/', "e1m1.lin"},
        {"C:\\Quake\\maps\\e1m1.map", '\\', "e1m1.map"},
        {"e1m1.map", '/', "e1m1.map"},
        {"e1m1.map", '\\', "e1m1.map"},
        {"/home/ann/maps/", '/', ""},
        {"C:\\maps\\", '\\', ""},
        {"", '/', ""},
        // The other system's separator is an ordinary character.
        {"/home/ann/back\\slash.map", '/', "back\\slash.map"},
        {"C:\\maps/sub/e1m1.map", '\\', "maps/sub/e1m1.map"},
        // Multi-byte names split only at the separator byte.
        {"/home/ann/карты/дом.map", '/', "дом.map"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(displayName(c.path, c.separator), c.expected) << c.path;
    }
}

TEST(ErrorBoxText, AddsAFullStopAfterBytesAboveIt) {
    const struct {
        const char* message;
        const char* expected;
    } cases[] = {
        {"Cannot open file /maps/a.map", "Cannot open file /maps/a.map."},
        {"Cannot create file /maps/a.lin", "Cannot create file /maps/a.lin."},
        {"Stream write error", "Stream write error."},
        {"Disk 2", "Disk 2."},
        {"Why?", "Why?."},
        {"Path:", "Path:."},
        {"/maps/", "/maps/."}, // "/" is 0x2F, one above "."
        {"Done.", "Done."},
        {"a,", "a,"},
        {"Stop!", "Stop!"},
        {"(x)", "(x)"},
        {"said \"no\"", "said \"no\""},
        {"trailing ", "trailing "},
        {"dash-", "dash-"}, // 0x2D, one below "."
        {"", ""},
        {"файл", "файл."}, // the last byte of a multi-byte character counts as above
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorBoxText(c.message), c.expected) << c.message;
    }
}

TEST(ApplicationTitle, ComesFromTheExecutablesName) {
    const NameCase cases[] = {
        {"/home/ann/voidpin/build/bin/voidpin", '/', "Voidpin"},
        {"voidpin", '/', "Voidpin"},
        {"C:\\Tools\\MARK.TOOL.EXE", '\\', "Mark"},
        {"C:\\Tools\\Voidpin.exe", '\\', "Voidpin"},
        {"/opt/bin/VOIDPIN_window_tests", '/', "Voidpin_window_tests"},
        {"/opt/bin/.hidden", '/', ""},
        {"/opt/my.tools/runner", '/', "Runner"}, // a dot in a folder name cuts nothing
        {"/opt/bin/3D.Pin", '/', "3d"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(applicationTitle(c.path, c.separator), c.expected) << c.path;
    }
}

} // namespace
} // namespace voidpin
