#pragma once

#include "core/files/FileFacts.h"

#include <chrono>
#include <optional>

namespace voidpin {

// When to check a map that is watched. An editor's save comes as several changes (a new
// file written and renamed over the map, or the map written in pieces), so a check waits
// until the map has been still for a while. A check's answer stands only when the map is
// as it was when the check began and nothing changed it meanwhile: a save caught half-written
// is checked again once it is done, and only the newest answer is shown.
class CheckSchedule {
public:
    using Clock = std::chrono::steady_clock;

    explicit CheckSchedule(Clock::duration still) : m_still(still) {}

    // The map is now as `facts` say (unset: not there). A change from what was seen last
    // makes a check due once the map has been still long enough; the same facts change
    // nothing (another file of the folder changed).
    void seen(Clock::time_point now, const std::optional<FileFacts>& facts);

    // When the next check is due; unset when none is, or while one runs.
    std::optional<Clock::time_point> due() const;

    // A check begins, of the map as it was seen last.
    void begin();
    bool running() const { return m_running; }

    // The check that began is over, the map now as `facts` say. True when its answer
    // stands; otherwise the next check is due once the map is still again.
    bool end(Clock::time_point now, const std::optional<FileFacts>& facts);

private:
    Clock::duration m_still;
    bool m_first = true; // nothing seen yet
    std::optional<FileFacts> m_seen;
    Clock::time_point m_changedAt{};
    bool m_pending = false; // a change since the last check began
    bool m_running = false;
    bool m_changedWhileRunning = false;
    std::optional<FileFacts> m_checked; // the map as the running check began with it
};

} // namespace voidpin
