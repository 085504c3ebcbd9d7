// The text buttons' colours and the drag flag as the pointer moves, presses and drags.
#include "FormHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace voidpin {
namespace {

using test::FormHarness;

constexpr Color W = kWhite;
constexpr Color A = kAccentColor;

struct Captions {
    Color selectFiles;
    Color close;
    Color markLeak;
    Color markHole;
};

void setCaptions(TForm1& form, Captions c) {
    form.Label6.FontColor = c.selectFiles;
    form.Label7.FontColor = c.close;
    form.Label3.FontColor = c.markLeak;
    form.Label13.FontColor = c.markHole;
}

std::string describe(const TForm1& form) {
    auto name = [](Color c) { return c == kWhite ? "white" : c == kAccentColor ? "accent" : "?"; };
    return std::string("Select Files ") + name(form.Label6.FontColor) + ", X " +
           name(form.Label7.FontColor) + ", Mark Leak " + name(form.Label3.FontColor) +
           ", Mark Hole " + name(form.Label13.FontColor) + ", armed " +
           std::to_string(form.TitleDragArmed);
}

TEST(PointerFeedback, EachAreaSetsTheCaptionsAndTheDragFlagItOwns) {
    const struct {
        const char* area;
        int x;
        int y;
        Captions before;
        std::uint8_t armedBefore;
        Captions after;
        std::uint8_t armedAfter;
    } cases[] = {
        {"background", 190, 190, {A, A, A, A}, 1, {W, W, W, W}, 0},
        {"between the two mark buttons", 150, 167, {A, A, A, A}, 1, {W, W, W, W}, 0},
        {"below Mark Hole", 150, 190, {A, A, A, A}, 1, {W, W, W, W}, 0},
        {"hidden memo's rectangle", 70, 70, {A, A, A, A}, 1, {W, W, W, W}, 0},
        {"window outline", 0, 100, {A, A, A, A}, 0, {W, W, W, W}, 0},
        {"window outline's bottom row", 100, 219, {A, A, A, A}, 0, {W, W, W, W}, 0},
        {"title strip's bottom row", 100, 24, {A, A, A, A}, 0, {A, W, A, A}, 1},
        {"title strip right of the close box", 195, 10, {A, A, A, A}, 1, {A, W, A, A}, 1},
        {"title label", 50, 10, {A, A, A, A}, 0, {A, A, A, A}, 0},
        {"close box frame", 192, 20, {W, W, W, W}, 1, {W, A, W, W}, 0},
        {"X", 185, 12, {W, W, W, W}, 1, {W, A, W, W}, 0},
        {"Select Files frame", 6, 150, {W, W, W, W}, 1, {A, W, W, W}, 1},
        {"Select Files caption", 30, 155, {W, W, W, W}, 1, {W, W, W, W}, 1},
        {"Select Files caption, lit", 30, 155, {A, W, W, W}, 0, {A, W, W, W}, 0},
        {"Mark Leak frame", 102, 150, {W, W, W, W}, 1, {W, W, A, W}, 1},
        {"Mark Leak caption", 120, 155, {W, W, W, W}, 0, {W, W, A, W}, 0},
        {"Mark Hole frame", 190, 185, {W, W, W, W}, 1, {W, W, W, A}, 1},
        {"Mark Hole caption", 120, 175, {W, W, W, W}, 0, {W, W, W, A}, 0},
        {"Mark Hole caption, the others lit", 120, 175, {A, A, A, W}, 0, {A, A, A, A}, 0},
        {"edit field", 10, 90, {A, A, A, A}, 1, {A, A, A, A}, 1},
        {"edit field", 10, 90, {W, W, W, W}, 0, {W, W, W, W}, 0},
        {"uncovered edit frame", 6, 86, {A, A, A, A}, 1, {A, A, A, A}, 1},
        {"information line", 40, 200, {A, A, A, A}, 1, {A, A, A, A}, 1},
        {"file name label", 70, 36, {W, W, W, W}, 0, {W, W, W, W}, 0},
    };
    for (const auto& c : cases) {
        FormHarness h;
        h.form.LeakFileName = "/maps/a.lin";
        h.form.MapFileName = "/maps/a.map";
        setCaptions(h.form, c.before);
        h.form.TitleDragArmed = c.armedBefore;
        h.move(c.x, c.y);
        FormHarness expected;
        setCaptions(expected.form, c.after);
        expected.form.TitleDragArmed = c.armedAfter;
        EXPECT_EQ(describe(h.form), describe(expected.form)) << c.area;
    }
}

TEST(PointerFeedback, TheMarkButtonsLightOnlyWhileBothFilesAreChosen) {
    const struct {
        const char* button;
        Control& (*caption)(TForm1&);
        int frameX, frameY;
        int captionX, captionY;
    } buttons[] = {
        {"Mark Leak", [](TForm1& f) -> Control& { return f.Label3; }, 102, 150, 120, 155},
        {"Mark Hole", [](TForm1& f) -> Control& { return f.Label13; }, 102, 170, 120, 175},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        FormHarness h;
        const Control& caption = b.caption(h.form);
        h.form.LeakFileName = "/maps/a.lin";
        h.move(b.captionX, b.captionY);
        h.move(b.frameX, b.frameY);
        EXPECT_EQ(caption.FontColor, kWhite);

        h.form.MapFileName = "/maps/a.map";
        h.move(b.captionX, b.captionY + 1);
        EXPECT_EQ(caption.FontColor, kAccentColor);

        // Once lit it stays lit, even with a name gone, until the pointer crosses the
        // background.
        h.form.LeakFileName.clear();
        h.move(b.frameX, b.frameY + 1);
        h.move(10, 90);
        EXPECT_EQ(caption.FontColor, kAccentColor);
        h.move(190, 190);
        EXPECT_EQ(caption.FontColor, kWhite);
    }
}

TEST(PointerFeedback, TheDragFlagFollowsThePointerAcrossTheTitleStrip) {
    FormHarness h;
    EXPECT_EQ(h.form.TitleDragArmed, 0);
    h.move(120, 10); // the free part of the strip arms dragging
    EXPECT_EQ(h.form.TitleDragArmed, 1);

    // From now on the drag zone is caption: the title label and the close box's two left
    // columns reach no handler, so nothing disarms or lights.
    h.move(50, 10);
    h.move(175, 10);
    EXPECT_EQ(describe(h.form),
              "Select Files white, X white, Mark Leak white, Mark Hole white, armed 1");

    h.move(180, 10); // into the close box past the zone
    EXPECT_EQ(describe(h.form),
              "Select Files white, X accent, Mark Leak white, Mark Hole white, armed 0");
    h.move(174, 10); // its left columns, reached from inside, now light "X" too
    EXPECT_EQ(describe(h.form),
              "Select Files white, X accent, Mark Leak white, Mark Hole white, armed 0");

    h.move(120, 10);
    EXPECT_EQ(describe(h.form),
              "Select Files white, X white, Mark Leak white, Mark Hole white, armed 1");
    h.move(120, 24); // the strip's bottom row lies outside the zone and re-arms
    EXPECT_EQ(h.form.TitleDragArmed, 1);
    h.move(120, 30); // down onto the background
    EXPECT_EQ(h.form.TitleDragArmed, 0);
}

TEST(PointerFeedback, ACaptionRepaintsOnlyWhenItsColourChanges) {
    FormHarness h;
    h.move(6, 150);
    h.move(7, 151);
    h.move(8, 152);
    h.press(30, 155, MouseButton::Right);
    EXPECT_EQ(h.fake.repaints, std::vector<std::string>{"Label6"});
    h.move(190, 190);
    h.move(191, 191);
    EXPECT_EQ(h.fake.repaints, (std::vector<std::string>{"Label6", "Label6"}));
}

TEST(PointerFeedback, EveryButtonPressOnSelectFilesLightsIt) {
    for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        FormHarness h;
        h.press(30, 155, button);
        EXPECT_EQ(h.form.Label6.FontColor, kAccentColor);
        h.release(30, 155, button);
        // Only the left button clicks: the others open no dialog.
        EXPECT_EQ(h.fake.dialogs.size(), button == MouseButton::Left ? 2U : 0U);
    }
}

