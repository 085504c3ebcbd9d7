#include "core/watch/BackgroundWatch.h"

#include "core/error/LeakMarkError.h"

#include <utility>

namespace voidpin {

BackgroundWatch::BackgroundWatch(WatchSettings settings, std::function<void()> newsWaiting)
    : m_newsWaiting(std::move(newsWaiting)) {
    try {
        m_watch = std::make_unique<MapWatch>(std::move(settings));
    } catch (const LeakMarkError& error) {
        m_ended.store(true);
        tell(WatchNews::of(WatchNews::Kind::Failed, error.what()));
        return;
    }
    m_thread = std::thread([this] {
        m_watch->run([this](const WatchNews& news) { tell(news); });
        m_ended.store(true);
    });
}

BackgroundWatch::~BackgroundWatch() {
    stopSoon();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundWatch::markedMap(const FileFacts& before, const FileFacts& after) {
    if (m_watch)
        m_watch->markedMap(before, after);
}

void BackgroundWatch::stopSoon() {
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_silent = true;
        m_news.reset();
    }
    if (m_watch)
        m_watch->stop();
}

std::optional<WatchNews> BackgroundWatch::takeNews() {
    const std::lock_guard<std::mutex> hold(m_lock);
    return std::exchange(m_news, std::nullopt);
}

void BackgroundWatch::tell(WatchNews news) {
    // Under the lock, so that once stopSoon has returned nothing more is asked of the window.
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_silent)
        return;
    m_news = std::move(news);
    m_newsWaiting();
}

} // namespace voidpin
