// The three commands as the window runs them: Select Files, Mark Leak and "X", and the
// error box for a failure that escapes a command.
#include "FormHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace voidpin {
namespace {

namespace fs = std::filesystem;
using test::FakePlatform;
using test::FormHarness;

constexpr int kSelectFilesX = 30, kSelectFilesY = 155;
constexpr int kMarkLeakX = 140, kMarkLeakY = 156;
constexpr int kCloseX = 185, kCloseY = 12;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of its own per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::temp_directory_path() /
                 (std::string("voidpin-ui-") + info->test_suite_name() + "-" + info->name());
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(SelectFiles, AsksForTheLeakFileThenTheMapFileAndShowsTheirNames) {
    FormHarness h;
    h.fake.dialogAnswers = {"/home/ann/maps/e1m1.lin", "/home/ann/maps/e1m1.map"};
    std::vector<std::string> labelsDuringDialogs;
    h.fake.whileDialogOpen = [&] {
        labelsDuringDialogs.push_back(h.form.PointFileLabel.Text + "|" + h.form.MapFileLabel.Text);
    };
    h.click(kSelectFilesX, kSelectFilesY);

    ASSERT_EQ(h.fake.dialogs.size(), 2U);
    EXPECT_EQ(h.fake.dialogs[0].title, "Please select LeakFile");
    EXPECT_EQ(h.fake.dialogs[0].filterDescription, "LeakFiles (*.lin *.pts)");
    EXPECT_EQ(h.fake.dialogs[0].pattern, "*.lin *.pts");
    EXPECT_EQ(h.fake.dialogs[1].title, "Please select MapFile");
    EXPECT_EQ(h.fake.dialogs[1].filterDescription, "MapFiles (*.map)");
    EXPECT_EQ(h.fake.dialogs[1].pattern, "*.map");
    // The labels change only after both dialogs have closed.
    EXPECT_EQ(labelsDuringDialogs, (std::vector<std::string>{"<None>|<None>", "<None>|<None>"}));
    EXPECT_EQ(h.form.LeakFileName, "/home/ann/maps/e1m1.lin");
    EXPECT_EQ(h.form.MapFileName, "/home/ann/maps/e1m1.map");
    EXPECT_EQ(h.form.PointFileLabel.Text, "e1m1.lin");
    EXPECT_EQ(h.form.MapFileLabel.Text, "e1m1.map");
}

TEST(SelectFiles, ACancelledDialogEmptiesItsPathAndTheNextClickReplacesBoth) {
    FormHarness h;
    h.fake.dialogAnswers = {"/maps/a.lin", "/maps/a.map", "", "/maps/b.map"};
    h.click(kSelectFilesX, kSelectFilesY);
    h.click(kSelectFilesX, kSelectFilesY);
    EXPECT_EQ(h.fake.dialogs.size(), 4U); // the second dialog runs after a cancel too
    EXPECT_EQ(h.form.LeakFileName, "");
    EXPECT_EQ(h.form.MapFileName, "/maps/b.map");
    EXPECT_EQ(h.form.PointFileLabel.Text, ""); // "<None>" does not come back
    EXPECT_EQ(h.form.MapFileLabel.Text, "b.map");

    h.click(kMarkLeakX, kMarkLeakY);
    ASSERT_EQ(h.fake.boxes.size(), 1U);
    EXPECT_EQ(h.fake.boxes[0].text, "Please select leakfile and mapfile");
}

TEST(SelectFiles, ShowsTheNameAfterTheSystemsSeparator) {
    FormHarness h;
    h.fake.separator = '\\';
    h.fake.patternSeparator = ';';
    h.fake.dialogAnswers = {"C:\\Quake\\maps\\e1m1.lin", "/home/ann/e1m1.map"};
    h.click(kSelectFilesX, kSelectFilesY);
    EXPECT_EQ(h.form.PointFileLabel.Text, "e1m1.lin");
    EXPECT_EQ(h.form.MapFileLabel.Text, "/home/ann/e1m1.map");
    // Windows lists a file type's patterns with semicolons, in the description too.
    EXPECT_EQ(h.fake.dialogs[0].filterDescription, "LeakFiles (*.lin;*.pts)");
    EXPECT_EQ(h.fake.dialogs[0].pattern, "*.lin;*.pts");
    EXPECT_EQ(h.fake.dialogs[1].filterDescription, "MapFiles (*.map)");
}

TEST(MarkLeak, WithoutBothFilesAsksForThem) {
    for (const char* leak : {"", "/maps/a.lin"}) {
        FormHarness h;
        h.form.LeakFileName = leak;
        h.click(kMarkLeakX, kMarkLeakY);
        ASSERT_EQ(h.fake.boxes.size(), 1U) << leak;
        EXPECT_EQ(h.fake.boxes[0].text, "Please select leakfile and mapfile");
        EXPECT_EQ(h.fake.boxes[0].caption, "Error");
        EXPECT_EQ(h.fake.boxes[0].icon, BoxIcon::NoIcon);
    }
}

TEST(MarkLeak, MarksTheMapWithTheFieldsAsTyped) {
    TempFolder folder;
    const fs::path leak = folder.path() / "e1m1.lin";
    const fs::path map = folder.path() / "e1m1.map";
    writeFile(leak, "120.500000 -64.250000 32.000000\n0 0 0\n");
    const std::string mapBefore = "{\r\n\"classname\" \"worldspawn\"\r\n}\r\n";
    writeFile(map, mapBefore);

    FormHarness h;
    h.fake.dialogAnswers = {leak.string(), map.string()};
    h.click(kSelectFilesX, kSelectFilesY);
    h.form.editChanged(h.form.EntityClass, "func_group");
    h.form.editChanged(h.form.xxzzyy, "8,16,32");
    h.click(kMarkLeakX, kMarkLeakY);

    ASSERT_EQ(h.fake.boxes.size(), 1U);
    EXPECT_EQ(h.fake.boxes[0].text, "Leak has been marked");
    EXPECT_EQ(h.fake.boxes[0].caption, "Information");
    EXPECT_EQ(h.fake.boxes[0].icon, BoxIcon::NoIcon);
    EXPECT_EQ((std::array{h.form.LeakX, h.form.LeakY, h.form.LeakZ}), (std::array{120, -64, 32}));
    EXPECT_EQ((std::array{h.form.SizeX, h.form.SizeY, h.form.SizeZ}), (std::array{8, 16, 32}));

    const std::string mapAfter = readFile(map);
    EXPECT_EQ(mapAfter.substr(0, mapBefore.size()), mapBefore);
    const std::string marker = mapAfter.substr(mapBefore.size());
    EXPECT_NE(marker.find("\"func_group\""), std::string::npos) << marker;
    EXPECT_NE(marker.find("\"My_Leak\""), std::string::npos) << marker;
    EXPECT_NE(marker.find(" RED "), std::string::npos) << marker;
}

TEST(MarkLeak, ADoubleClickRunsTheCommandOnce) {
    FormHarness h;
    h.doubleClick(kMarkLeakX, kMarkLeakY);
    EXPECT_EQ(h.fake.boxes.size(), 1U);
    h.doubleClick(kSelectFilesX, kSelectFilesY);
    EXPECT_EQ(h.fake.dialogs.size(), 2U);
}

TEST(MarkLeak, OnlyAClickOnTheCaptionRunsIt) {
    FormHarness h;
    h.form.LeakFileName = "/maps/a.lin";
    h.form.MapFileName = "/maps/a.map";
    h.click(104, 152); // the lit frame
    h.press(kMarkLeakX, kMarkLeakY);
    h.release(100, 100); // released off the caption
    h.press(30, 155, MouseButton::Right);
    h.release(30, 155, MouseButton::Right);
    EXPECT_TRUE(h.fake.boxes.empty());
    EXPECT_TRUE(h.fake.dialogs.empty());
}

TEST(ErrorBox, AFailedMarkShowsItsMessageAndTheWindowGoesOn) {
    TempFolder folder;
    const fs::path map = folder.path() / "e1m1.map";
    writeFile(map, "}\r\n");
    const std::string missingLeak = (folder.path() / "missing.lin").string();

    FakePlatform fake;
    fake.executable = "/opt/tools/MARKER.bin";
    TForm1 form(fake);
    form.LeakFileName = missingLeak;
    form.MapFileName = map.string();
    form.pointerDown(kMarkLeakX, kMarkLeakY, MouseButton::Left);
    form.pointerUp(kMarkLeakX, kMarkLeakY, MouseButton::Left);

    ASSERT_EQ(fake.boxes.size(), 1U);
    EXPECT_EQ(fake.boxes[0].text, "Cannot open file " + missingLeak + ".");
    EXPECT_EQ(fake.boxes[0].caption, "Marker"); // the executable's name, not the window's
    EXPECT_EQ(fake.boxes[0].icon, BoxIcon::Stop);
    EXPECT_EQ(readFile(map), "}\r\n");

    // The other commands still answer.
    form.pointerDown(kCloseX, kCloseY, MouseButton::Left);
    form.pointerUp(kCloseX, kCloseY, MouseButton::Left);
    EXPECT_EQ(fake.closes, 1);
}

TEST(ErrorBox, CatchesAFailureOfTheSystemsDialogToo) {
    // A platform whose dialog fails: the failure reaches the error box, not the caller.
    class FailingDialog : public FakePlatform {
        std::string openFileName(const std::string&, const std::string&,
                                 const std::string&) override {
            throw std::runtime_error("Out of memory");
        }
    };
    FailingDialog fake;
    TForm1 form(fake);
    form.pointerDown(kSelectFilesX, kSelectFilesY, MouseButton::Left);
    EXPECT_NO_THROW(form.pointerUp(kSelectFilesX, kSelectFilesY, MouseButton::Left));
    ASSERT_EQ(fake.boxes.size(), 1U);
    EXPECT_EQ(fake.boxes[0].text, "Out of memory.");
    EXPECT_EQ(fake.boxes[0].caption, "Voidpin");
}

TEST(Close, XClosesTheWindowOnClickOnly) {
    FormHarness h;
    h.click(192, 20); // the close box frame
    EXPECT_EQ(h.fake.closes, 0);
    h.click(kCloseX, kCloseY);
    EXPECT_EQ(h.fake.closes, 1);
}

TEST(Start, TheWindowOpensWithItsDefaults) {
    FormHarness h;
    EXPECT_EQ(h.form.TitleDragArmed, 0);
    EXPECT_EQ(h.form.PointFileLabel.Text, "<None>");
    EXPECT_EQ(h.form.MapFileLabel.Text, "<None>");
    EXPECT_EQ(h.form.texture.Text, "RED");
    EXPECT_EQ(h.form.EntityClass.Text, "LEAK_MARK");
    EXPECT_EQ(h.form.entityname.Text, "My_Leak");
    EXPECT_EQ(h.form.xxzzyy.Text, "20,200,20");
    EXPECT_EQ(h.form.Label10.Text, "Voidpin 0.1B");
    for (const Control* caption :
         {&h.form.Label6, &h.form.Label7, &h.form.Label3, &h.form.Label13}) {
        EXPECT_EQ(caption->FontColor, kWhite);
    }
    EXPECT_EQ(h.form.PointFileLabel.FontColor, kAccentColor);
    EXPECT_EQ(h.form.Label4.FontColor, kGrey);
    EXPECT_EQ(h.form.applicationTitleText(), "Voidpin");
}

} // namespace
} // namespace voidpin
