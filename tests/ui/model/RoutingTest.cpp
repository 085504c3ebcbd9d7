// Which control a pointer position reaches, and when the title strip is the window's caption.
#include "FormHarness.h"

#include "ui/Layout.h"
#include "ui/Routing.h"

#include <gtest/gtest.h>

#include <string>

namespace voidpin {
namespace {

std::string receiverName(int x, int y) {
    const ControlLayout* entry = pointerReceiverAt(x, y);
    return entry != nullptr ? entry->Name : "(window)";
}

TEST(Routing, EachPositionReachesTheTopmostControlThatHoldsIt) {
    const struct {
        int x;
        int y;
        const char* receiver;
    } cases[] = {
        // Title strip with its bottom row at y 24, over the window outline.
        {0, 0, "Shape1"},
        {198, 24, "Shape1"},
        {0, 24, "Shape1"},
        {0, 25, "Shape8"},
        {198, 25, "Shape8"},
        {5, 5, "Shape1"},
        // Title label: x 6-100, y 6-18.
        {6, 6, "Label10"},
        {100, 18, "Label10"},
        {101, 18, "Shape1"},
        {100, 19, "Shape1"},
        // Close box: frame x 174-193, y 4-20; "X" x 178-191, y 5-19.
        {173, 10, "Shape1"},
        {174, 4, "Shape3"},
        {175, 20, "Shape3"},
        {174, 3, "Shape1"},
        {174, 21, "Shape1"},
        {177, 5, "Shape3"},
        {178, 5, "Label7"},
        {191, 19, "Label7"},
        {192, 19, "Shape3"},
        {193, 20, "Shape3"},
        {194, 10, "Shape1"},
        // "Select Files": frame x 6-93, y 150-165; caption x 18-80, y 151-163.
        {6, 150, "Shape2"},
        {17, 151, "Shape2"},
        {18, 151, "Label6"},
        {80, 163, "Label6"},
        {81, 163, "Shape2"},
        {80, 164, "Shape2"},
        {93, 165, "Shape2"},
        {94, 165, "Shape8"},
        {93, 166, "Shape8"},
        // "Mark Leak": box x 102-190, y 150-165; caption x 117-175, y 151-163.
        {102, 150, "Shape7"},
        {117, 151, "Label3"},
        {175, 163, "Label3"},
        {176, 163, "Shape7"},
        {190, 165, "Shape7"},
        {191, 165, "Shape8"},
        // The background between the two, then "Mark Hole": box x 102-190, y 170-185;
        // caption x 117-174, y 171-183.
        {150, 166, "Shape8"},
        {150, 169, "Shape8"},
        {102, 170, "Shape14"},
        {101, 170, "Shape8"},
        {116, 171, "Shape14"},
        {117, 171, "Label13"},
        {174, 183, "Label13"},
        {175, 183, "Shape14"},
        {174, 184, "Shape14"},
        {190, 185, "Shape14"},
        {191, 185, "Shape8"},
        {190, 186, "Shape8"},
        // Edits lie above their frames, borders included; the frames show around them.
        {6, 86, "Shape10"},
        {7, 87, "texture"},
        {81, 101, "texture"},
        {82, 101, "Shape10"},
        {188, 101, "EntityClass"},
        {189, 101, "Shape11"},
        {190, 102, "Shape11"},
        {106, 140, "entityname"},
        {108, 141, "Shape12"},
        {186, 140, "xxzzyy"},
        {187, 140, "Shape13"},
        // Plain labels catch the pointer over their whole rectangle.
        {6, 195, "Label4"},
        {192, 207, "Label4"},
        {193, 207, "Shape8"},
        {35, 194, "Shape8"},
        {35, 208, "Shape8"},
        {192, 45, "PointFileLabel"},
        {193, 45, "Shape8"},
        {193, 61, "MapFileLabel"},
        {57, 34, "Shape8"}, // the gap between "LeakFile:" and its name
        // The hidden line buffer takes nothing: its rectangle belongs to the outline shape.
        {62, 63, "Shape8"},
        {78, 75, "Shape8"},
        // Shape8 covers the whole client area, so Shape9 and the window never get a move.
        {197, 218, "Shape8"},
        {198, 219, "Shape8"},
        {0, 219, "Shape8"},
        // Outside the client area only Shape9's rectangle and the title strip reach.
        {-1, -1, "Shape9"},
        {300, 10, "Shape1"},
        {-2, 100, "(window)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(receiverName(c.x, c.y), c.receiver) << "at " << c.x << "," << c.y;
    }
}

TEST(TitleHitTest, AnswersCaptionInTheDragZoneWhileArmed) {
    const struct {
        std::uint8_t armed;
        int x;
        int y;
        std::int32_t defaultAnswer;
        std::int32_t expected;
    } cases[] = {
        {1, 0, 0, kHitClient, kHitCaption},
        {1, 175, 23, kHitClient, kHitCaption},
        {1, 50, 10, kHitClient, kHitCaption},  // the title label
        {1, 174, 10, kHitClient, kHitCaption}, // the close box's two left columns
        {1, 176, 23, kHitClient, kHitClient},
        {1, 175, 24, kHitClient, kHitClient},
        {1, 100, 100, kHitClient, kHitClient},
        {0, 0, 0, kHitClient, kHitClient},
        {0, 175, 23, kHitClient, kHitClient},
        // Only a client answer is turned into a caption; other answers stand.
        {1, 10, 10, 0, 0},
        {1, 10, 10, 11, 11},
        {0, 10, 10, 11, 11},
    };
    for (const auto& c : cases) {
        test::FormHarness h;
        h.form.TitleDragArmed = c.armed;
        h.fake.defaultAnswer = c.defaultAnswer;
        h.fake.cursor = {h.fake.window.x + c.x, h.fake.window.y + c.y};
        // The position the message carries is not used: the pointer is read anew.
        HitTestMessage message{{-5000, -5000}, 0};
        h.form.TitleHitTest(message);
        EXPECT_EQ(message.Result, c.expected)
            << "armed " << int(c.armed) << " at " << c.x << "," << c.y;
    }
}

TEST(TitleHitTest, MeasuresFromTheWindowsCurrentCorner) {
    test::FormHarness h;
    h.form.TitleDragArmed = 1;
    h.fake.window = {-300, 2000};
    h.fake.cursor = {-300 + 175, 2000 + 23};
    HitTestMessage message;
    h.form.TitleHitTest(message);
    EXPECT_EQ(message.Result, kHitCaption);
    h.fake.cursor = {-300 + 176, 2000 + 23};
    h.form.TitleHitTest(message);
    EXPECT_EQ(message.Result, kHitClient);
}

} // namespace
} // namespace voidpin