TEST(PointerCapture, APressedControlKeepsThePointerUntilRelease) {
    FormHarness h;
    h.move(185, 12);
    h.press(185, 12);
    h.move(190, 190); // over the background, which would turn "X" white
    h.move(120, 10);  // over the title strip, which would arm dragging
    h.move(-50, 400); // outside the window
    EXPECT_EQ(describe(h.form),
              "Select Files white, X accent, Mark Leak white, Mark Hole white, armed 0");
    h.release(-50, 400); // released outside "X": no click
    EXPECT_EQ(h.fake.closes, 0);
    EXPECT_EQ(h.form.capturedControl(), nullptr);
    h.move(190, 190);
    EXPECT_EQ(h.form.Label7.FontColor, kWhite);
}

TEST(PointerCapture, ThePressedTitleStripKeepsRearmingWhereverThePointerGoes) {
    FormHarness h;
    h.move(120, 24);
    h.press(120, 24); // the strip's bottom row lies outside the drag zone: no drag
    EXPECT_EQ(h.fake.systemMoves, 0);
    h.move(185, 12);
    EXPECT_EQ(describe(h.form),
              "Select Files white, X white, Mark Leak white, Mark Hole white, armed 1");
    h.form.TitleDragArmed = 0;
    h.move(190, 190);
    EXPECT_EQ(h.form.TitleDragArmed, 1);
    h.release(190, 190);
    h.move(190, 191);
    EXPECT_EQ(h.form.TitleDragArmed, 0);
}

