// The information line while the chosen map is watched: what it says for each answer, and
// the window following real saves of a map beside it.
#include "FormHarness.h"

#include "support/MapText.h"
#include "support/ScratchFolder.h"
#include "ui/WatchLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace voidpin {
namespace {

using test::FormHarness;
using testing::kPathSeparator;
using testing::lightRoom;
using testing::ScratchFolder;

WatchNews checked(bool leaks, int holes, std::vector<OutsideEntity> outside = {}) {
    WatchNews news;
    news.kind = WatchNews::Kind::Checked;
    news.checked = MapCheck{};
    news.checked->check.leaks = leaks;
    news.checked->check.holes.resize(static_cast<std::size_t>(holes));
    news.checked->check.outside = std::move(outside);
    return news;
}

TEST(WatchLine, SaysWhereTheMapStandsInTheWindowsColours) {
    const OutsideEntity light{{1184, -928, -120}, 3, "light", 40};
    const OutsideEntity monster{{0, 0, 9000}, 4, "monster_army", 52};
    WatchNews failed;
    failed.kind = WatchNews::Kind::Failed;
    failed.failure = "Cannot read map /maps/e1m1.map at line 40";
    WatchNews tooLarge = failed;
    tooLarge.failure = "Cannot check map /maps/e1m1.map: it has more than 250000 brushes";
    WatchNews missing;
    missing.kind = WatchNews::Kind::Missing;
    WatchNews noEntity = checked(true, 0);
    noEntity.checked->check.noEntityInside = true;
    const struct {
        const char* what;
        WatchNews news;
        WatchLine line;
    } rows[] = {
        {"checking", WatchNews{}, {"Checking e1m1.map", kGrey}},
        {"sealed", checked(false, 0), {"e1m1.map is sealed", kWhite}},
        {"one hole", checked(true, 1), {"e1m1.map leaks: 1 hole", kAccentColor}},
        {"two holes", checked(true, 2), {"e1m1.map leaks: 2 holes", kAccentColor}},
        {"an entity outside",
         checked(true, 0, {light}),
         {"light at 1184 -928 -120 stands outside", kAccentColor}},
        {"two outside",
         checked(true, 0, {light, monster}),
         {"e1m1.map leaks: 2 entities outside", kAccentColor}},
        {"outside and a hole",
         checked(true, 1, {light}),
         {"e1m1.map leaks: 1 hole, 1 outside", kAccentColor}},
        {"no entity inside", noEntity, {"e1m1.map leaks: no entity inside", kAccentColor}},
        {"unreadable", failed, {"Cannot check e1m1.map: at line 40", kAccentColor}},
        {"too large",
         tooLarge,
         {"Cannot check e1m1.map: it has more than 250000 brushes", kAccentColor}},
        {"taken away", missing, {"e1m1.map is not there", kGrey}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WatchLineOf(row.news, "e1m1.map", "/maps/e1m1.map"), row.line) << row.what;
}

// As an editor that writes a new file and renames it over the map saves.
void saveByRename(const ScratchFolder& folder, const std::string& map, const std::string& text) {
    const std::string fresh = folder.write("e1m1.map.new", text);
    std::filesystem::rename(fresh, map);
}

TEST(WatchLine, FollowsEverySaveOfTheChosenMapAndGoesBackWithoutOne) {
    const ScratchFolder folder;
    const std::string map = folder.write("e1m1.map", lightRoom(true));
    FormHarness h;
    h.fake.separator = kPathSeparator;
    h.form.FilesDropped({map});
    EXPECT_EQ(h.form.Label4.Text, "Checking e1m1.map");
    const auto says = [&](const std::string& text, Color color) {
        return h.fake.runWindowWorkUntil(
            [&] { return h.form.Label4.Text == text && h.form.Label4.FontColor == color; });
    };
    ASSERT_TRUE(says("e1m1.map is sealed", kWhite)) << h.form.Label4.Text;
    saveByRename(folder, map, lightRoom(false));
    ASSERT_TRUE(says("e1m1.map leaks: 1 hole", kAccentColor)) << h.form.Label4.Text;
    // The point file is there by the time the line says so, and it is the leak file to mark
    // with, as a compiler's trace beside the map would be.
    EXPECT_TRUE(std::filesystem::exists(folder.file("e1m1.pts")));
    EXPECT_EQ(h.form.LeakFileName, folder.file("e1m1.pts"));
    EXPECT_EQ(h.form.PointFileLabel.Text, "e1m1.pts");
    saveByRename(folder, map, lightRoom(true));
    ASSERT_TRUE(says("e1m1.map is sealed", kWhite)) << h.form.Label4.Text;
    EXPECT_FALSE(std::filesystem::exists(folder.file("e1m1.pts")));
    EXPECT_EQ(h.form.LeakFileName, "");

    // Select Files cancelled: no map, and the line says what it says at the start.
    h.form.Label6Click(nullptr);
    EXPECT_EQ(h.form.Label4.Text, "voidpin.sourceforge.io");
    EXPECT_EQ(h.form.Label4.FontColor, kGrey);
}

// A Quake 2 room whose north wall is detail: q2tools seals it, ericw-tools floods through.
TEST(WatchLine, ChecksAsTheCompilerGivenOnTheCommandLine) {
    const std::string detail = " 0 0 0 1 1 134217728 0 0";
    const std::string map =
        testing::entity("\"classname\" \"worldspawn\"\r\n", testing::quake2RoomWalls(detail)) +
        testing::entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n");
    const ScratchFolder folder;
    const std::string path = folder.write("q2dm1.map", map);
    for (const auto& [compiler, line] :
         {std::pair{std::optional<Compiler>{}, std::string("q2dm1.map is sealed")},
          std::pair{std::optional<Compiler>{Compiler::EricwTools},
                    std::string("q2dm1.map leaks: 1 hole")}}) {
        FormHarness h;
        h.fake.separator = kPathSeparator;
        h.form.useCompiler(compiler);
        h.form.FilesDropped({path});
        EXPECT_TRUE(h.fake.runWindowWorkUntil([&] { return h.form.Label4.Text == line; }))
            << h.form.Label4.Text;
    }
}

// A click on the line opens the leak view only while the map leaks; the view follows saves,
// goes through the places with Left and Right, and ends with Esc.
TEST(LeakView, OpensFromTheLineOfALeakingMapAndFollowsTheWatch) {
    const ScratchFolder folder;
    const std::string map = folder.write("e1m1.map", lightRoom(true));
    FormHarness h;
    h.fake.separator = kPathSeparator;
    h.form.FilesDropped({map});
    const auto says = [&](const std::string& text) {
        return h.fake.runWindowWorkUntil([&] { return h.form.Label4.Text == text; });
    };
    ASSERT_TRUE(says("e1m1.map is sealed"));
    h.click(100, 200);
    EXPECT_EQ(h.fake.leakViewsShown, 0); // nothing to show of a sealed map

    // Two holes: the north wall gone, and the light outside the room too.
    saveByRename(folder, map,
                 lightRoom(false, testing::entity("\"classname\" \"light\"\r\n\"origin\" "
                                                  "\"900 128 64\"\r\n")));
    ASSERT_TRUE(says("e1m1.map leaks: 1 hole, 1 outside")) << h.form.Label4.Text;
    h.click(100, 200);
    ASSERT_EQ(h.fake.leakViewsShown, 1);
    LeakView& view = *h.fake.shownLeakView;
    EXPECT_EQ(view.caption(), "Voidpin: e1m1.map leaks 2");
    ASSERT_EQ(view.places(), 2u);
    view.resize(800, 400);
    // The first place: the light outside, whole map and close-up and upright cut, each
    // inside the window.
    const std::vector<DrawItem> drawn = view.drawing();
    std::size_t fills = 0;
    for (const DrawItem& item : drawn) {
        for (const Vec2& p : item.points) {
            EXPECT_GE(p.x, -1e-9);
            EXPECT_LE(p.x, 800 + 1e-9);
        }
        fills += item.kind == DrawItem::Kind::Fill && item.clip.width > 0;
    }
    EXPECT_GT(fills, 0u); // walls' sections, clipped to their panels
    EXPECT_FALSE(view.keyPressed(LeakView::Key::Right));
    EXPECT_EQ(view.place(), 1u);
    EXPECT_FALSE(view.keyPressed(LeakView::Key::Right));
    EXPECT_EQ(view.place(), 0u);

    // A sealed save: the view says so.
    const int repaints = h.fake.leakViewRepaints;
    saveByRename(folder, map, lightRoom(true));
    ASSERT_TRUE(says("e1m1.map is sealed"));
    EXPECT_GT(h.fake.leakViewRepaints, repaints);
    EXPECT_EQ(view.caption(), "Voidpin: e1m1.map is sealed");
    EXPECT_EQ(view.places(), 0u);
    // Esc ends it; the window forgets it once its own window has gone.
    EXPECT_TRUE(view.keyPressed(LeakView::Key::Escape));
    h.fake.closeLeakView();
    EXPECT_EQ(h.form.leakView(), nullptr);
}

} // namespace
} // namespace voidpin
