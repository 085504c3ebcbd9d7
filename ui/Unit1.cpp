#include "ui/Unit1.h"

#include "core/mark/MarkLeak.h"
#include "core/mark/TraceBeside.h"
#include "ui/Layout.h"
#include "ui/WindowText.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace voidpin {

namespace {

Color initialFontColor(Look look) {
    switch (look) {
    case Look::AccentFont:
    case Look::EditField:
        return kAccentColor;
    case Look::GreyFont:
        return kGrey;
    default:
        return kWhite;
    }
}

std::array<Control, kControlCount> createControls() {
    std::array<Control, kControlCount> controls;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        controls[i] =
            Control{&kFormLayout[i], kFormLayout[i].Text, initialFontColor(kFormLayout[i].look)};
    }
    return controls;
}

} // namespace

TForm1::TForm1(FormPlatform& platform)
    : m_platform(platform), m_controls(createControls()), Memo2(controlNamed("Memo2")),
      Label4(controlNamed("Label4")), Shape2(controlNamed("Shape2")),
      Label6(controlNamed("Label6")), Shape1(controlNamed("Shape1")),
      pfilelabel(controlNamed("pfilelabel")), mfilelabel(controlNamed("mfilelabel")),
      PointFileLabel(controlNamed("PointFileLabel")), MapFileLabel(controlNamed("MapFileLabel")),
      Label10(controlNamed("Label10")), Shape3(controlNamed("Shape3")),
      Label7(controlNamed("Label7")), Shape7(controlNamed("Shape7")),
      Label3(controlNamed("Label3")), Shape9(controlNamed("Shape9")),
      Shape8(controlNamed("Shape8")), Label5(controlNamed("Label5")),
      texture(controlNamed("texture")), Shape10(controlNamed("Shape10")),
      Label8(controlNamed("Label8")), EntityClass(controlNamed("EntityClass")),
      Shape11(controlNamed("Shape11")), Label9(controlNamed("Label9")),
      entityname(controlNamed("entityname")), Shape12(controlNamed("Shape12")),
      Label12(controlNamed("Label12")), xxzzyy(controlNamed("xxzzyy")),
      Shape13(controlNamed("Shape13")),
      m_applicationTitle(applicationTitle(platform.executablePath(), platform.pathSeparator())) {
    FormCreate(nullptr);
}

Control& TForm1::controlNamed(const char* name) {
    for (Control& control : m_controls) {
        if (std::strcmp(control.Layout->Name, name) == 0) {
            return control;
        }
    }
    throw std::logic_error(std::string("no control named ") + name + " in the layout");
}

Control& TForm1::controlOf(const ControlLayout& entry) {
    return m_controls[static_cast<std::size_t>(&entry - kFormLayout.data())];
}

void TForm1::FormCreate(Control* /*Sender*/) {
    TitleDragArmed = 0;
}

void TForm1::Label3Click(Control* /*Sender*/) {
    // The files asked about are the files marked, even if others are dropped on the window
    // while the question is open.
    const std::string leakFile = LeakFileName;
    const std::string mapFile = MapFileName;
    if (!markAnywayIfTraceIsStale(leakFile, mapFile)) {
        return;
    }
    PointAndSize used;
    const MarkResult result = MarkLeak(leakFile, mapFile, texture.Text, EntityClass.Text,
                                       entityname.Text, xxzzyy.Text, &used);
    if (result == MarkResult::PathsMissing) {
        m_platform.showMessageBox("Please select leakfile and mapfile", "Error", BoxIcon::NoIcon);
        return;
    }
    LeakX = used.point.x;
    LeakY = used.point.y;
    LeakZ = used.point.z;
    SizeX = used.size.x;
    SizeY = used.size.y;
    SizeZ = used.size.z;
    m_platform.showMessageBox("Leak has been marked", "Information", BoxIcon::NoIcon);
}

