#include "ui/Layout.h"

namespace voidpin {

namespace {
using K = ControlKind;
using L = Look;
using F = TForm1;
} // namespace

// Auto-sized labels carry the size of their text in Tahoma 11 px at 96 dpi.
const std::array<ControlSpec, kControlCount> kFormLayout{{
    {"Shape9", K::Shape, {-1, -1, 199, 200}, "", L::Outline, &F::Shape9MouseMove},
    {"Shape8", K::Shape, {0, 0, 199, 200}, "", L::Outline, &F::Shape8MouseMove},
    {"Shape1", K::Shape, {0, 0, 398, 25}, "", L::Outline, &F::Shape1MouseMove},
    {"Label4", K::Label, {35, 175, 113, 13}, "voidpin.sourceforge.io", L::GreyFont},
    {"pfilelabel", K::Label, {6, 33, 49, 13}, "LeakFile:", L::WindowFont},
    {"mfilelabel", K::Label, {6, 49, 46, 13}, "MapFile:", L::WindowFont},
    {"PointFileLabel", K::Label, {62, 33, 131, 13}, "<None>", L::AccentFont},
    {"MapFileLabel", K::Label, {62, 49, 132, 13}, "<None>", L::AccentFont},
    {"Label10", K::Label, {6, 6, 95, 13}, kFormCaption, L::WindowFont, &F::Label10MouseMove},
    {"Shape3", K::Shape, {174, 4, 20, 17}, "", L::OutlineFilled, &F::Shape3MouseMove},
    {"Label7",
     K::Label,
     {178, 5, 14, 15},
     "X",
     L::BoldFont,
     &F::Label7MouseMove,
     nullptr,
     &F::Label7Click,
     true},
    {"Shape7", K::Shape, {102, 150, 89, 16}, "", L::OutlineFilled, &F::Shape7MouseMove},
    {"Label3",
     K::Label,
     {117, 151, 59, 13},
     "Mark Leak",
     L::WindowFont,
     &F::Label3MouseMove,
     nullptr,
     &F::Label3Click},
    {"Shape2", K::Shape, {6, 150, 88, 16}, "", L::OutlineFilled, &F::Shape2MouseMove},
    {"Label6",
     K::Label,
     {18, 151, 63, 13},
     "Select Files",
     L::WindowFont,
     nullptr,
     &F::Label6MouseDown,
     &F::Label6Click},
    {"Label5", K::Label, {6, 70, 48, 13}, "Texture:", L::WindowFont},
    {"Shape10", K::Shape, {6, 86, 77, 17}, "", L::OutlineFilled},
    {"Label8", K::Label, {90, 69, 65, 13}, "EntityClass:", L::WindowFont},
    {"Shape11", K::Shape, {90, 86, 101, 17}, "", L::OutlineFilled},
    {"Label9", K::Label, {6, 108, 86, 13}, "Name of entity:", L::WindowFont},
    {"Shape12", K::Shape, {6, 125, 103, 17}, "", L::OutlineFilled},
    {"Label12", K::Label, {115, 108, 36, 13}, "X, Z, Y:", L::WindowFont},
    {"Shape13", K::Shape, {116, 125, 75, 17}, "", L::OutlineFilled},
    {"Memo2", K::Memo, {62, 63, 17, 13}, "", L::Hidden},
    {"texture", K::Edit, {7, 87, 75, 15}, "RED", L::EditField},
    {"EntityClass", K::Edit, {91, 87, 98, 15}, "LEAK_MARK", L::EditField},
    {"entityname", K::Edit, {7, 126, 100, 15}, "My_Leak", L::EditField},
    {"xxzzyy", K::Edit, {117, 126, 70, 15}, "20,200,20", L::EditField},
}};

} // namespace voidpin
