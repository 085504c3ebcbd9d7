#include "core/watch/CheckSchedule.h"

namespace voidpin {

void CheckSchedule::seen(Clock::time_point now, const std::optional<FileFacts>& facts) {
    if (!m_first && facts == m_seen)
        return;
    m_first = false;
    m_seen = facts;
    m_changedAt = now;
    m_pending = true;
    if (m_running)
        m_changedWhileRunning = true;
}

std::optional<CheckSchedule::Clock::time_point> CheckSchedule::due() const {
    if (m_running || !m_pending)
        return std::nullopt;
    return m_changedAt + m_still;
}

void CheckSchedule::begin() {
    m_running = true;
    m_pending = false;
    m_changedWhileRunning = false;
    m_checked = m_seen;
}

bool CheckSchedule::end(Clock::time_point now, const std::optional<FileFacts>& facts) {
    m_running = false;
    seen(now, facts);
    const bool stands = !m_changedWhileRunning && facts == m_checked;
    m_changedWhileRunning = false;
    if (!stands)
        m_pending = true;
    return stands;
}

} // namespace voidpin
