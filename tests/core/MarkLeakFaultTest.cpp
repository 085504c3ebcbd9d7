// Every way marking can fail leaves the map with every byte and its time stamp, and leaves
// no file behind. The faults are real: permissions, immutable files, a full disk.
#include "core/error/LeakMarkError.h"
#include "core/mark/MarkLeak.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace voidpin {
namespace {

using testing::FileSnapshot;
using testing::folderListing;
using testing::folderOf;
using testing::makeReadOnly;
using testing::ScratchFolder;

const std::string kMapText = "{\n\"classname\" \"worldspawn\"\n}\n";

struct Inputs {
    std::string leak, map, texture = "RED", entityClass = "LEAK_MARK", name = "My_Leak",
                           size = "20,200,20";
};

// Runs MarkLeak expecting the message, and proves the map and its folder unchanged.
void expectFailureLeavesMapAlone(const Inputs& in, const std::string& message) {
    SCOPED_TRACE(message);
    const std::string folder = folderOf(in.map);
    const auto mapBefore = FileSnapshot::of(in.map);
    const auto listingBefore = folderListing(folder);
    try {
        MarkLeak(in.leak, in.map, in.texture, in.entityClass, in.name, in.size);
        ADD_FAILURE() << "no failure";
    } catch (const LeakMarkError& error) {
        EXPECT_EQ(error.what(), message);
    }
    EXPECT_EQ(FileSnapshot::of(in.map), mapBefore);
    EXPECT_EQ(folderListing(folder), listingBefore);
}

class MarkLeakFaultTest : public ::testing::Test {
protected:
    ScratchFolder m_folder;
    std::string m_leak = m_folder.write("trace.lin", "-128 64 24.5\n");
    std::string m_map = m_folder.write("level.map", kMapText);
};

TEST_F(MarkLeakFaultTest, BadInputIsRefusedBeforeTheMapIsOpened) {
    const std::string noPoint = m_folder.write("nopoint.lin", "leak at 1 2 3\n");
    const std::string missing = m_folder.file("missing.lin");
    struct Case {
        Inputs in;
        std::string message;
    };
    const Case cases[] = {
        {{.leak = missing, .map = m_map}, "Cannot open file " + missing},
        {{.leak = m_folder.path(), .map = m_map}, "Cannot open file " + m_folder.path()},
        {{.leak = noPoint, .map = m_map}, "No leak point in file " + noPoint},
        {{.leak = m_leak, .map = m_map, .size = "20,200"},
         "Marker size must be at least 2 along each axis"},
        {{.leak = m_leak, .map = m_map, .texture = "RED BRICK"},
         "Texture must be a single word without quotes"},
        {{.leak = m_leak, .map = m_map, .entityClass = "a\"b"},
         "EntityClass must not contain quotes or line breaks"},
        {{.leak = m_leak, .map = m_map, .name = "two\nlines"},
         "Name of entity must not contain quotes or line breaks"},
    };
    for (const auto& c : cases)
        expectFailureLeavesMapAlone(c.in, c.message);
}

TEST_F(MarkLeakFaultTest, AMapHoldingANulByteIsLeftUnchanged) {
    // Not "nul.map": Windows takes that name for its null device.
    const std::string map = m_folder.write("holds-nul.map", std::string("{\n}\n\0junk\n", 10));
    expectFailureLeavesMapAlone({.leak = m_leak, .map = map},
                                "File holds a NUL byte and was left unchanged: " + map);
    // The NUL byte is named even when the map could not be written anyway.
    ASSERT_TRUE(makeReadOnly(map));
    expectFailureLeavesMapAlone({.leak = m_leak, .map = map},
                                "File holds a NUL byte and was left unchanged: " + map);
}

TEST_F(MarkLeakFaultTest, AMapThatIsMissingOrAFolderCannotBeOpened) {
    const std::string missing = m_folder.file("missing.map");
    EXPECT_THROW(
        {
            try {
                MarkLeak(m_leak, missing, "RED", "C", "N", "20,200,20");
            } catch (const LeakMarkError& error) {
                EXPECT_EQ(error.what(), "Cannot open file " + missing);
                throw;
            }
        },
        LeakMarkError);
    const std::string folder = m_folder.makeFolder("maps");
    try {
        MarkLeak(m_leak, folder, "RED", "C", "N", "20,200,20");
        ADD_FAILURE() << "a folder was marked";
    } catch (const LeakMarkError& error) {
        EXPECT_EQ(error.what(), "Cannot open file " + folder);
    }
    EXPECT_EQ(folderListing(folder), "");
}

TEST_F(MarkLeakFaultTest, AMapWithoutWriteBitsIsReadOnlyEvenForRoot) {
    // On Windows: the read-only attribute, which a rename would override on some systems.
    ASSERT_TRUE(makeReadOnly(m_map));
    expectFailureLeavesMapAlone({.leak = m_leak, .map = m_map}, "Cannot create file " + m_map);
}

#ifndef _WIN32
// Faults that only Linux can make: a file that fails to read, an immutable file, a small
// file system. Windows has its own in FileAccessWin32Test.

using testing::runningAsRoot;
using testing::shellQuoted;

TEST_F(MarkLeakFaultTest, AMapThatFailsToReadIsNotRewritten) {
    try {
        MarkLeak(m_leak, "/proc/self/mem", "RED", "C", "N", "20,200,20");
        ADD_FAILURE() << "no failure";
    } catch (const LeakMarkError& error) {
        EXPECT_STREQ(error.what(), "Cannot read file /proc/self/mem");
    }
}

TEST_F(MarkLeakFaultTest, AnImmutableMapCannotBeCreated) {
    if (!runningAsRoot())
        GTEST_SKIP() << "chattr +i needs root";
    ASSERT_EQ(std::system(("chattr +i " + shellQuoted(m_map)).c_str()), 0);
    expectFailureLeavesMapAlone({.leak = m_leak, .map = m_map}, "Cannot create file " + m_map);
}

TEST_F(MarkLeakFaultTest, AFullDiskStopsTheWriteAndKeepsTheMap) {
    if (!runningAsRoot())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string disk = m_folder.makeFolder("disk");
    ASSERT_EQ(std::system(("mount -t tmpfs -o size=64k tmpfs " + shellQuoted(disk)).c_str()), 0);
    // 40 KiB of LF-only map grows past what is left once it is copied with CR LF.
    std::string text;
    while (text.size() < 40 * 1024)
        text += "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) BRICK [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
    const std::string map = disk + "/full.map";
    {
        std::FILE* out = std::fopen(map.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), out), text.size());
        ASSERT_EQ(std::fclose(out), 0);
    }
    expectFailureLeavesMapAlone({.leak = m_leak, .map = map}, "Stream write error");
}
#endif

} // namespace
} // namespace voidpin
