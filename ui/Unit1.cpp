#include "ui/Unit1.h"

#include "core/files/FileFacts.h"
#include "core/mark/CheckMap.h"
#include "core/mark/LocateHole.h"
#include "core/mark/MarkLeak.h"
#include "core/mark/TraceBeside.h"
#include "core/mend/SealMap.h"
#include "ui/Layout.h"
#include "ui/SealLine.h"
#include "ui/WatchLine.h"
#include "ui/WindowText.h"

#include "core/error/LeakMarkError.h"

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// Shows the wait cursor for as long as it lives, and ends the wait however the work ends.
class WaitCursor {
public:
    explicit WaitCursor(FormPlatform& platform) : m_platform(platform) { m_platform.beginWait(); }
    ~WaitCursor() { m_platform.endWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    FormPlatform& m_platform;
};

std::string pointText(const LeakPoint& point) {
    return std::to_string(point.x) + " " + std::to_string(point.y) + " " + std::to_string(point.z);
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
      Shape13(controlNamed("Shape13")), Shape14(controlNamed("Shape14")),
      Label13(controlNamed("Label13")),
      m_applicationTitle(applicationTitle(platform.executablePath(), platform.pathSeparator())) {
    FormCreate(nullptr);
}

TForm1::~TForm1() {
    // Asked to stop together, so that closing waits for the longest check only.
    if (m_watch)
        m_watch->stopSoon();
    for (const auto& watch : m_stoppingWatches)
        watch->stopSoon();
    // A seal under way is written whole or not at all: closing waits for it.
    if (m_sealThread.joinable())
        m_sealThread.join();
    m_watch.reset();
    m_stoppingWatches.clear();
}

// A new map is watched from now on: the line says it is being checked until the first answer
// comes. Without a map the line says what it says when the window opens.
void TForm1::watchChosenMap() {
    if (MapFileName == m_watchedMap)
        return;
    m_watchedMap = MapFileName;
    if (m_watch) {
        m_watch->stopSoon();
        m_stoppingWatches.push_back(std::move(m_watch));
    }
    std::erase_if(m_stoppingWatches, [](const auto& watch) { return watch->stopped(); });
    m_lastAnswer.reset();
    if (MapFileName.empty()) {
        setCaption(Label4, Label4.Layout->Text);
        setFontColor(Label4, kGrey);
        return;
    }
    const WatchLine checking =
        WatchLineOf(WatchNews{}, displayName(MapFileName, m_platform.pathSeparator()), MapFileName);
    setCaption(Label4, checking.text);
    setFontColor(Label4, checking.color);
    m_watch = std::make_unique<BackgroundWatch>(
        watchSettingsOf(MapFileName), [&platform = m_platform, alive = std::weak_ptr(m_alive)] {
            platform.runOnWindowThread([alive] {
                if (const auto form = alive.lock())
                    (*form)->WatchNewsArrived();
            });
        });
}

WatchSettings TForm1::watchSettingsOf(const std::string& map) const {
    WatchSettings settings;
    settings.mapPath = map;
    settings.compiler = m_compiler;
    settings.drawPictures = true;
    return settings;
}

void TForm1::Label4Click(Control* /*Sender*/) {
    const bool leaks = m_lastAnswer && m_lastAnswer->pictures && !m_lastAnswer->pictures->empty();
    if (!leaks)
        return;
    if (!m_leakView)
        openLeakView();
    showAnswerInLeakView();
    m_platform.showLeakView(*m_leakView, [this, alive = std::weak_ptr(m_alive)] {
        if (alive.lock())
            m_leakView.reset();
    });
}

// The view's commands come from the view's window, outside any handler of the small one: a
// failure is shown here as the handlers' are.
void TForm1::openLeakView() {
    m_leakView = std::make_unique<LeakView>();
    m_leakView->setBusy(m_sealing);
    m_leakView->onCommands([this] { dispatch([this] { startSeal(SealUse::Write); }); },
                           [this] { dispatch([this] { startSeal(SealUse::Copy); }); });
}

struct TForm1::SealOutcome {
    std::optional<SealPlan> plan;
    std::string failure;            // why there is no plan, or it was not written
    std::optional<FileFacts> after; // the map once the seal was written, or found
};

void TForm1::startSeal(SealUse use) {
    if (m_sealing || m_watchedMap.empty())
        return;
    if (m_sealThread.joinable())
        m_sealThread.join(); // the last seal's, which has told its outcome already
    SealRequest request;
    request.mapPath = m_watchedMap;
    // Whose rules say what seals are the watch's: the seal closes what the line says is open.
    request.options = WatchReadOptions(watchSettingsOf(m_watchedMap));
    m_sealThread = std::thread([&platform = m_platform, alive = std::weak_ptr(m_alive), use,
                                request = std::move(request)] {
        auto outcome = std::make_shared<SealOutcome>();
        try {
            outcome->plan = PlanSeal(request);
            // Unlike a mark's, this write is not told to the watch: a seal is a change the
            // designer wants checked, and a compiler's trace of the map before it answers for
            // the map no more.
            if (use == SealUse::Write)
                WriteSeal(request.mapPath, *outcome->plan);
        } catch (const std::exception& failure) {
            outcome->failure = failure.what();
        }
        outcome->after = LookUpFile(request.mapPath);
        platform.runOnWindowThread([alive, use, map = request.mapPath, outcome] {
            if (const auto form = alive.lock())
                (*form)->sealFound(use, map, *outcome);
        });
    });
    m_sealing = true;
    m_statusFacts.reset();
    if (m_leakView) {
        const std::string name = displayName(m_watchedMap, m_platform.pathSeparator());
        m_leakView->setBusy(true);
        m_leakView->showStatus(use == SealUse::Write ? "Sealing " + name
                                                     : "Finding the seal of " + name);
        m_platform.repaintLeakView();
    }
}

void TForm1::sealFound(SealUse use, const std::string& map, const SealOutcome& outcome) {
    m_sealing = false;
    m_statusFacts = outcome.after;
    const std::string name = displayName(map, m_platform.pathSeparator());
    std::string failure = outcome.failure;
    if (failure.empty() && !outcome.plan)
        failure = "Cannot seal map " + map;
    std::string status;
    if (failure.empty() && use == SealUse::Write) {
        status = SealedLine(*outcome.plan, name);
    } else if (failure.empty()) {
        const std::string text = outcome.plan->sealText();
        if (text.empty() || m_platform.putOnClipboard(text))
            status = CopiedLine(*outcome.plan, name);
        else
            failure =
                "Cannot put the seal of " + map + " on the clipboard: another program holds it";
    }
    if (!failure.empty())
        status = SealFailureLine(failure, name, map);
    if (m_leakView) {
        m_leakView->setBusy(false);
        m_leakView->showStatus(status);
        m_platform.repaintLeakView();
    }
    if (!failure.empty())
        showFailure(std::runtime_error(failure));
}

// What the view said of a seal speaks of the map as the seal left it: once the map has
// changed since, by the editor's save, it goes. The seal's own save leaves it.
void TForm1::forgetSealStatusOnceMapChanged() {
    if (!m_leakView || m_sealing || m_leakView->status().empty())
        return;
    if (LookUpFile(m_watchedMap) != m_statusFacts)
        m_leakView->showStatus({});
}

// The open leak view follows the watch: the newest pictures, or what the line says.
void TForm1::showAnswerInLeakView() {
    if (!m_leakView || !m_lastAnswer)
        return;
    if (m_lastAnswer->pictures && !m_lastAnswer->pictures->empty())
        m_leakView->showPictures(m_lastAnswer->pictures, m_lastAnswer->heading);
    else
        m_leakView->showLine(WatchLineOf(*m_lastAnswer,
                                         displayName(m_watchedMap, m_platform.pathSeparator()),
                                         m_watchedMap)
                                 .text);
    m_platform.repaintLeakView();
}

// A marker is no save: the watch keeps a compiler's trace that answered for the map as saved.
void TForm1::tellWatchOfMark(const std::string& map, const std::optional<FileFacts>& before) {
    if (!m_watch || map != m_watchedMap || !before)
        return;
    if (const std::optional<FileFacts> after = LookUpFile(map))
        m_watch->markedMap(*before, *after);
}

void TForm1::WatchNewsArrived() {
    std::erase_if(m_stoppingWatches, [](const auto& watch) { return watch->stopped(); });
    if (!m_watch)
        return;
    const std::optional<WatchNews> news = m_watch->takeNews();
    if (!news)
        return;
    const WatchLine line =
        WatchLineOf(*news, displayName(m_watchedMap, m_platform.pathSeparator()), m_watchedMap);
    setCaption(Label4, line.text);
    setFontColor(Label4, line.color);
    if (news->kind == WatchNews::Kind::Checking)
        return;
    m_lastAnswer = *news;
    forgetSealStatusOnceMapChanged();
    showAnswerInLeakView();
    if (m_leakFileBesideMap) {
        LeakFileName = TraceBesideMap(m_watchedMap);
        setCaption(PointFileLabel, displayName(LeakFileName, m_platform.pathSeparator()));
    }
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
    const std::optional<ChosenFiles> files = filesToMark();
    if (!files) {
        return;
    }
    PointAndSize used;
    const std::optional<FileFacts> before = LookUpFile(files->map);
    MarkLeak(files->leak, files->map, texture.Text, EntityClass.Text, entityname.Text, xxzzyy.Text,
             &used);
    tellWatchOfMark(files->map, before);
    keepMarked(used);
    m_platform.showMessageBox("Leak has been marked", "Information", BoxIcon::NoIcon);
}

void TForm1::Label13Click(Control* /*Sender*/) {
    if (LeakFileName.empty() && !MapFileName.empty()) {
        markHolesOfMap(MapFileName);
        return;
    }
    const std::optional<ChosenFiles> files = filesToMark();
    if (!files) {
        return;
    }
    // The point files the watch of this map wrote, so that they are told from a compiler's
    // trace even before the watch has checked the map's last save.
    std::vector<WrittenPointFile> written;
    if (m_watch && files->map == m_watchedMap && m_lastAnswer)
        written = m_lastAnswer->written;
    MarkReport report;
    LeakFileAnswer answer;
    PlacesMarked ownPlaces;
    {
        // Reading and searching a large map takes a moment, and nothing else can run meanwhile.
        const WaitCursor wait(m_platform);
        answer = AnswerLeakFile(files->leak, files->map, std::nullopt, {}, m_compiler, written);
        if (answer.ownCheck) {
            // Voidpin's own point file says no more than the map's check: every place of it.
            ownPlaces = markPlaces(files->map, *answer.ownCheck);
        } else {
            if (!answer.place.markable)
                throw LeakMarkError(OutsideText(*answer.place.outside) + ": no marker added");
            LeakMarkRequest request;
            request.point = answer.place.point;
            request.mapPath = files->map;
            request.texture = texture.Text;
            request.entityClass = EntityClass.Text;
            request.entityName = entityname.Text;
            request.sizeText = xxzzyy.Text;
            const std::optional<FileFacts> before = LookUpFile(files->map);
            report = Mark(request);
            tellWatchOfMark(files->map, before);
        }
    }
    if (answer.ownCheck) {
        tellPlacesMarked(ownPlaces);
        return;
    }
    const LeakPlace& place = answer.place;
    keepMarked(report.used);
    m_platform.showMessageBox(place.outside ? "Leak has been marked: " + OutsideText(*place.outside)
                                            : "Leak has been marked at the hole (" +
                                                  pointText(report.used.point) + ")",
                              "Information", BoxIcon::NoIcon);
}

// The point and size a mark used, kept for the window's state.
void TForm1::keepMarked(const PointAndSize& used) {
    LeakX = used.point.x;
    LeakY = used.point.y;
    LeakZ = used.point.z;
    SizeX = used.size.x;
    SizeY = used.size.y;
    SizeZ = used.size.z;
}

// With a map and no trace, the map's own check says where it leaks: a marker goes on each
// hole, in one rewrite, and the user is told where each went.
void TForm1::markHolesOfMap(const std::string& map) {
    PlacesMarked marked;
    {
        const WaitCursor wait(m_platform);
        marked = markPlaces(map, CheckMap(map, std::nullopt, std::nullopt, {}, m_compiler).check);
    }
    tellPlacesMarked(marked);
}

TForm1::PlacesMarked TForm1::markPlaces(const std::string& map, const LeakCheck& check) {
    PlacesMarked marked;
    marked.noEntityInside = check.noEntityInside;
    marked.places = PlacesToMarkOf(check);
    if (marked.places.marked.empty())
        return marked;
    LeakMarkRequest request;
    request.point = marked.places.marked.front().point;
    for (std::size_t i = 1; i < marked.places.marked.size(); ++i)
        request.morePoints.push_back(marked.places.marked[i].point);
    request.mapPath = map;
    request.texture = texture.Text;
    request.entityClass = EntityClass.Text;
    request.entityName = entityname.Text;
    request.sizeText = xxzzyy.Text;
    const std::optional<FileFacts> before = LookUpFile(map);
    marked.report = Mark(request);
    tellWatchOfMark(map, before);
    return marked;
}

void TForm1::tellPlacesMarked(const PlacesMarked& marked) {
    const PlacesToMark& places = marked.places;
    if (places.marked.empty()) {
        m_platform.showMessageBox(marked.noEntityInside
                                      ? "No entity stands in the map's empty space, which its "
                                        "compiler counts as a leak: there is no hole to mark"
                                      : "The map is sealed: there is no hole to mark",
                                  "Information", BoxIcon::NoIcon);
        return;
    }
    keepMarked(marked.report.used);
    std::string farOff;
    for (const std::string& named : places.farOff)
        farOff += "\n" + named;
    const std::vector<LeakPlace>& spots = places.marked;
    if (spots.size() == 1) {
        m_platform.showMessageBox(
            (spots[0].outside
                 ? "Leak has been marked: " + OutsideText(*spots[0].outside)
                 : "Leak has been marked at the hole (" + pointText(spots[0].point) + ")") +
                farOff,
            "Information", BoxIcon::NoIcon);
        return;
    }
    std::string text =
        std::to_string(spots.size()) +
        (places.anyOutside() ? " leaks have been marked, at" : " holes have been marked, at");
    for (std::size_t i = 0; i < spots.size(); ++i)
        text += std::string(i == 0                  ? " ("
                            : i + 1 == spots.size() ? " and ("
                                                    : ", (") +
                pointText(spots[i].point) + ")";
    for (const LeakPlace& place : spots)
        if (place.outside)
            text += "\n" + OutsideText(*place.outside);
    m_platform.showMessageBox(text + farOff, "Information", BoxIcon::NoIcon);
}

// The files asked about are the files marked, even if others are dropped on the window while
// the question is open. Nothing when a path is missing (the user is told) or the user would
// rather not mark with a stale trace.
std::optional<ChosenFiles> TForm1::filesToMark() {
    ChosenFiles files{LeakFileName, MapFileName};
    if (!markAnywayIfTraceIsStale(files.leak, files.map)) {
        return std::nullopt;
    }
    if (files.leak.empty() || files.map.empty()) {
        m_platform.showMessageBox("Please select leakfile and mapfile", "Error", BoxIcon::NoIcon);
        return std::nullopt;
    }
    return files;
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
    m_leakFileBesideMap = false;
    setCaption(PointFileLabel, displayName(LeakFileName, m_platform.pathSeparator()));
    setCaption(MapFileLabel, displayName(MapFileName, m_platform.pathSeparator()));
    watchChosenMap();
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
    lightOnceFilesChosen(Label3);
}

void TForm1::Label3MouseMove(Control*, ShiftState, int, int) {
    lightOnceFilesChosen(Label3);
}

void TForm1::Shape14MouseMove(Control*, ShiftState, int, int) {
    lightOnceFilesChosen(Label13);
}

void TForm1::Label13MouseMove(Control*, ShiftState, int, int) {
    lightOnceFilesChosen(Label13);
}

void TForm1::editChanged(const Control& edit, std::string text) {
    controlOf(*edit.Layout).Text = std::move(text);
}

void TForm1::turnCaptionsWhite() {
    setFontColor(Label6, kWhite);
    setFontColor(Label7, kWhite);
    setFontColor(Label3, kWhite);
    setFontColor(Label13, kWhite);
}

// The two mark buttons light only once both files are chosen; otherwise they are left as
// they are.
void TForm1::lightOnceFilesChosen(Control& caption) {
    if (bothFilesChosen()) {
        setFontColor(caption, kAccentColor);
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
