// voidpin-mark: the marking core for compile scripts.
#include "cli/CommandLine.h"
#include "cli/HugePageHeap.h"
#include "core/error/LeakMarkError.h"
#include "core/files/FileFacts.h"
#include "core/files/WholeFile.h"
#include "core/mark/CheckLines.h"
#include "core/mark/CheckMap.h"
#include "core/mark/LocateHole.h"
#include "core/mark/MarkLeak.h"
#include "core/mark/PointFile.h"
#include "core/mark/TraceBeside.h"
#include "core/mend/SealMap.h"
#include "core/picture/SvgPicture.h"
#include "core/watch/MapWatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#endif

namespace {

// The marker the command line describes; where it goes and into which map is the caller's.
voidpin::LeakMarkRequest markerOf(const voidpin::MarkRequest& request) {
    voidpin::LeakMarkRequest mark;
    mark.texture = request.texture;
    mark.entityClass = request.entityClass;
    mark.entityName = request.entityName;
    mark.sizeText = request.sizeText;
    mark.options.faceFormat = request.faceFormat;
    mark.options.replaceEarlierMarkers = request.replaceEarlierMarkers;
    return mark;
}

int printMarker(const voidpin::MarkRequest& request) {
#ifdef _WIN32
    // The marker's CR LF must reach the output as they are, not doubled.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    voidpin::LeakMarkRequest mark = markerOf(request);
    mark.leakPath = request.leakPath;
    std::string text;
    for (const auto& line : voidpin::BuildMarker(mark)) {
        text += line;
        text += "\r\n";
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw voidpin::LeakMarkError("Stream write error");
    return 0;
}

std::string successLine(std::size_t markersRemoved) {
    std::string line = "Leak has been marked";
    if (markersRemoved == 1)
        line += " (1 earlier marker removed)";
    else if (markersRemoved > 1)
        line += " (" + std::to_string(markersRemoved) + " earlier markers removed)";
    return line;
}

// The trace the command line names, else the one the compiler left beside the map; warned
// about when older than the map.
std::string leakPathFor(const voidpin::MarkRequest& request) {
    std::string leakPath = request.leakPath;
    if (leakPath.empty()) {
        leakPath = voidpin::TraceBesideMap(request.mapPath);
        if (leakPath.empty())
            throw voidpin::LeakMarkError("No leak file beside map " + request.mapPath);
    }
    // A mark makes the map newer too, so marking twice without compiling again is caught.
    if (voidpin::LeakFileIsOlderThanMap(leakPath, request.mapPath))
        std::fprintf(stderr, "voidpin-mark: warning: leak file is older than the map: %s\n",
                     leakPath.c_str());
    return leakPath;
}

// The map's own holes, when the hole is asked for and no trace says which: with --at holes,
// or with --at hole and --locate when no trace is given or lies beside the map. (Voidpin's own
// point file beside it is no trace either: answerOf tells it by its bytes.)
bool ownHoles(const voidpin::MarkRequest& request) {
    using Place = voidpin::MarkRequest::Place;
    if (request.at == Place::Holes)
        return true;
    const bool holeAsked =
        request.at == Place::Hole || request.action == voidpin::MarkRequest::Action::Locate;
    return holeAsked && request.leakPath.empty() &&
           voidpin::TraceBesideMap(request.mapPath).empty();
}

// The reader's options as the command line gives them.
voidpin::MapReadOptions readOptionsOf(const voidpin::MarkRequest& request) {
    voidpin::MapReadOptions options;
    options.game = request.game;
    options.compiler = request.compiler;
    options.shaderFolder = request.shaderFolder;
    options.keepOtherBrushes = !request.picturePath.empty();
    return options;
}

voidpin::LeakCheck checkOf(const voidpin::MarkRequest& request) {
    const voidpin::LeakCheck check =
        voidpin::CheckMap(request.mapPath, readOptionsOf(request)).check;
    voidpin::RefuseWhereNothingCloses(check);
    return check;
}

void print(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0)
        throw voidpin::LeakMarkError("Stream write error");
}

// A marker on every place of the map's own check, in one rewrite.
int markPlaces(const voidpin::MarkRequest& request, const voidpin::LeakCheck& check) {
    const voidpin::PlacesToMark places = voidpin::PlacesToMarkOf(check);
    if (places.marked.empty()) {
        std::puts("Map is sealed: no marker added");
        return 0;
    }
    std::vector<voidpin::LeakPoint> points;
    for (const auto& place : places.marked)
        points.push_back(place.point);
    voidpin::LeakMarkRequest mark = markerOf(request);
    mark.mapPath = request.mapPath;
    mark.point = points.front();
    mark.morePoints.assign(points.begin() + 1, points.end());
    const voidpin::MarkReport report = voidpin::Mark(mark);
    std::string text = points.size() == 1 ? successLine(report.markersRemoved)
                                          : std::to_string(points.size()) +
                                                (places.anyOutside() ? " leaks have been marked"
                                                                     : " holes have been marked");
    if (points.size() > 1 && report.markersRemoved > 0)
        text +=
            successLine(report.markersRemoved).substr(std::string("Leak has been marked").size());
    text += ", at:\n";
    for (const auto& place : places.marked) {
        text += voidpin::PointLine(place.point);
        if (place.outside)
            text += "  " + voidpin::OutsideText(*place.outside);
        text += "\n";
    }
    for (const std::string& named : places.farOff)
        text += named + "\n";
    print(text);
    return 0;
}

// What the leak file answers: Voidpin's own point file gives the map's own check, as with the
// map alone.
voidpin::LeakFileAnswer answerOf(const std::string& leakPath, const voidpin::MarkRequest& request) {
    voidpin::LeakFileAnswer answer = voidpin::AnswerLeakFile(
        leakPath, request.mapPath, request.game, request.shaderFolder, request.compiler);
    if (answer.ownCheck)
        voidpin::RefuseWhereNothingCloses(*answer.ownCheck);
    return answer;
}

int markMap(const voidpin::MarkRequest& request) {
    if (ownHoles(request))
        return markPlaces(request, checkOf(request));
    voidpin::LeakMarkRequest mark = markerOf(request);
    mark.leakPath = leakPathFor(request);
    mark.mapPath = request.mapPath;
    std::optional<voidpin::OutsideEntity> outside;
    if (request.at == voidpin::MarkRequest::Place::Hole) {
        const voidpin::LeakFileAnswer answer = answerOf(mark.leakPath, request);
        if (answer.ownCheck)
            return markPlaces(request, *answer.ownCheck);
        const voidpin::LeakPlace& place = answer.place;
        if (!place.markable)
            throw voidpin::LeakMarkError(voidpin::OutsideText(*place.outside) +
                                         ": no marker added");
        mark.point = place.point;
        outside = place.outside;
    }
    const voidpin::MarkReport report = voidpin::Mark(mark);
    std::string text = successLine(report.markersRemoved) + "\n";
    if (outside)
        text += voidpin::OutsideText(*outside) + "\n";
    print(text);
    return 0;
}

int locateHole(const voidpin::MarkRequest& request) {
    std::vector<voidpin::LeakPlace> places;
    if (ownHoles(request)) {
        places = voidpin::LeakPlaces(checkOf(request));
    } else {
        const voidpin::LeakFileAnswer answer = answerOf(leakPathFor(request), request);
        if (answer.ownCheck)
            places = voidpin::LeakPlaces(*answer.ownCheck);
        else
            places.push_back(answer.place);
    }
    std::string text;
    for (const auto& place : places)
        text += (place.outside ? voidpin::OutsideLine(*place.outside)
                               : voidpin::PointLine(place.point)) +
                "\n";
    print(text);
    return 0;
}

// The picture of the leak, written whole to the file --picture names.
void writePicture(const std::string& picturePath, const std::string& mapPath,
                  const voidpin::MapContents& map, const voidpin::LeakCheck& check,
                  const std::vector<voidpin::Brush>& added = {}) {
    const voidpin::PictureHeading heading{std::filesystem::path(mapPath).filename().string(),
                                          voidpin::VerdictLine(check)};
    voidpin::WriteFileWhole(
        picturePath,
        voidpin::SvgOfPictures(
            voidpin::LeakPicturesOf(map, check, heading, voidpin::PlaceLines(check), added),
            heading));
}

// What --check says beside its lines, on standard error.
void sayBeside(const voidpin::MapCheck& checked) {
    const voidpin::LeakCheck& check = checked.check;
    if (check.nothingCloses)
        std::fprintf(stderr, "voidpin-mark: %s\n", voidpin::NothingClosesText(check).c_str());
    if (check.noEntityInside)
        std::fprintf(stderr,
                     "voidpin-mark: no entity stands in empty space, which the %s compiler "
                     "counts as a leak\n",
                     std::string(voidpin::NameOf(checked.game)).c_str());
}

int checkMap(const voidpin::MarkRequest& request) {
    voidpin::MapContents map;
    const voidpin::MapCheck checked =
        voidpin::CheckMap(request.mapPath, readOptionsOf(request), &map);
    const voidpin::LeakCheck& check = checked.check;
    print(voidpin::CheckText(check));
    sayBeside(checked);
    if (!request.tracePath.empty() && !check.path.empty())
        voidpin::WriteTrace(request.tracePath, check.path);
    if (!request.picturePath.empty())
        writePicture(request.picturePath, request.mapPath, map, check);
    return check.leaks ? voidpin::kMapLeaksStatus : 0;
}

// The watch that Ctrl+C or a termination request ends.
std::atomic<voidpin::MapWatch*> g_watch{nullptr};

#ifdef _WIN32
BOOL WINAPI stopOnControl(DWORD) {
    if (voidpin::MapWatch* watch = g_watch.load())
        watch->stop();
    return TRUE;
}
#else
extern "C" void stopOnSignal(int) {
    if (voidpin::MapWatch* watch = g_watch.load())
        watch->stop();
}
#endif

// Ctrl+C or a termination request ends the watch between checks, with exit status 0.
void stopWatchingOnRequest() {
#ifdef _WIN32
    SetConsoleCtrlHandler(stopOnControl, TRUE);
#else
    struct sigaction stop {};
    stop.sa_handler = stopOnSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = 0;
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
#endif
}

// The map checked at once and again after every save, each answer printed as --check prints
// it; on a leak its path written beside the map as the compiler's point file (or to --trace),
// taken away again once the map is sealed.
int watchMap(const voidpin::MarkRequest& request) {
    voidpin::WatchSettings settings;
    settings.mapPath = request.mapPath;
    settings.game = request.game;
    settings.compiler = request.compiler;
    settings.shaderFolder = request.shaderFolder;
    settings.tracePath = request.tracePath;
    settings.picturePath = request.picturePath;
    voidpin::MapWatch watch(settings);
    g_watch.store(&watch);
    stopWatchingOnRequest();
    watch.run([&](const voidpin::WatchNews& news) {
        using Kind = voidpin::WatchNews::Kind;
        switch (news.kind) {
        case Kind::Checking:
            return;
        case Kind::Missing:
            std::fprintf(stderr, "voidpin-mark: %s is not there: watching for it\n",
                         request.mapPath.c_str());
            return;
        case Kind::Failed:
            std::fprintf(stderr, "voidpin-mark: %s\n", news.failure.c_str());
            return;
        case Kind::Checked:
            print(voidpin::CheckText(news.checked->check));
            sayBeside(*news.checked);
            if (!news.failure.empty())
                std::fprintf(stderr, "voidpin-mark: %s\n", news.failure.c_str());
            return;
        }
    });
    g_watch.store(nullptr);
    return 0;
}

// --seal: the brushes that close the map's holes, appended to it, or with --print written out.
int sealMap(const voidpin::MarkRequest& request) {
    voidpin::SealRequest seal;
    seal.mapPath = request.mapPath;
    seal.options = readOptionsOf(request);
    if (request.textureGiven)
        seal.texture = request.texture;
    const voidpin::SealPlan plan = voidpin::PlanSeal(seal);
    // With --print the seal's text alone goes to standard output: the rest is said beside it.
    std::FILE* said = request.printOnly ? stderr : stdout;
    if (!plan.leaks) {
        std::fprintf(said, "%s is sealed: nothing to add\n", request.mapPath.c_str());
        return 0;
    }
    for (const voidpin::OutsideEntity& entity : plan.outside)
        std::fprintf(said, "%s: move it in\n", voidpin::OutsideText(entity).c_str());
    if (!request.picturePath.empty()) {
        // Drawn from the map as it is, before the seal goes in.
        voidpin::MapReadOptions options = seal.options;
        options.keepOtherBrushes = true;
        std::vector<voidpin::Brush> added;
        for (const voidpin::HoleSealed& hole : plan.holes)
            for (const voidpin::SealShape& brush : hole.brushes)
                added.push_back(brush.brush());
        writePicture(request.picturePath, request.mapPath,
                     voidpin::ReadMap(request.mapPath, options), plan.before, added);
    }
    if (request.printOnly) {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        const std::string text = plan.sealText();
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0)
            throw voidpin::LeakMarkError("Stream write error");
    } else {
        voidpin::WriteSeal(request.mapPath, plan);
    }
    for (const std::string& line : voidpin::SealedLines(plan))
        std::fprintf(said, "%s\n", line.c_str());
    return plan.outside.empty() ? 0 : voidpin::kMapLeaksStatus;
}

} // namespace

