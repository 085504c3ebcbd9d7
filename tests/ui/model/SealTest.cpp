// The leak view's Seal and Copy: the keys and buttons that ask for them, the seal found off the
// window's thread and written to the map or put on the clipboard, what the view says of it,
// and the view's place on the screen.
#include "FormHarness.h"

#include "core/mend/SealMap.h"
#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace voidpin {
namespace {

using test::FormHarness;
using testing::kPathSeparator;
using testing::lightRoom;
using testing::readBytes;
using testing::ScratchFolder;

TEST(LeakViewKeys, SAndCAndCtrlCAndTheButtonsAskForSealAndCopy) {
    const struct {
        char letter;
        bool control;
        LeakView::Key key;
    } rows[] = {
        {'s', false, LeakView::Key::Seal},  {'S', false, LeakView::Key::Seal},
        {'c', false, LeakView::Key::Copy},  {'C', true, LeakView::Key::Copy},
        {'S', true, LeakView::Key::Other}, // the editor's save to the hand: never a write
        {'X', false, LeakView::Key::Other},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LeakView::keyOfLetter(row.letter, row.control), row.key)
            << row.letter << (row.control ? " with Ctrl" : "");

    LeakView view;
    view.resize(640, 400);
    std::string asked;
    view.onCommands([&] { asked += "seal "; }, [&] { asked += "copy "; });
    EXPECT_FALSE(view.keyPressed(LeakView::Key::Seal));
    EXPECT_FALSE(view.keyPressed(LeakView::Key::Copy));
    const Rect seal = view.sealButton();
    const Rect copy = view.copyButton();
    view.pressed(seal.left + 2, seal.top + 2);
    view.pressed(copy.right(), copy.bottom());
    view.pressed(copy.left - 1, copy.top + 2); // between the two
    view.pressed(20, 200);
    EXPECT_EQ(asked, "seal copy seal copy ");
    // Both buttons are drawn inside the view, clear of each other, with their keys.
    EXPECT_LT(seal.right(), copy.left);
    EXPECT_LE(copy.right(), 640);
    std::string captions;
    for (const DrawItem& item : view.drawing())
        if (item.kind == DrawItem::Kind::Text)
            captions += item.text + "|";
    EXPECT_NE(captions.find("Seal (S)|"), std::string::npos) << captions;
    EXPECT_NE(captions.find("Copy (C)|"), std::string::npos) << captions;
}

// A leaking map chosen in the window, its line clicked: the open view.
struct LeakingMapInView {
    ScratchFolder folder;
    std::string map;
    FormHarness h;
    LeakView* view = nullptr;

