#pragma once

#include "core/mark/CheckMap.h"
#include "core/mark/LeakPoint.h"
#include "core/mark/MarkLeak.h"
#include "core/watch/BackgroundWatch.h"
#include "ui/Controls.h"
#include "ui/FormPlatform.h"
#include "ui/LeakView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace voidpin {

inline constexpr std::size_t kControlCount = 30;

// The two files a mark works on, as they were chosen when it started.
struct ChosenFiles {
    std::string leak;
    std::string map;
};

// The main window without its toolkit: its controls and state, the handlers bound to the
// controls' events, the delivery of pointer events to them and the hit test that makes the
// title strip a drag handle. It reaches the screen only through FormPlatform, so the same
// class runs under every backend and in the tests. Handlers that take a Sender get the
// control whose event it is, or nullptr for the window itself.
class TForm1 {
    // Declared first: the named control references below are bound to this array.
    FormPlatform& m_platform;
    std::array<Control, kControlCount> m_controls;

public:
    explicit TForm1(FormPlatform& platform);
    // Ends the watch of the map, waiting for the check under way.
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The controls in the window's declaration order; m_controls holds them in creation order.
    Control& Memo2;
    Control& Label4;
    Control& Shape2;
    Control& Label6;
    Control& Shape1;
    Control& pfilelabel;
    Control& mfilelabel;
    Control& PointFileLabel;
    Control& MapFileLabel;
    Control& Label10;
    Control& Shape3;
    Control& Label7;
    Control& Shape7;
    Control& Label3;
    Control& Shape9;
    Control& Shape8;
    Control& Label5;
    Control& texture;
    Control& Shape10;
    Control& Label8;
    Control& EntityClass;
    Control& Shape11;
    Control& Label9;
    Control& entityname;
    Control& Shape12;
    Control& Label12;
    Control& xxzzyy;
    Control& Shape13;
    Control& Shape14;
    Control& Label13;

    // The leak point (or the hole) and the marker size of the last mark.
    std::int32_t LeakX = 0;
    std::int32_t LeakY = 0;
    std::int32_t LeakZ = 0;
    std::int32_t SizeX = 0;
    std::int32_t SizeY = 0;
    std::int32_t SizeZ = 0;
    // 1 while the drag zone of the title strip answers the hit test as the window's caption.
    std::uint8_t TitleDragArmed = 0;
    // Full paths of the chosen files; empty while none is chosen.
    std::string LeakFileName;
    std::string MapFileName;

    // Whose rules the checks and Mark Hole follow, where the map's game has two compilers;
    // unset, the game's own. Given on the command line, before any map is chosen.
    void useCompiler(std::optional<Compiler> compiler) { m_compiler = compiler; }

    // The window's own events.
    void FormCreate(Control* Sender);
    void TitleHitTest(HitTestMessage& Message);
    void FormMouseMove(Control* Sender, ShiftState Shift, int X, int Y);

    // Commands, bound to the clicks of the four caption labels.
    void Label3Click(Control* Sender);
    void Label6Click(Control* Sender);
    void Label7Click(Control* Sender);
    // Mark Leak with the marker on the hole the trace leaves the map through.
    void Label13Click(Control* Sender);
    // The information line: while it says the map leaks, opens the leak view.
    void Label4Click(Control* Sender);
    // The leak view, while it is open.
    const LeakView* leakView() const { return m_leakView.get(); }

    // Files dropped on the window, or named on the command line at start: traces choose the
    // leak file, maps the map file, anything else is ignored.
    void FilesDropped(const std::vector<std::string>& Files);

    // The watch of the chosen map has news: the information line says where the map stands.
    // Runs on the window's thread, asked for by the watch's.
    void WatchNewsArrived();

    // Pointer feedback of the text buttons and arming of the title drag.
    void Shape9MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Shape8MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Shape1MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Label10MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Shape3MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Label7MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Shape2MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Shape7MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Label3MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Shape14MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Label13MouseMove(Control* Sender, ShiftState Shift, int X, int Y);
    void Label6MouseDown(Control* Sender, MouseButton Button, ShiftState Shift, int X, int Y);