int main(int argc, char** argv) {
    using Action = voidpin::MarkRequest::Action;
    voidpin::MarkRequest request;
    try {
        request = voidpin::ParseMarkArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const voidpin::UsageError& error) {
        std::fprintf(stderr, "voidpin-mark: %s\nTry 'voidpin-mark --help' for more information.\n",
                     error.reason.c_str());
        return 2;
    }

    // A check of the map's space works through some hundreds of MiB on the largest maps, about
    // six times the map's size; a mark at a given point streams the map and needs none of it.
    const bool checksSpace =
        request.action == Action::Check || request.action == Action::Watch ||
        request.action == Action::Locate || request.action == Action::Seal ||
        (request.action == Action::Mark && request.at != voidpin::MarkRequest::Place::First);
    if (checksSpace) {
        std::error_code unknown;
        const auto mapBytes = std::filesystem::file_size(request.mapPath, unknown);
        ReserveHugePageHeap(std::size_t{1} << 30,
                            unknown ? 0
                                    : static_cast<std::size_t>(std::min<std::uintmax_t>(
                                          mapBytes * 6, std::size_t{1} << 30)));
    }

    try {
        switch (request.action) {
        case Action::Help:
            std::fputs(voidpin::kMarkUsage, stdout);
            return 0;
        case Action::Version:
            std::puts("voidpin-mark (Voidpin) " VOIDPIN_VERSION_TEXT);
            return 0;
        case Action::Print:
            return printMarker(request);
        case Action::Mark:
            return markMap(request);
        case Action::Locate:
            return locateHole(request);
        case Action::Check:
            return checkMap(request);
        case Action::Watch:
            return watchMap(request);
        case Action::Seal:
            return sealMap(request);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "voidpin-mark: %s\n", error.what());
        return 1;
    }
    return 1;
}
