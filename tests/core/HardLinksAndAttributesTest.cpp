// A map is more than its bytes: other names (hard links), extended attributes and an ACL.
// Marking keeps all of them, and a failure leaves every name with every byte.
#include "core/LeakMarkError.h"
#include "core/MarkLeak.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace voidpin {
namespace {

using testing::folderListing;
using testing::readBytes;
using testing::runningAsRoot;
using testing::runShell;
using testing::ScratchFolder;
using testing::shellQuoted;

std::string marker() {
    std::string text;
    for (const auto& line :
         MarkerEntityLines({-128, 64, 24}, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak"))
        text += line + "\r\n";
    return text;
}

// Brush lines up to about `size` bytes, each ended by `lineBreak`.
std::string brushes(std::size_t size, const std::string& lineBreak) {
    std::string text;
    while (text.size() < size)
        text += "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) BRICK [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1" + lineBreak;
    return text;
}

std::string withCrLf(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            result += '\r';
        result += text[i];
    }
    return result;
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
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
};

TEST_F(HardLinksAndAttributes, EveryNameOfTheMapShowsTheMarker) {
    // CR LF maps only grow at their end; LF-only ones are rewritten from their first break.
    const std::string texts[] = {"", brushes(3 << 20, "\r\n"), "{\n}\n" + brushes(3 << 20, "\n"),
                                 "}"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.size());
        const std::string map = m_folder.write("level.map", text);
        const std::string other = m_folder.file("other-name.map");
        ASSERT_EQ(::link(map.c_str(), other.c_str()), 0);
        const ino_t inode = statOf(map).st_ino;

        EXPECT_EQ(mark(map), "");
        const std::string expected = text == "}" ? "}\r\n" + marker().substr(0, marker().size() - 2)
                                                 : withCrLf(text) + marker();
        EXPECT_EQ(readBytes(map), expected);
        EXPECT_EQ(readBytes(other), expected);
        EXPECT_EQ(statOf(map).st_ino, inode);
        EXPECT_EQ(statOf(map).st_nlink, 2u);
        EXPECT_EQ(folderListing(m_folder.path()), "level.map\nother-name.map\ntrace.lin\n");
        ASSERT_EQ(::unlink(other.c_str()), 0);
    }
}

TEST_F(HardLinksAndAttributes, AFullDiskLeavesEveryNameWithEveryByte) {
    if (!runningAsRoot())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string disk = m_folder.makeFolder("disk");
    ASSERT_EQ(runShell("mount -t tmpfs -o size=64k tmpfs " + shellQuoted(disk)).exitCode, 0);
    // Maps from small to too large to fit twice: the disk fills up at every step of the
    // rewrite in turn, the new text, the old text put aside, the room claimed for the new.
    int failures = 0;
    for (const char* lineBreak : {"\r\n", "\n"}) {
        for (std::size_t size = 4 << 10; size <= 40 << 10; size += 512) {
            const std::string text = brushes(size, lineBreak);
            SCOPED_TRACE(std::to_string(text.size()) + (lineBreak[1] ? " CR LF" : " LF"));
            const std::string map = disk + "/level.map";
            const std::string other = disk + "/other-name.map";
            {
                std::ofstream out(map, std::ios::binary);
                ASSERT_TRUE(out.write(text.data(), static_cast<std::streamsize>(text.size())));
            }
            ASSERT_EQ(::link(map.c_str(), other.c_str()), 0);

            const std::string message = mark(map);
            if (message.empty()) {
                EXPECT_EQ(readBytes(map), withCrLf(text) + marker());
            } else {
                ++failures;
                EXPECT_EQ(message, "Stream write error");
                EXPECT_EQ(readBytes(map), text);
            }
            EXPECT_EQ(readBytes(other), readBytes(map));
            EXPECT_EQ(folderListing(disk), "level.map\nother-name.map\n");
            ASSERT_EQ(::unlink(other.c_str()), 0);
            ASSERT_EQ(::unlink(map.c_str()), 0);
        }
    }
    EXPECT_GT(failures, 0);
}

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

    EXPECT_EQ(readBytes(map), "{\r\n}\r\n" + marker());
    EXPECT_EQ(attributesOf(map), mapBefore);
    EXPECT_EQ(attributesOf(plain), plainBefore);
}

} // namespace
} // namespace voidpin
