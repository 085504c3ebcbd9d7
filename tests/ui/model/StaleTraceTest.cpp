// "Mark Leak" with a trace older than its map: the trace may come from an earlier compile,
// or be the one already marked, so the window asks before it marks.
#include "FormHarness.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace voidpin {
namespace {

using namespace std::chrono_literals;
using test::FormHarness;
using testing::ScratchFolder;

constexpr int kMarkLeakX = 140, kMarkLeakY = 156;
const char* const kQuestion =
    "The leak file is older than the map, so it may come from an earlier compile. Mark anyway?";
const char* const kMap = "{\r\n\"classname\" \"worldspawn\"\r\n}\r\n";

void setModified(const std::string& path, std::filesystem::file_time_type when) {
    std::filesystem::last_write_time(path, when);
}

struct StaleCase {
    const char* what;
    std::chrono::seconds leakAfterMap; // negative: the trace is older
    bool answerYes;
    bool asks;
    bool marks;
};

const StaleCase kStaleCases[] = {
    {"an older trace, answered No: nothing at all", -60s, false, true, false},
    {"an older trace, answered Yes: marked", -60s, true, true, true},
    {"a newer trace: marked without a question", 60s, false, false, true},
    {"the same time: marked without a question", 0s, false, false, true},
};

TEST(StaleTrace, AsksBeforeMarkingWithATraceOlderThanTheMap) {
    for (const StaleCase& row : kStaleCases) {
        ScratchFolder folder;
        const std::string leak = folder.write("e1m1.pts", "32 -300 40\n");
        const std::string map = folder.write("e1m1.map", kMap);
        const auto mapTime = std::filesystem::file_time_type::clock::now() - 1h;
        setModified(map, mapTime);
        setModified(leak, mapTime + row.leakAfterMap);
        const auto mapTimeBefore = std::filesystem::last_write_time(map);

        FormHarness h;
        h.form.FilesDropped({map});
        ASSERT_EQ(h.form.LeakFileName, leak) << row.what;
        h.fake.answerYes = row.answerYes;
        h.click(kMarkLeakX, kMarkLeakY);

        ASSERT_EQ(h.fake.questions.size(), row.asks ? 1U : 0U) << row.what;
        if (row.asks) {
            EXPECT_EQ(h.fake.questions[0].text, kQuestion);
            EXPECT_EQ(h.fake.questions[0].caption, "Voidpin");
        }
        if (row.marks) {
            ASSERT_EQ(h.fake.boxes.size(), 1U) << row.what;
            EXPECT_EQ(h.fake.boxes[0].text, "Leak has been marked");
            EXPECT_EQ(h.form.LeakX, 32) << row.what;
            EXPECT_NE(testing::readBytes(map), kMap) << row.what;
        } else {
            EXPECT_TRUE(h.fake.boxes.empty()) << row.what;
            EXPECT_EQ(h.form.LeakX, 0) << row.what;
            EXPECT_EQ(testing::readBytes(map), kMap) << row.what;
            EXPECT_EQ(std::filesystem::last_write_time(map), mapTimeBefore) << row.what;
        }
    }
}

TEST(StaleTrace, ASecondMarkWithoutCompilingAgainIsCaught) {
    ScratchFolder folder;
    const std::string leak = folder.write("e1m1.lin", "8 16 24\n");
    const std::string map = folder.write("e1m1.map", kMap);
    const auto now = std::filesystem::file_time_type::clock::now();
    setModified(map, now - 2h);
    setModified(leak, now - 1h);

    FormHarness h;
    h.form.FilesDropped({leak, map});
    h.fake.answerYes = false;
    h.click(kMarkLeakX, kMarkLeakY);
    EXPECT_TRUE(h.fake.questions.empty());
    ASSERT_EQ(h.fake.boxes.size(), 1U);
    const std::string markedOnce = testing::readBytes(map);

    h.click(kMarkLeakX, kMarkLeakY);
    ASSERT_EQ(h.fake.questions.size(), 1U);
    EXPECT_EQ(h.fake.boxes.size(), 1U);
    EXPECT_EQ(testing::readBytes(map), markedOnce);
}

TEST(StaleTrace, TheFilesAskedAboutAreTheFilesMarked) {
    ScratchFolder folder;
    const std::string leak = folder.write("e1m1.pts", "32 -300 40\n");
    const std::string map = folder.write("e1m1.map", kMap);
    const std::string otherLeak = folder.write("e1m2.pts", "64 64 64\n");
    const std::string otherMap = folder.write("e1m2.map", kMap);
    const auto now = std::filesystem::file_time_type::clock::now();
    setModified(leak, now - 2h);
    setModified(map, now - 1h);

    FormHarness h;
    h.form.FilesDropped({leak, map});
    // A drop while the question is open, as the systems may deliver it to the window.
    h.fake.whileAsking = [&] { h.form.FilesDropped({otherLeak, otherMap}); };
    h.click(kMarkLeakX, kMarkLeakY);
    ASSERT_EQ(h.fake.questions.size(), 1U);
    EXPECT_EQ(h.form.LeakX, 32);
    EXPECT_NE(testing::readBytes(map), kMap);
    EXPECT_EQ(testing::readBytes(otherMap), kMap);
    // The window shows the dropped files for the next mark.
    EXPECT_EQ(h.form.MapFileName, otherMap);
}

TEST(StaleTrace, WithoutBothFilesNothingIsAsked) {
    ScratchFolder folder;
    const std::string map = folder.write("e1m1.map", kMap);
    FormHarness h;
    h.form.FilesDropped({map});
    ASSERT_EQ(h.form.LeakFileName, "");
    h.click(kMarkLeakX, kMarkLeakY);
    EXPECT_TRUE(h.fake.questions.empty());
    ASSERT_EQ(h.fake.boxes.size(), 1U);
    EXPECT_EQ(h.fake.boxes[0].text, "Please select leakfile and mapfile");
}

} // namespace
} // namespace voidpin