// A trace older than its map may come from an earlier compile, or be the one already marked:
// each mark makes the map newer. The user decides; without both files there is nothing to ask.
bool TForm1::markAnywayIfTraceIsStale(const std::string& leakFile, const std::string& mapFile) {
    if (leakFile.empty() || mapFile.empty() || !LeakFileIsOlderThanMap(leakFile, mapFile)) {
        return true;
    }
    return m_platform.askYesNo("The leak file is older than the map, so it may come from an "
                               "earlier compile. Mark anyway?",
                               "Voidpin");
}

void TForm1::Label6Click(Control* /*Sender*/) {
    // ericw-tools qbsp writes the trace as ".pts" only, the Half-Life compilers ".lin" and ".pts":
    // one file type offers both.
    const std::string leakPatterns =
        std::string("*.lin") + m_platform.filterPatternSeparator() + "*.pts";
    // Both dialogs run, a cancelled one emptying its path; the labels follow only after both.
    LeakFileName = m_platform.openFileName("Please select LeakFile",
                                           "LeakFiles (" + leakPatterns + ")", leakPatterns);
    MapFileName = m_platform.openFileName("Please select MapFile", "MapFiles (*.map)", "*.map");
    setCaption(PointFileLabel, displayName(LeakFileName, m_platform.pathSeparator()));
    setCaption(MapFileLabel, displayName(MapFileName, m_platform.pathSeparator()));
}

void TForm1::Label7Click(Control* /*Sender*/) {
    m_platform.closeWindow();
}

void TForm1::FormMouseMove(Control*, ShiftState, int, int) {
    turnCaptionsWhite();
    TitleDragArmed = 0;
}

void TForm1::Shape9MouseMove(Control*, ShiftState, int, int) {
    turnCaptionsWhite();
}

void TForm1::Shape8MouseMove(Control*, ShiftState, int, int) {
    turnCaptionsWhite();
    TitleDragArmed = 0;
}

void TForm1::Shape1MouseMove(Control*, ShiftState, int, int) {
    setFontColor(Label7, kWhite);
    TitleDragArmed = 1;
}

void TForm1::Label10MouseMove(Control*, ShiftState, int, int) {
    TitleDragArmed = 0;
}

void TForm1::Shape3MouseMove(Control*, ShiftState, int, int) {
    setFontColor(Label7, kAccentColor);
    TitleDragArmed = 0;
}

void TForm1::Label7MouseMove(Control*, ShiftState, int, int) {
    setFontColor(Label7, kAccentColor);
    TitleDragArmed = 0;
}

void TForm1::Shape2MouseMove(Control*, ShiftState, int, int) {
    setFontColor(Label6, kAccentColor);
}

void TForm1::Label6MouseDown(Control*, MouseButton, ShiftState, int, int) {
    setFontColor(Label6, kAccentColor);
}

void TForm1::Shape7MouseMove(Control*, ShiftState, int, int) {
    lightMarkLeakOnceFilesChosen();
}

void TForm1::Label3MouseMove(Control*, ShiftState, int, int) {
    lightMarkLeakOnceFilesChosen();
}

void TForm1::editChanged(const Control& edit, std::string text) {
    controlOf(*edit.Layout).Text = std::move(text);
}

void TForm1::turnCaptionsWhite() {
    setFontColor(Label6, kWhite);
    setFontColor(Label7, kWhite);
    setFontColor(Label3, kWhite);
}

// "Mark Leak" lights only once both files are chosen; otherwise it is left as it is.
void TForm1::lightMarkLeakOnceFilesChosen() {
    if (bothFilesChosen()) {
        setFontColor(Label3, kAccentColor);
    }
}

bool TForm1::bothFilesChosen() const {
    return !LeakFileName.empty() && !MapFileName.empty();
}

// The handlers set colours at every movement; only a real change is drawn, so moving
// within one area never makes a caption flicker.
void TForm1::setFontColor(Control& caption, Color color) {
    if (caption.FontColor == color) {
        return;
    }
    caption.FontColor = color;
    m_platform.repaintControl(caption);
}

void TForm1::setCaption(Control& label, std::string text) {
    if (label.Text == text) {
        return;
    }
    label.Text = std::move(text);
    m_platform.repaintControl(label);
}

} // namespace voidpin
