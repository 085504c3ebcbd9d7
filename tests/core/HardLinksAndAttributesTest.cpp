// A map is more than its bytes: other names (hard links), extended attributes and an ACL.
// Marking shows the marker under every name and keeps the attributes, and a failure, a full
// disk above all, leaves every name with every byte.
#include "core/error/LeakMarkError.h"
#include "core/mark/MarkLeak.h"

#include "support/MarkedText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace voidpin {
namespace {

using testing::brushLines;
using testing::folderListing;
using testing::kPathSeparator;
using testing::makeHardLink;
using testing::markerText;
using testing::namesOf;
using testing::readBytes;
using testing::ScratchFolder;
using testing::withCrLf;
#ifndef _WIN32
using testing::runShell;
using testing::shellQuoted;
#endif

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    ASSERT_TRUE(out.write(text.data(), static_cast<std::streamsize>(text.size()))) << path;
}

class HardLinksAndAttributes : public ::testing::Test {
protected:
    // The failure's message, or empty when the map was marked.
    std::string mark(const std::string& map) {
        try {
            MarkLeak(m_leak, map, "RED", "LEAK_MARK", "My_Leak", "20,200,20");
            return {};
        } catch (const LeakMarkError& error) {
            return error.what();
        }
    }

    ScratchFolder m_folder;
    std::string m_leak = m_folder.write("trace.lin", "-128 64 24.5\n");
    std::string m_marker = markerText({-128, 64, 24});
};

TEST_F(HardLinksAndAttributes, EveryNameOfTheMapShowsTheMarker) {
    // CR LF maps only grow at their end; LF-only ones are rewritten from their first break.
    const std::string texts[] = {"", brushLines(3 << 20, "\r\n"),
                                 "{\n}\n" + brushLines(3 << 20, "\n"), "}"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.size());
        const std::string map = m_folder.write("level.map", text);
        const std::string other = m_folder.file("other-name.map");
        ASSERT_TRUE(makeHardLink(map, other));
        const auto before = namesOf(map);
        ASSERT_EQ(before.count, 2u);

        EXPECT_EQ(mark(map), "");
        const std::string expected = text == "}" ? "}\r\n" + m_marker.substr(0, m_marker.size() - 2)
                                                 : withCrLf(text) + m_marker;
        EXPECT_EQ(readBytes(map), expected);
        EXPECT_EQ(readBytes(other), expected);
        EXPECT_EQ(namesOf(map).id, before.id);
        EXPECT_EQ(namesOf(other).count, 2u);
        EXPECT_EQ(folderListing(m_folder.path()), "level.map\nother-name.map\ntrace.lin\n");
        ASSERT_EQ(std::remove(other.c_str()), 0);
    }
}

TEST_F(HardLinksAndAttributes, AFullDiskLeavesEveryNameWithEveryByte) {
    const std::string disk = testing::smallDisk(m_folder);
    if (disk.empty())
        GTEST_SKIP() << "no small disk here: one is mounted as root";
    // Maps from small to too large to fit twice: the disk fills up at every step of the
    // rewrite in turn, the new text, the old text put aside, the room claimed for the new.
    int failures = 0;
    for (const char* lineBreak : {"\r\n", "\n"}) {
        for (std::size_t size = 4 << 10; size <= 40 << 10; size += 512) {
            const std::string text = brushLines(size, lineBreak);
            SCOPED_TRACE(std::to_string(text.size()) + (lineBreak[1] ? " CR LF" : " LF"));
            const std::string map = disk + kPathSeparator + "level.map";
            const std::string other = disk + kPathSeparator + "other-name.map";
            writeFile(map, text);
            ASSERT_TRUE(makeHardLink(map, other));

            const std::string message = mark(map);
            if (message.empty()) {
                EXPECT_EQ(readBytes(map), withCrLf(text) + m_marker);
            } else {
                ++failures;
                EXPECT_EQ(message, "Stream write error");
                EXPECT_EQ(readBytes(map), text);
            }
            EXPECT_EQ(readBytes(other), readBytes(map));
            EXPECT_EQ(folderListing(disk), "level.map\nother-name.map\n");
            ASSERT_EQ(std::remove(other.c_str()), 0);
            ASSERT_EQ(std::remove(map.c_str()), 0);
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(HardLinksAndAttributes, AMapThatCannotBeWrittenIsLeftAsItIsUnderEveryName) {
    const std::string map = m_folder.write("level.map", "{\n}\n");
    const std::string other = m_folder.file("other-name.map");
    ASSERT_TRUE(makeHardLink(map, other));
    ASSERT_TRUE(testing::makeReadOnly(map));
    const auto before = testing::FileSnapshot::of(map);

    EXPECT_EQ(mark(other), "Cannot create file " + other);
    EXPECT_EQ(testing::FileSnapshot::of(map), before);
    EXPECT_EQ(folderListing(m_folder.path()), "level.map\nother-name.map\ntrace.lin\n");
}

#ifndef _WIN32
TEST_F(HardLinksAndAttributes, ExtendedAttributesAndTheAclStay) {
    const std::string map = m_folder.write("level.map", "{\n}\n");
    const std::string plain = m_folder.write("plain.map", "{\n}\n");
    const std::string quotedMap = shellQuoted(map);
    if (runShell("setfattr -n user.note -v 'leak hunt' " + quotedMap + " && setfacl -m u:65534:r " +
                 quotedMap)
            .exitCode != 0)
        GTEST_SKIP() << "this file system keeps no user attributes or ACLs";
    // A default ACL on the folder would give a new file entries that the plain map lacks.
    ASSERT_EQ(runShell("setfacl -d -m u:65534:rw " + shellQuoted(m_folder.path())).exitCode, 0);
    const auto attributesOf = [](const std::string& path) {
        return runShell("getfattr -d -m - --absolute-names " + shellQuoted(path) +
                        "; getfacl -pn " + shellQuoted(path))
            .out;
    };
    const std::string mapBefore = attributesOf(map);
    const std::string plainBefore = attributesOf(plain);
    ASSERT_NE(mapBefore.find("user.note=\"leak hunt\""), std::string::npos) << mapBefore;
    ASSERT_NE(mapBefore.find("user:65534:r--"), std::string::npos) << mapBefore;

    EXPECT_EQ(mark(map), "");
    EXPECT_EQ(mark(plain), "");

    EXPECT_EQ(readBytes(map), "{\r\n}\r\n" + m_marker);
    EXPECT_EQ(attributesOf(map), mapBefore);
    EXPECT_EQ(attributesOf(plain), plainBefore);
}
#endif

} // namespace
} // namespace voidpin
