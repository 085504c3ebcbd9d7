#include "core/watch/MapWatch.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileFacts.h"
#include "core/files/WholeFile.h"
#include "core/mark/CheckLines.h"
#include "core/picture/SvgPicture.h"
#include "core/watch/CheckSchedule.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace voidpin {

namespace {

std::string folderOf(const std::string& mapPath) {
    const std::string folder = std::filesystem::path(mapPath).parent_path().string();
    return folder.empty() ? "." : folder;
}

} // namespace

MapReadOptions WatchReadOptions(const WatchSettings& settings) {
    MapReadOptions options;
    options.game = settings.game;
    options.compiler = settings.compiler;
    options.shaderFolder = settings.shaderFolder;
    options.othersMayWrite = true;
    return options;
}

MapWatch::MapWatch(WatchSettings settings)
    : m_settings(std::move(settings)), m_changes(folderOf(m_settings.mapPath)) {}

void MapWatch::stop() {
    m_stopping.store(true);
    m_changes.wake();
}

void MapWatch::run(const std::function<void(const WatchNews&)>& tell) {
    const std::string& map = m_settings.mapPath;
    CheckSchedule schedule(kStill);
    bool toldMissing = false;
    schedule.seen(Clock::now(), LookUpFile(map));
    while (!m_stopping.load()) {
        const auto due = schedule.due();
        if (!due || *due > Clock::now()) {
            // Without a check due, wait for the next change however long it takes: a stop
            // wakes the wait.
            const auto wait =
                due ? std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()) +
                          std::chrono::milliseconds(1)
                    : std::chrono::milliseconds::max();
            if (m_changes.wait(std::max(wait, std::chrono::milliseconds(0))))
                schedule.seen(Clock::now(), LookUpFile(map));
            continue;
        }
        schedule.begin();
        const auto before = LookUpFile(map);
        if (!before || !before->regularFile) {
            if (schedule.end(Clock::now(), LookUpFile(map)) && !toldMissing) {
                toldMissing = true;
                takeAwayPointFiles();
                tell(WatchNews::of(WatchNews::Kind::Missing));
            }
            continue;
        }
        toldMissing = false;
        tell(WatchNews::of(WatchNews::Kind::Checking));
        WatchNews news;
        MapContents contents;
        try {
            MapReadOptions options = WatchReadOptions(m_settings);
            options.keepOtherBrushes = m_settings.drawPictures || !m_settings.picturePath.empty();
            news.checked = CheckMap(map, options, &contents);
            news.kind = WatchNews::Kind::Checked;
        } catch (const LeakMarkError& error) {
            news.kind = WatchNews::Kind::Failed;
            news.failure = error.what();
        }
        // A save during the check, or caught half-written: the next check answers.
        if (!schedule.end(Clock::now(), LookUpFile(map)))
            continue;
        if (news.checked) {
            try {
                keepPointFiles(*news.checked, *before);
                drawPicture(*news.checked, contents, news);
            } catch (const LeakMarkError& error) {
                news.failure = error.what();
            }
        }
        news.written = m_written;
        tell(news);
    }
}

void MapWatch::markedMap(const FileFacts& before, const FileFacts& after) {
    const std::lock_guard<std::mutex> hold(m_markLock);
    if (!(m_marked && m_marked->after == before))
        m_marked = Mark{before.modified, after};
    else
        m_marked->after = after;
}

void MapWatch::drawPicture(const MapCheck& checked, const MapContents& contents, WatchNews& news) {
    if (!m_settings.drawPictures && m_settings.picturePath.empty())
        return;
    const PictureHeading heading{std::filesystem::path(m_settings.mapPath).filename().string(),
                                 VerdictLine(checked.check)};
    auto pictures = std::make_shared<const std::vector<LeakPicture>>(
        LeakPicturesOf(contents, checked.check, heading, PlaceLines(checked.check)));
    if (m_settings.drawPictures) {
        news.pictures = pictures;
        news.heading = heading;
    }
    if (!m_settings.picturePath.empty())
        WriteFileWhole(m_settings.picturePath, SvgOfPictures(*pictures, heading));
}

void MapWatch::takeAwayPointFiles() {
    TakeAwayPointFiles(m_written);
    m_written.clear();
}

// When the map was last saved: a mark the watch was told of is no save.
std::int64_t MapWatch::savedAt(const FileFacts& map) {
    const std::lock_guard<std::mutex> hold(m_markLock);
    return m_marked && m_marked->after == map ? m_marked->savedAt : map.modified;
}

void MapWatch::keepPointFiles(const MapCheck& checked, const FileFacts& map) {
    const std::vector<Vec3>& path = checked.check.path;
    if (!checked.check.leaks || path.empty()) {
        takeAwayPointFiles();
        return;
    }
    const bool besideMap = m_settings.tracePath.empty();
    const std::vector<WrittenPointFile> files =
        besideMap ? PointFilesOf(m_settings.mapPath, checked.game, checked.compiler, path)
                  : std::vector<WrittenPointFile>{TraceOf(m_settings.tracePath, path)};
    // The same leak as before: the files stay as they were written, as old as the save they
    // first answered, so that a trace older than the map still warns that it may have been
    // marked already.
    if (files == m_written && std::all_of(files.begin(), files.end(), StillHolds))
        return;
    // A compiler's trace at least as new as the map's last save is the compiler's own answer
    // on the map as it is: it stays.
    if (besideMap) {
        const std::int64_t saved = savedAt(map);
        for (const WrittenPointFile& file : files) {
            const bool ours = std::any_of(m_written.begin(), m_written.end(), [&](const auto& own) {
                return own.path == file.path && StillHolds(own);
            });
            const auto facts = LookUpFile(file.path);
            if (!ours && facts && facts->regularFile && facts->modified >= saved)
                return;
        }
    }
    takeAwayPointFiles();
    for (const WrittenPointFile& file : files) {
        WritePointFile(file);
        m_written.push_back(file);
    }
}

} // namespace voidpin
