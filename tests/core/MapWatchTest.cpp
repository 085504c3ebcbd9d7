// The watch's point files beside a map that an editor saves and Voidpin marks: a compiler's
// trace of the map as saved stays, a stale one gives way, and Voidpin's own file is left as
// written while the leak stays the same.
#include "core/files/FileFacts.h"
#include "core/watch/BackgroundWatch.h"
#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace voidpin {
namespace {

using testing::boxBrush;
using testing::entity;
using testing::lightRoom;
using testing::readBytes;
using testing::ScratchFolder;
namespace fs = std::filesystem;

const std::string kMarker = entity("\"classname\" \"LEAK_MARK\"\r\n", boxBrush(0, 0, 0, 8, 8, 8));

WatchSettings settingsOf(const std::string& map) {
    WatchSettings settings;
    settings.mapPath = map;
    return settings;
}

// A watched map and the answers its watch gives, one check at a time.
class WatchedMap {
public:
    explicit WatchedMap(const std::string& map)
        : m_watch(settingsOf(map), [this] {
              const std::lock_guard<std::mutex> hold(m_lock);
              ++m_told;
              m_came.notify_all();
          }) {}

    // The next answer about a whole map (not "checking"), as the window would take it.
    WatchNews nextAnswer() {
        for (;;) {
            std::unique_lock<std::mutex> hold(m_lock);
            if (!m_came.wait_for(hold, std::chrono::minutes(1), [&] { return m_told > m_taken; }))
                return WatchNews::of(WatchNews::Kind::Failed, "no answer in a minute");
            m_taken = m_told;
            hold.unlock();
            std::optional<WatchNews> news = m_watch.takeNews();
            if (news && news->kind != WatchNews::Kind::Checking)
                return *news;
        }
    }
    BackgroundWatch& watch() { return m_watch; }

private:
    std::mutex m_lock;
    std::condition_variable m_came;
    int m_told = 0;
    int m_taken = 0;
    BackgroundWatch m_watch;
};

bool leaks(const WatchNews& news) {
    return news.kind == WatchNews::Kind::Checked && news.checked->check.leaks;
}

void saveByRename(const ScratchFolder& folder, const std::string& map, const std::string& text) {
    fs::rename(folder.write("e1m1.map.new", text), map);
}

TEST(MapWatch, KeepsACompilersTraceOfTheMapAsSavedUntilTheNextSave) {
    const ScratchFolder folder;
    const std::string map = folder.write("e1m1.map", lightRoom(false));
    const std::string trace = folder.write("e1m1.pts", "1 2 3\n");
    // As a compile leaves them: the map saved, then its trace written.
    fs::last_write_time(map, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    fs::last_write_time(trace, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    WatchedMap watched(map);
    ASSERT_TRUE(leaks(watched.nextAnswer()));
    EXPECT_EQ(readBytes(trace), "1 2 3\n");

    // A marker Voidpin added is no save: the compiler's trace still answers for the map.
    const std::optional<FileFacts> before = LookUpFile(map);
    folder.write("e1m1.map", lightRoom(false, kMarker));
    watched.watch().markedMap(*before, *LookUpFile(map));
    ASSERT_TRUE(leaks(watched.nextAnswer()));
    EXPECT_EQ(readBytes(trace), "1 2 3\n");

    // A save makes it stale: the check's own path takes its place, from the light out.
    saveByRename(folder, map, lightRoom(false, kMarker + "\r\n"));
    ASSERT_TRUE(leaks(watched.nextAnswer()));
    EXPECT_EQ(readBytes(trace).substr(0, 11), "128 128 64\n");
}

TEST(MapWatch, LeavesItsOwnPointFileAsWrittenWhileTheLeakStaysTheSame) {
    const ScratchFolder folder;
    const std::string map = folder.write("e1m1.map", lightRoom(false));
    WatchedMap watched(map);
    ASSERT_TRUE(leaks(watched.nextAnswer()));
    const std::string pointFile = folder.file("e1m1.pts");
    ASSERT_TRUE(fs::exists(pointFile));
    fs::last_write_time(pointFile, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto hourAgo = fs::last_write_time(pointFile); // as the file system keeps it
    // Still older than the map, it warns a second mark that this leak may be marked already.
    saveByRename(folder, map, lightRoom(false, kMarker));
    ASSERT_TRUE(leaks(watched.nextAnswer()));
    EXPECT_EQ(fs::last_write_time(pointFile), hourAgo);
    // Sealed: taken away.
    saveByRename(folder, map, lightRoom(true));
    const WatchNews sealed = watched.nextAnswer();
    ASSERT_EQ(sealed.kind, WatchNews::Kind::Checked);
    EXPECT_FALSE(sealed.checked->check.leaks);
    EXPECT_FALSE(fs::exists(pointFile));
}

TEST(MapWatch, ToldOfAFolderThatCannotBeWatched) {
    const ScratchFolder folder;
    WatchedMap watched(folder.file("no-such-folder") + testing::kPathSeparator + "e1m1.map");
    const WatchNews news = watched.nextAnswer();
    EXPECT_EQ(news.kind, WatchNews::Kind::Failed);
    EXPECT_NE(news.failure.find("Cannot watch folder"), std::string::npos) << news.failure;
}

} // namespace
} // namespace voidpin
