#include "core/mark/TraceBeside.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace voidpin {
namespace {

using testing::ScratchFolder;

// Sets a file's modification time to a whole number of seconds from 2020-01-01.
void setModified(const std::string& path, long long seconds) {
    constexpr long long k2020 = 1577836800; // seconds from 1970
#ifdef _WIN32
    constexpr long long kFrom1601 = 11644473600; // seconds from 1601 to 1970
    const unsigned long long ticks = (seconds + k2020 + kFrom1601) * 10'000'000ULL;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
#else
    const timespec times[2] = {{static_cast<time_t>(k2020 + seconds), 0},
                               {static_cast<time_t>(k2020 + seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
#endif
}

TEST(TraceBesideTest, TellsTracesAndMapsByTheirExtensionInAnyCase) {
    const struct {
        const char* path;
        bool leak;
        bool map;
    } cases[] = {
        {"e1m1.lin", true, false}, {"E1M1.PTS", true, false},      {"dir/e1m1.Pts", true, false},
        {"e1m1.map", false, true}, {"E1M1.MAP", false, true},      {"e1m1.bsp", false, false},
        {"lin", false, false},     {"e1m1.map.bak", false, false}, {"maps.lin/e1m1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLeakFileName(c.path), c.leak) << c.path;
        EXPECT_EQ(IsMapFileName(c.path), c.map) << c.path;
    }
}

TEST(TraceBesideTest, TakesTheExtensionOffTheLastComponentOnly) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"maps/e1m1.map", "maps/e1m1"}, {"e1m1.map.bak", "e1m1.map"},
        {"maps.d/e1m1", "maps.d/e1m1"}, {"maps/e1m1", "maps/e1m1"},
        {"maps/.pts", "maps/"},         {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutExtension(c.path), c.expected) << c.path;
}

TEST(TraceBesideTest, FindsTheLinElseThePtsBesideTheMap) {
    ScratchFolder folder;
    const std::string map = folder.write("start.map", "{\n}\n");
    EXPECT_EQ(TraceBesideMap(map), "") << "nothing beside";

    folder.makeFolder("start.lin"); // a folder is no trace
    EXPECT_EQ(TraceBesideMap(map), "");

    const std::string pts = folder.write("start.pts", "1 2 3\n");
    EXPECT_EQ(TraceBesideMap(map), pts);

    ScratchFolder other;
    const std::string otherMap = other.write("start.map", "");
    const std::string lin = other.write("start.lin", "1 2 3 - 4 5 6\n");
    other.write("start.pts", "1 2 3\n");
    EXPECT_EQ(TraceBesideMap(otherMap), lin) << "the .lin comes first";
    EXPECT_EQ(TraceBesideMap(other.file("start")), lin) << "a map path without extension";
}

TEST(TraceBesideTest, ALeakFileModifiedBeforeTheMapIsOlder) {
    ScratchFolder folder;
    const std::string leak = folder.write("m.lin", "1 2 3\n");
    const std::string map = folder.write("m.map", "");
    const struct {
        long long leakTime;
        long long mapTime;
        bool older;
    } cases[] = {{0, 60, true}, {60, 0, false}, {30, 30, false}};
    for (const auto& c : cases) {
        setModified(leak, c.leakTime);
        setModified(map, c.mapTime);
        EXPECT_EQ(LeakFileIsOlderThanMap(leak, map), c.older)
            << "leak at " << c.leakTime << ", map at " << c.mapTime;
    }
    EXPECT_FALSE(LeakFileIsOlderThanMap(folder.file("missing.lin"), map));
    EXPECT_FALSE(LeakFileIsOlderThanMap(leak, folder.file("missing.map")));
}

} // namespace
} // namespace voidpin
