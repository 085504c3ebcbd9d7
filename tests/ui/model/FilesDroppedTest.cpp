// Files dropped on the window or named when it starts: which path goes where, the trace
// beside a map, and what is left alone.
#include "FormHarness.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voidpin {
namespace {

using test::FormHarness;
using testing::kPathSeparator;
using testing::ScratchFolder;

// Folders as compilers leave them: ericw-tools qbsp writes only ".pts", SDHLT ".lin" and
// ".pts"; "bare" holds a map never compiled, "maps" two compiled maps side by side.
class DropFolder {
public:
    DropFolder() {
        for (const char* folder : {"quake", "hl", "bare", "maps", "upper"})
            m_scratch.makeFolder(folder);
        for (const char* file :
             {"quake/e1m1.map", "quake/e1m1.pts", "hl/e1m1.map", "hl/e1m1.lin", "hl/e1m1.pts",
              "bare/e1m1.map", "maps/e1m1.map", "maps/e1m1.pts", "maps/e1m2.map", "maps/e1m2.pts",
              "upper/LEVEL.MAP", "upper/LEVEL.pts"})
            m_scratch.write(native(file), "0 0 0\n");
    }

    // "hl/e1m1.lin" inside the folder; empty stays empty.
    std::string path(const std::string& name) const {
        return name.empty() ? std::string{} : m_scratch.file(native(name));
    }
    std::vector<std::string> paths(const std::vector<std::string>& names) const {
        std::vector<std::string> result;
        for (const auto& name : names)
            result.push_back(path(name));
        return result;
    }

private:
    static std::string native(std::string name) {
        for (char& c : name)
            c = c == '/' ? kPathSeparator : c;
        return name;
    }
    ScratchFolder m_scratch;
};

struct DropCase {
    const char* what;
    std::vector<std::string> earlierDrop; // empty: the window as it opens
    std::vector<std::string> drop;
    std::string leak; // expected paths, inside the folder
    std::string map;
    std::string leakLabel; // expected captions
    std::string mapLabel;
};

const DropCase kDropCases[] = {
    {"a trace alone chooses the leak file",
     {},
     {"hl/e1m1.pts"},
     "hl/e1m1.pts",
     "",
     "e1m1.pts",
     "<None>"},
    {"in any letter case, whether it exists or not",
     {},
     {"hl/TRACE.LiN"},
     "hl/TRACE.LiN",
     "",
     "TRACE.LiN",
     "<None>"},
    {"a map alone brings the .pts beside it",
     {},
     {"quake/e1m1.map"},
     "quake/e1m1.pts",
     "quake/e1m1.map",
     "e1m1.pts",
     "e1m1.map"},
    {"the .lin comes before the .pts",
     {},
     {"hl/e1m1.map"},
     "hl/e1m1.lin",
     "hl/e1m1.map",
     "e1m1.lin",
     "e1m1.map"},
    {"a map in any letter case",
     {},
     {"upper/LEVEL.MAP"},
     "upper/LEVEL.pts",
     "upper/LEVEL.MAP",
     "LEVEL.pts",
     "LEVEL.MAP"},
    {"nothing beside a map leaves no leak file",
     {},
     {"bare/e1m1.map"},
     "",
     "bare/e1m1.map",
     "<None>",
     "e1m1.map"},
    {"one drop carries both, map first",
     {},
     {"hl/e1m1.map", "hl/e1m1.pts"},
     "hl/e1m1.pts",
     "hl/e1m1.map",
     "e1m1.pts",
     "e1m1.map"},
    {"the first trace of a drop counts",
     {},
     {"hl/e1m1.pts", "quake/e1m1.pts"},
     "hl/e1m1.pts",
     "",
     "e1m1.pts",
     "<None>"},
    {"other files are ignored among them",
     {},
     {"hl/notes.txt", "quake/e1m1.map", "quake/e1m1.bsp"},
     "quake/e1m1.pts",
     "quake/e1m1.map",
     "e1m1.pts",
     "e1m1.map"},
    {"other files alone change nothing",
     {"hl/e1m1.map"},
     {"hl/e1m1.bsp", "hl/map", "hl/lin"},
     "hl/e1m1.lin",
     "hl/e1m1.map",
     "e1m1.lin",
     "e1m1.map"},
    {"the map's own trace, chosen, stays",
     {"hl/e1m1.pts"},
     {"hl/e1m1.map"},
     "hl/e1m1.pts",
     "hl/e1m1.map",
     "e1m1.pts",
     "e1m1.map"},
    {"a trace in another folder gives way",
     {"hl/e1m1.pts"},
     {"quake/e1m1.map"},
     "quake/e1m1.pts",
     "quake/e1m1.map",
     "e1m1.pts",
     "e1m1.map"},
    {"so does another map's trace beside it",
     {"maps/e1m1.map"},
     {"maps/e1m2.map"},
     "maps/e1m2.pts",
     "maps/e1m2.map",
     "e1m2.pts",
     "e1m2.map"},
    {"another map's trace goes with nothing beside",
     {"quake/e1m1.map"},
     {"bare/e1m1.map"},
     "",
     "bare/e1m1.map",
     "",
     "e1m1.map"},
    {"a trace alone keeps the map",
     {"quake/e1m1.map"},
     {"hl/e1m1.pts"},
     "hl/e1m1.pts",
     "quake/e1m1.map",
     "e1m1.pts",
     "e1m1.map"},
};

TEST(FilesDropped, ChooseTheLeakFileAndTheMapFile) {
    const DropFolder folder;
    for (const DropCase& row : kDropCases) {
        FormHarness h;
        h.fake.separator = kPathSeparator;
        if (!row.earlierDrop.empty())
            h.form.FilesDropped(folder.paths(row.earlierDrop));
        h.form.FilesDropped(folder.paths(row.drop));
        EXPECT_EQ(h.form.LeakFileName, folder.path(row.leak)) << row.what;
        EXPECT_EQ(h.form.MapFileName, folder.path(row.map)) << row.what;
        EXPECT_EQ(h.form.PointFileLabel.Text, row.leakLabel) << row.what;
        EXPECT_EQ(h.form.MapFileLabel.Text, row.mapLabel) << row.what;
    }
}

TEST(FilesDropped, ChangeNothingButThePathsAndLabels) {
    const DropFolder folder;
    FormHarness h;
    h.fake.separator = kPathSeparator;
    h.move(140, 156); // over "Mark Leak", no files yet: it stays white
    h.form.FilesDropped(folder.paths({"hl/e1m1.bsp"}));
    EXPECT_TRUE(h.fake.repaints.empty());
    h.form.FilesDropped(folder.paths({"hl/e1m1.map"}));
    EXPECT_TRUE(h.fake.boxes.empty());
    EXPECT_TRUE(h.fake.dialogs.empty());
    EXPECT_TRUE(h.fake.questions.empty());
    // The information line: the map is being checked.
    EXPECT_EQ(h.fake.repaints,
              (std::vector<std::string>{"MapFileLabel", "PointFileLabel", "Label4"}));
    EXPECT_EQ(h.form.Label4.Text, "Checking e1m1.map");
    EXPECT_EQ(h.form.Label3.FontColor, kWhite);
    // Once both are chosen, "Mark Leak" lights as after "Select Files".
    h.move(141, 156);
    EXPECT_EQ(h.form.Label3.FontColor, kAccentColor);
}

} // namespace
} // namespace voidpin