    // Native pointer input, in window pixels. The backend forwards every event as it comes;
    // which control receives it, and whether it is a click, is decided here.
    void pointerMove(int x, int y);
    void pointerDown(int x, int y, MouseButton button);
    // The press just delivered was the second of a double click, which is no click.
    void pointerDoubleClick();
    void pointerUp(int x, int y, MouseButton button);

    // The user changed the text of an edit field.
    void editChanged(const Control& edit, std::string text);

    // The controls in creation order, which is the order to paint them in.
    const std::array<Control, kControlCount>& controls() const { return m_controls; }
    // The caption of the error box, derived from the executable's name.
    const std::string& applicationTitleText() const { return m_applicationTitle; }
    // The control that holds the pointer while the left button is down, if any.
    const Control* capturedControl() const { return m_captured; }

private:
    Control& controlNamed(const char* name);
    Control& controlOf(const ControlLayout& entry);

    void setFontColor(Control& caption, Color color);
    void setCaption(Control& label, std::string text);
    void turnCaptionsWhite();
    void lightOnceFilesChosen(Control& caption);
    bool bothFilesChosen() const;
    bool markAnywayIfTraceIsStale(const std::string& leakFile, const std::string& mapFile);
    void markHolesOfMap(const std::string& map);
    // What marking every place of a map's own check did, and telling the user so.
    struct PlacesMarked {
        PlacesToMark places;
        MarkReport report;
        bool noEntityInside = false;
    };
    PlacesMarked markPlaces(const std::string& map, const LeakCheck& check);
    void tellPlacesMarked(const PlacesMarked& marked);
    void keepMarked(const PointAndSize& used);
    std::optional<ChosenFiles> filesToMark();

    WatchSettings watchSettingsOf(const std::string& map) const;
    void watchChosenMap();
    void tellWatchOfMark(const std::string& map, const std::optional<FileFacts>& before);

    bool dragZoneIsCaption();
    void deliverMove(Control* receiver, int x, int y);
    void deliverDown(Control* receiver, MouseButton button, int x, int y);
    void deliverClick(Control& receiver);
    void releaseCapture();

    // Runs one handler; a failure that escapes it is shown in the error box and the window
    // goes on running.
    template <class Handler> void dispatch(Handler&& handler) {
        try {
            handler();
        } catch (const std::exception& failure) {
            showFailure(failure);
        }
    }
    void showFailure(const std::exception& failure);

    std::string m_applicationTitle;
    ShiftState m_buttons = 0;
    Control* m_captured = nullptr;
    bool m_clickPending = false;
    // A drag of the window that the system left to us: the pointer's offset from the corner.
    bool m_movingWindow = false;
    ScreenPoint m_grabOffset;

    // The chosen map is checked at once and after every save, on a thread of its own. A watch
    // replaced by another is asked to stop and waits here until its check is over, so that
    // choosing a map never waits for the last one's check.
    std::optional<Compiler> m_compiler;
    std::string m_watchedMap;
    std::unique_ptr<BackgroundWatch> m_watch;
    std::vector<std::unique_ptr<BackgroundWatch>> m_stoppingWatches;
    // The leak file is the trace beside the map, found when the map was chosen rather than
    // chosen itself: it follows the point file that the watch writes and takes away.
    bool m_leakFileBesideMap = false;
    // The watch's last answer, for a leak view opened later; and the view while it is open.
    std::optional<WatchNews> m_lastAnswer;
    std::unique_ptr<LeakView> m_leakView;
    void openLeakView();
    void showAnswerInLeakView();

    // The leak view's Seal and Copy. The seal of the watched map is found on a thread of its
    // own, as the watch checks (it checks the map twice, seconds on a large one): Seal then
    // writes it to the map, Copy puts its text on the clipboard once it is back here. One at
    // a time. What the view says of it holds until the map changes (m_statusFacts, the map
    // as the seal left it).
    enum class SealUse { Write, Copy };
    struct SealOutcome;
    void startSeal(SealUse use);
    void sealFound(SealUse use, const std::string& map, const SealOutcome& outcome);
    void forgetSealStatusOnceMapChanged();
    std::thread m_sealThread;
    bool m_sealing = false;
    std::optional<FileFacts> m_statusFacts;
    // Whether the window still exists when work it asked its thread for comes to run.
    std::shared_ptr<TForm1*> m_alive = std::make_shared<TForm1*>(this);
};

} // namespace voidpin