TEST(PointerCapture, RightAndMiddlePressesHoldNothing) {
    FormHarness h;
    h.press(185, 12, MouseButton::Right);
    h.press(185, 12, MouseButton::Middle);
    EXPECT_EQ(h.form.capturedControl(), nullptr);
    h.move(190, 190);
    EXPECT_EQ(h.form.Label7.FontColor, kWhite);
}

TEST(WindowDrag, ALeftPressInTheZoneDragsOnlyWhileArmed) {
    const struct {
        const char* when;
        bool arm;
        int x;
        int y;
        MouseButton button;
        int systemMoves;
    } cases[] = {
        {"armed, zone corner", true, 175, 23, MouseButton::Left, 1},
        {"armed, title label", true, 50, 10, MouseButton::Left, 1},
        {"armed, x 176", true, 176, 23, MouseButton::Left, 0},
        {"armed, y 24", true, 175, 24, MouseButton::Left, 0},
        {"armed, right button", true, 100, 10, MouseButton::Right, 0},
        {"disarmed, title label", false, 50, 10, MouseButton::Left, 0},
        {"disarmed, strip", false, 120, 10, MouseButton::Left, 0},
    };
    for (const auto& c : cases) {
        FormHarness h;
        if (c.arm) {
            h.move(120, 10);
        }
        h.press(c.x, c.y, c.button);
        EXPECT_EQ(h.fake.systemMoves, c.systemMoves) << c.when;
        // A press handed to the system reaches no control.
        EXPECT_EQ(h.form.capturedControl() == nullptr,
                  c.systemMoves == 1 || c.button != MouseButton::Left)
            << c.when;
    }
}

TEST(WindowDrag, WithoutTheSystemsHelpTheWindowFollowsThePointer) {
    FormHarness h;
    h.fake.systemMoveWorks = false;
    h.move(120, 10);
    h.press(50, 10); // screen (249, 122)
    h.fake.cursor = {349, 172};
    h.form.pointerMove(150, 60);
    h.fake.cursor = {359, 182};
    h.form.pointerMove(60, 20); // the window has moved under the pointer meanwhile
    EXPECT_EQ(h.fake.moves, (std::vector<ScreenPoint>{{299, 162}, {309, 172}}));
    h.form.pointerUp(50, 10, MouseButton::Left);
    h.move(190, 190); // an ordinary move again: the background disarms
    EXPECT_EQ(h.fake.moves.size(), 2U);
    EXPECT_EQ(h.form.TitleDragArmed, 0);
}

} // namespace
} // namespace voidpin
