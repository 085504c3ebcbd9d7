#pragma once

#include "core/files/FileFacts.h"
#include "core/files/FolderChanges.h"
#include "core/map/text/Game.h"
#include "core/mark/CheckMap.h"
#include "core/mark/PointFile.h"
#include "core/picture/LeakPicture.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace voidpin {

// What to watch and how to check it.
struct WatchSettings {
    std::string mapPath;
    std::optional<Game> game;         // unset: the game the map tells
    std::optional<Compiler> compiler; // unset: the game's own
    std::string shaderFolder;
    // Where the leak's path goes: empty for the game's compiler's point files beside the map.
    std::string tracePath;
    // Where the picture of the leak goes after each check, an SVG file; empty for none.
    std::string picturePath;
    // Each checked answer brings the pictures of the leak, drawn on the watch's thread.
    bool drawPictures = false;
};

// How the watch reads the map for its check: whose rules, and never in the way of the
// editor's next save. Other work on the watched map by the same rules (a seal) reads it so.
MapReadOptions WatchReadOptions(const WatchSettings& settings);

// One thing the watch has to tell, as it happens.
struct WatchNews {
    enum class Kind {
        Checking, // a check of the saved map begins
        Missing,  // the map is not there (taken away, or not made yet)
        Failed,   // the map cannot be checked: `failure` says why
        Checked,  // `checked` is the map's check
    };
    Kind kind = Kind::Checking;
    std::optional<MapCheck> checked;
    // Failed: the reader's message. Checked: why the point file could not be written, if so.
    std::string failure;
    // Checked, when the settings ask for them: the pictures of the leak (none when sealed),
    // and what stands above them.
    std::shared_ptr<const std::vector<LeakPicture>> pictures;
    PictureHeading heading;
    // Checked or Failed: the point files the watch has written and not taken away, so that a
    // mark can tell them from a compiler's trace.
    std::vector<WrittenPointFile> written;

    static WatchNews of(Kind kind, std::string failure = {}) {
        WatchNews news;
        news.kind = kind;
        news.failure = std::move(failure);
        return news;
    }
};

// A map checked at once and again after every save, the leak's path written beside it as
// the compiler's point file while it leaks and taken away once it is sealed. Only answers
// about a map that is whole are told: a save caught half-written, or one made while the
// check ran, is checked again once it is still.
class MapWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Long enough for the steps of an editor's save to come together, short enough to feel
    // at once.
    static constexpr auto kStill = std::chrono::milliseconds(250);

    // Throws LeakMarkError "Cannot watch folder %s" when the map's folder cannot be watched.
    explicit MapWatch(WatchSettings settings);

    // Watches on the calling thread until stop(), telling `tell` each piece of news on it.
    // Idle, it waits on the system's notice of the folder and takes no processor time.
    void run(const std::function<void(const WatchNews&)>& tell);

    // Ends run() once the check under way, if any, is over. Safe from any thread, and on
    // POSIX from a signal handler.
    void stop();

    // The map was changed from `before` to `after` by a marker Voidpin added, not by a save:
    // a compiler's trace as new as the last save still answers for the map. Safe from any
    // thread.
    void markedMap(const FileFacts& before, const FileFacts& after);

private:
    void keepPointFiles(const MapCheck& checked, const FileFacts& map);
    void takeAwayPointFiles();
    void drawPicture(const MapCheck& checked, const MapContents& contents, WatchNews& news);
    std::int64_t savedAt(const FileFacts& map);

    WatchSettings m_settings;
    FolderChanges m_changes;
    std::atomic<bool> m_stopping{false};
    std::vector<WrittenPointFile> m_written;
    struct Mark {
        std::int64_t savedAt; // the map's last save before Voidpin's marks
        FileFacts after;      // the map as the last mark left it
    };
    std::mutex m_markLock;
    std::optional<Mark> m_marked;
};

} // namespace voidpin
