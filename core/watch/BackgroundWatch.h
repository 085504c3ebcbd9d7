#pragma once

#include "core/watch/MapWatch.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace voidpin {

// A map watched on a thread of its own, so that a window goes on answering while a check
// runs. The news waits in one place for the window to take it, each piece replacing the one
// before: the window shows only the newest.
class BackgroundWatch {
public:
    // Starts watching at once. `newsWaiting` is called on the watch's thread each time news
    // arrives; it should only ask the window's thread to take it. A folder that cannot be
    // watched is told as news too.
    BackgroundWatch(WatchSettings settings, std::function<void()> newsWaiting);
    // Stops the watch and waits for its thread: for the check under way, if one is.
    ~BackgroundWatch();
    BackgroundWatch(const BackgroundWatch&) = delete;
    BackgroundWatch& operator=(const BackgroundWatch&) = delete;

    // The newest news not taken yet, if any.
    std::optional<WatchNews> takeNews();

    // The map was changed by a marker, not saved (MapWatch::markedMap).
    void markedMap(const FileFacts& before, const FileFacts& after);

    // Asks the watch to stop once the check under way is over, without waiting for it; no
    // news is told after this returns.
    void stopSoon();
    // The watch's thread has ended: destroying it waits for nothing.
    bool stopped() const { return m_ended.load(); }

private:
    void tell(WatchNews news);

    std::function<void()> m_newsWaiting;
    std::mutex m_lock;
    std::optional<WatchNews> m_news;
    bool m_silent = false;
    std::atomic<bool> m_ended{false};
    std::unique_ptr<MapWatch> m_watch;
    std::thread m_thread;
};

} // namespace voidpin