    explicit LeakingMapInView(const std::string& text, const std::string& leakLine,
                              std::optional<Compiler> compiler = std::nullopt,
                              const std::string& name = "e1m1.map") {
        map = folder.write(name, text);
        h.fake.separator = kPathSeparator;
        h.form.useCompiler(compiler);
        h.form.FilesDropped({map});
        EXPECT_TRUE(lineSays(leakLine)) << h.form.Label4.Text;
        h.click(100, 200);
        EXPECT_EQ(h.fake.leakViewsShown, 1);
        view = h.fake.shownLeakView;
    }
    bool lineSays(const std::string& text) {
        return h.fake.runWindowWorkUntil([&] { return h.form.Label4.Text == text; });
    }
    bool viewSays(const std::string& status) {
        return h.fake.runWindowWorkUntil([&] { return view->status() == status; });
    }
    SealPlan plan(std::optional<Compiler> compiler = std::nullopt) const {
        SealRequest request;
        request.mapPath = map;
        request.options.compiler = compiler;
        return PlanSeal(request);
    }
};

TEST(LeakViewSeal, CopyPutsTheWholeSealOnTheClipboardAndLeavesTheMap) {
    LeakingMapInView room(lightRoom(false), "e1m1.map leaks: 1 hole");
    ASSERT_NE(room.view, nullptr);
    const std::string expected = room.plan().sealText();
    ASSERT_FALSE(expected.empty());
    // Ctrl+C, as the backends hand it on.
    room.view->keyPressed(LeakView::keyOfLetter('C', true));
    EXPECT_EQ(room.view->status(), "Finding the seal of e1m1.map");
    EXPECT_TRUE(room.view->busy());
    ASSERT_TRUE(room.viewSays("Copied the seal of 1 hole")) << room.view->status();
    EXPECT_FALSE(room.view->busy());
    ASSERT_EQ(room.h.fake.clipboard.size(), 1u);
    EXPECT_EQ(room.h.fake.clipboard[0], expected);
    EXPECT_EQ(readBytes(room.map), lightRoom(false));
    EXPECT_TRUE(room.h.fake.boxes.empty());
}

// The seal is found by the rules the line was checked by: a Quake 2 room whose north wall is
// detail leaks only as ericw-tools compiles it.
TEST(LeakViewSeal, FollowsTheCompilerTheWindowChecksBy) {
    const std::string detail = " 0 0 0 1 1 134217728 0 0";
    const std::string text =
        testing::entity("\"classname\" \"worldspawn\"\r\n", testing::quake2RoomWalls(detail)) +
        testing::entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n");
    LeakingMapInView room(text, "q2dm1.map leaks: 1 hole", Compiler::EricwTools, "q2dm1.map");
    ASSERT_NE(room.view, nullptr);
    room.view->keyPressed(LeakView::Key::Copy);
    ASSERT_TRUE(room.viewSays("Copied the seal of 1 hole")) << room.view->status();
    ASSERT_EQ(room.h.fake.clipboard.size(), 1u);
    EXPECT_EQ(room.h.fake.clipboard[0], room.plan(Compiler::EricwTools).sealText());
}

TEST(LeakViewSeal, SealWritesTheMapAndTheWatchFindsItSealed) {
    LeakingMapInView room(lightRoom(false), "e1m1.map leaks: 1 hole");
    ASSERT_NE(room.view, nullptr);
    const std::string sealed = lightRoom(false) + room.plan().sealText();
    ASSERT_TRUE(std::filesystem::exists(room.folder.file("e1m1.pts")));
    room.view->pressed(room.view->sealButton().left + 4, room.view->sealButton().top + 4);
    EXPECT_EQ(room.view->status(), "Sealing e1m1.map");
    // S again while it runs asks for nothing more.
    room.view->keyPressed(LeakView::Key::Seal);
    ASSERT_TRUE(room.h.fake.runWindowWorkUntil([&] {
        return room.h.form.Label4.Text == "e1m1.map is sealed" &&
               room.view->status() == "e1m1.map is sealed: 1 hole closed";
    })) << room.h.form.Label4.Text
        << " / " << room.view->status();
    EXPECT_EQ(readBytes(room.map), sealed);
    // The seal is a save like any: the point file the watch wrote goes.
    EXPECT_FALSE(std::filesystem::exists(room.folder.file("e1m1.pts")));
    EXPECT_EQ(room.h.form.LeakFileName, "");
    EXPECT_EQ(room.view->caption(), "Voidpin: e1m1.map is sealed");
    EXPECT_TRUE(room.h.fake.boxes.empty());

    // Nothing is left to copy, and the map stays as sealed.
    room.view->keyPressed(LeakView::Key::Copy);
    ASSERT_TRUE(room.viewSays("e1m1.map is sealed: nothing to copy")) << room.view->status();
    EXPECT_TRUE(room.h.fake.clipboard.empty());

    // The editor's next save: what the view said of the seal speaks of a map that is gone.
    const std::string fresh = room.folder.write("e1m1.map.new", lightRoom(false));
    std::filesystem::rename(fresh, room.map);
    ASSERT_TRUE(room.lineSays("e1m1.map leaks: 1 hole"));
    EXPECT_EQ(room.view->status(), "");
}

TEST(LeakViewSeal, AFailureIsShownAsTheWindowShowsErrorsAndTheMapKeepsItsBytes) {
    LeakingMapInView room(lightRoom(false), "e1m1.map leaks: 1 hole");
    ASSERT_NE(room.view, nullptr);
    // Saved broken in the editor just before S, before the watch has said so.
    const std::string broken = lightRoom(false) + "{\r\n\"classname\" \"light\"\r\n( 1 2\r\n";
    room.folder.write("e1m1.map", broken);
    room.view->keyPressed(LeakView::Key::Seal);
    ASSERT_TRUE(room.h.fake.runWindowWorkUntil([&] { return !room.h.fake.boxes.empty(); }));
    const test::FakePlatform::Box& box = room.h.fake.boxes.front();
    EXPECT_EQ(box.caption, "Voidpin");
    EXPECT_EQ(box.icon, BoxIcon::Stop);
    EXPECT_NE(box.text.find("Cannot read map " + room.map + " at line "), std::string::npos)
        << box.text;
    EXPECT_EQ(room.view->status().rfind("Cannot read map e1m1.map at line ", 0), 0u)
        << room.view->status();
    EXPECT_FALSE(room.view->busy());
    EXPECT_EQ(readBytes(room.map), broken);

    // Another program holding the clipboard: Copy says so, and the next try goes through.
    room.folder.write("e1m1.map", lightRoom(false));
    room.h.fake.clipboardFree = false;
    room.view->keyPressed(LeakView::Key::Copy);
    ASSERT_TRUE(room.h.fake.runWindowWorkUntil([&] { return room.h.fake.boxes.size() == 2; }));
    EXPECT_EQ(room.h.fake.boxes[1].text, "Cannot put the seal of " + room.map +
                                             " on the clipboard: another program holds it.");
    EXPECT_EQ(room.view->status(),
              "Cannot put the seal of e1m1.map on the clipboard: another program holds it");
    room.h.fake.clipboardFree = true;
    room.view->keyPressed(LeakView::Key::Copy);
    ASSERT_TRUE(room.viewSays("Copied the seal of 1 hole")) << room.view->status();
    EXPECT_EQ(readBytes(room.map), lightRoom(false));
}

// The view opens whole within the screen's available area, beside the small window where
// there is room: on a 1024 x 768 screen it used to run off its foot.
TEST(LeakViewPlace, BesideTheSmallWindowAndWholeOnTheScreen) {
    enum class Side { Right, Below, Above, Any };
    const int frameWidth = 16;
    const int frameHeight = 39;
    const struct {
        const char* what;
        Rect area;
        Rect small;
        Side side;
    } rows[] = {
        {"wide screen", {0, 0, 1920, 1040}, {199, 112, 199, 220}, Side::Right},
        {"1024 x 768", {0, 0, 1024, 768}, {199, 112, 199, 220}, Side::Below},
        {"1024 x 768, a task bar", {0, 0, 1024, 728}, {199, 112, 199, 220}, Side::Below},
        {"small window low", {0, 0, 1024, 768}, {300, 520, 199, 220}, Side::Above},
        {"small window mid-height", {0, 0, 1024, 768}, {600, 280, 199, 220}, Side::Any},
        {"area off the origin", {1280, 40, 1024, 728}, {1300, 60, 199, 220}, Side::Below},
        {"screen smaller than the view", {0, 0, 800, 420}, {10, 10, 199, 220}, Side::Any},
    };
    for (const auto& row : rows) {
        const ViewPlace place = LeakView::placeBeside(row.area, row.small, frameWidth, frameHeight);
        const int right = place.left + place.width + frameWidth;
        const int bottom = place.top + place.height + frameHeight;
        EXPECT_GE(place.left, row.area.left) << row.what;
        EXPECT_GE(place.top, row.area.top) << row.what;
        EXPECT_LE(right, row.area.left + row.area.width) << row.what;
        EXPECT_LE(bottom, row.area.top + row.area.height) << row.what;
        if (row.area.height - frameHeight >= LeakView::kLeastHeight) {
            EXPECT_GE(place.height, LeakView::kLeastHeight) << row.what;
        }
        switch (row.side) {
        case Side::Right:
            EXPECT_GE(place.left, row.small.left + row.small.width) << row.what;
            EXPECT_EQ(place.width, LeakView::kFirstWidth) << row.what;
            EXPECT_EQ(place.height, LeakView::kFirstHeight) << row.what;
            break;
        case Side::Below:
            EXPECT_GE(place.top, row.small.top + row.small.height) << row.what;
            break;
        case Side::Above:
            EXPECT_LE(bottom, row.small.top) << row.what;
            break;
        case Side::Any:
            break;
        }
    }
    // A view whose foot is off the screen comes back up, keeping its size where it fits.
    const ViewPlace moved = LeakView::keepWithin({0, 0, 1024, 768}, {199, 340, 825, 440}, 16, 39);
    EXPECT_EQ(moved, (ViewPlace{183, 289, 825, 440}));
}

} // namespace
} // namespace voidpin
