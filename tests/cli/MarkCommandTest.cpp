// voidpin-mark as a compile script runs it: exit codes, the two streams, and the faults that
// need a process of their own (a file size limit, a user without root's rights).
#include "core/MarkerEntity.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace voidpin {
namespace {

using testing::FileSnapshot;
using testing::folderListing;
using testing::readBytes;
using testing::runningAsRoot;
using testing::runShell;
using testing::ScratchFolder;
using testing::shellQuoted;

const std::string kMark = shellQuoted(VOIDPIN_MARK_PATH);

const char* const kWorkedExample = "{\r\n"
                                   "\"classname\" \"LEAK_MARK\"\r\n"
                                   "\"targetname\" \"My_Leak\"\r\n"
                                   "\"health\" \"1\"\r\n"
                                   "{\r\n"
                                   "( 110 -240 74 ) ( 130 -240 74 ) ( 130 -440 74 ) RED "
                                   "[ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n"
                                   "( 110 -440 54 ) ( 130 -440 54 ) ( 130 -240 54 ) RED "
                                   "[ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n"
                                   "( 110 -240 74 ) ( 110 -440 74 ) ( 110 -440 54 ) RED "
                                   "[ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
                                   "( 130 -240 54 ) ( 130 -440 54 ) ( 130 -440 74 ) RED "
                                   "[ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
                                   "( 130 -240 74 ) ( 110 -240 74 ) ( 110 -240 54 ) RED "
                                   "[ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
                                   "( 130 -440 54 ) ( 110 -440 54 ) ( 110 -440 74 ) RED "
                                   "[ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
                                   "}\r\n"
                                   "}\r\n";

class MarkCommandTest : public ::testing::Test {
protected:
    ScratchFolder m_folder;
    std::string m_leak = m_folder.write("trace.lin", "120.500000 -340.250000 64.000000\n");
    std::string m_map = m_folder.write("level.map", "");
};

TEST_F(MarkCommandTest, PrintWritesTheWorkedExampleAndTouchesNoMap) {
    const auto before = FileSnapshot::of(m_map);
    const auto result = runShell(kMark + " --print " + shellQuoted(m_leak));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kWorkedExample);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(FileSnapshot::of(m_map), before);
}

TEST_F(MarkCommandTest, MarkingAnEmptyMapGivesTheSameBytesAsPrint) {
    const auto result = runShell(kMark + " " + shellQuoted(m_leak) + " " + shellQuoted(m_map));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Leak has been marked\n");
    EXPECT_EQ(readBytes(m_map), kWorkedExample);
}

TEST_F(MarkCommandTest, OptionsAreTakenAsBytesInEitherForm) {
    const auto result = runShell(kMark + " --texture '{BLUE' --class= --name ' two words '" +
                                 " --size=-4,4,x10 --print " + shellQuoted(m_leak));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\"classname\" \"\"\r\n\"targetname\" \" two words \"\r\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("( 118 -338 72 ) ( 122 -338 72 ) ( 122 -342 72 ) {BLUE "),
              std::string::npos);
}

struct UsageCase {
    const char* arguments;
    int exitCode;
    const char* outStart;
    const char* errStart;
};

TEST_F(MarkCommandTest, HelpVersionAndUsageErrors) {
    const UsageCase cases[] = {
        {"--help", 0, "Usage: voidpin-mark", ""},
        {"--version", 0, "voidpin-mark (Voidpin) 0.1B\n", ""},
        {"", 2, "", "voidpin-mark: expected LEAKFILE and MAPFILE\nUsage:"},
        {"a.lin", 2, "", "voidpin-mark: expected LEAKFILE and MAPFILE\nUsage:"},
        {"a.lin b.map c", 2, "", "voidpin-mark: expected LEAKFILE and MAPFILE\nUsage:"},
        {"--print a.lin b.map", 2, "", "voidpin-mark: --print takes one LEAKFILE\nUsage:"},
        {"--colour red a.lin b.map", 2, "", "voidpin-mark: unknown option --colour\nUsage:"},
        {"a.lin b.map --size", 2, "", "voidpin-mark: option --size needs a value\nUsage:"},
    };
    for (const auto& c : cases) {
        const auto result = runShell(kMark + " " + c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(result.out.rfind(c.outStart, 0), 0u) << c.arguments << ": " << result.out;
        EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << c.arguments << ": " << result.err;
    }
}

TEST_F(MarkCommandTest, AFailureIsOneLineOnStandardErrorAndExitCodeOne) {
    const std::string missing = m_folder.file("missing.lin");
    const auto before = FileSnapshot::of(m_map);
    const auto result = runShell(kMark + " " + shellQuoted(missing) + " " + shellQuoted(m_map));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "voidpin-mark: Cannot open file " + missing + "\n");
    EXPECT_EQ(FileSnapshot::of(m_map), before);
}

TEST_F(MarkCommandTest, AWriteThatStopsShortKeepsTheMap) {
    // The file size limit stops the new map after 4 KiB; with SIGXFSZ ignored the write
    // fails instead of killing the process.
    std::string text;
    while (text.size() < 16 * 1024)
        text += "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) BRICK [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n";
    const std::string map = m_folder.write("big.map", text);
    const auto before = FileSnapshot::of(map);
    const auto listing = folderListing(m_folder.path());
    const auto result = runShell("ulimit -f 4; trap '' XFSZ; " + kMark + " " + shellQuoted(m_leak) +
                                 " " + shellQuoted(map));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "voidpin-mark: Stream write error\n");
    EXPECT_EQ(FileSnapshot::of(map), before);
    EXPECT_EQ(folderListing(m_folder.path()), listing);
}

TEST_F(MarkCommandTest, AMapInAFolderTheUserMayNotWriteIsNotRewrittenInPlace) {
    if (!runningAsRoot())
        GTEST_SKIP() << "dropping to another user needs root";
    // The map itself is writable by everyone; only its folder is closed to the user.
    const std::string folder = m_folder.file("locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(m_folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(m_leak.c_str(), 0644), 0);
    const std::string map = folder + "/level.map";
    const std::string created = m_folder.write("locked/level.map", "}\n");
    ASSERT_EQ(::chmod(created.c_str(), 0666), 0);
    const auto before = FileSnapshot::of(map);
    const auto result = runShell("setpriv --reuid=65534 --regid=65534 --clear-groups " + kMark +
                                 " " + shellQuoted(m_leak) + " " + shellQuoted(map));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "voidpin-mark: Cannot create file " + map + "\n");
    EXPECT_EQ(FileSnapshot::of(map), before);
    EXPECT_EQ(folderListing(folder), "level.map\n");
}

} // namespace
} // namespace voidpin
