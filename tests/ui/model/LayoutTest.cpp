// The window's layout round its two mark buttons: "Mark Hole" below "Mark Leak" and looking
// like it, and the window and its outline grown to hold it.
#include "ui/Layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace voidpin {
namespace {

const ControlLayout& row(const char* name) {
    for (const ControlLayout& entry : kFormLayout) {
        if (std::strcmp(entry.Name, name) == 0) {
            return entry;
        }
    }
    ADD_FAILURE() << "no control " << name;
    return kFormLayout.front();
}

std::string describe(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) +
           "x" + std::to_string(r.height);
}

TEST(Layout, MarkHoleSitsBelowMarkLeakInItsStyle) {
    const ControlLayout& frame = row("Shape14");
    const ControlLayout& caption = row("Label13");
    EXPECT_EQ(frame.Kind, ControlKind::Shape);
    EXPECT_EQ(describe(frame.Bounds), "102,170 89x16");
    EXPECT_EQ(frame.look, row("Shape7").look);
    EXPECT_EQ(caption.Kind, ControlKind::Label);
    EXPECT_STREQ(caption.Text, "Mark Hole");
    EXPECT_EQ(caption.look, Look::WindowFont);
    EXPECT_FALSE(caption.FixedSize);
    EXPECT_EQ(describe(caption.Bounds), "117,171 58x13");
    // Centred in its frame as "Mark Leak" is in its own, with what is left split the same way.
    const Rect& markLeak = row("Label3").Bounds;
    const Rect& markLeakFrame = row("Shape7").Bounds;
    EXPECT_EQ(caption.Bounds.top - frame.Bounds.top, markLeak.top - markLeakFrame.top);
    EXPECT_EQ(caption.Bounds.left - frame.Bounds.left,
              (frame.Bounds.width - caption.Bounds.width) / 2);
    EXPECT_EQ(markLeak.left - markLeakFrame.left, (markLeakFrame.width - markLeak.width) / 2);

    EXPECT_TRUE(frame.OnMouseMove == &TForm1::Shape14MouseMove);
    EXPECT_TRUE(frame.OnClick == nullptr && frame.OnMouseDown == nullptr);
    EXPECT_TRUE(caption.OnMouseMove == &TForm1::Label13MouseMove);
    EXPECT_TRUE(caption.OnClick == &TForm1::Label13Click);
    EXPECT_TRUE(caption.OnMouseDown == nullptr);
}

TEST(Layout, TheWindowAndItsOutlineGrowByTheNewRow) {
    EXPECT_EQ(kFormWidth, 199);
    EXPECT_EQ(kFormHeight, 220);
    EXPECT_EQ(describe(row("Shape8").Bounds), "0,0 199x220");
    EXPECT_EQ(describe(row("Shape9").Bounds), "-1,-1 199x220");
    // The information line, centred across the window: room for where the map stands.
    EXPECT_EQ(describe(row("Label4").Bounds), "6,195 187x13");
    EXPECT_TRUE(row("Label4").CentredText && row("Label4").FixedSize);
    // Everything but the outline and the title strip lies inside the window, clear of its
    // double right and bottom lines.
    for (const ControlLayout& entry : kFormLayout) {
        const std::string name = entry.Name;
        if (name == "Shape8" || name == "Shape9" || name == "Shape1") {
            continue;
        }
        EXPECT_GE(entry.Bounds.left, 0) << name;
        EXPECT_GE(entry.Bounds.top, 0) << name;
        EXPECT_LT(entry.Bounds.right(), kFormWidth - 2) << name;
        EXPECT_LT(entry.Bounds.bottom(), kFormHeight - 2) << name;
    }
}

} // namespace
} // namespace voidpin
