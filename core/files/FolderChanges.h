#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace voidpin {

// Waits for the entries of one folder to change (a file written, created, renamed or taken
// away), by the system's own notice (inotify, a change notification), so that waiting costs
// no processor time. Which file changed is not told: the caller looks at the one it watches.
class FolderChanges {
public:
    // Throws LeakMarkError "Cannot watch folder %s".
    explicit FolderChanges(const std::string& folder);
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Waits up to `timeout` for a change; true when there was one. A signal that arrives
    // meanwhile, or a wake, ends the wait early, with false.
    bool wait(std::chrono::milliseconds timeout);

    // Ends the wait under way, or the next one if none is, at once. Safe from any thread,
    // and on POSIX from a signal handler.
    void wake();

private:
    std::intptr_t m_handle;
    // What a wake sets and the wait looks at beside the folder: a pipe's two ends on POSIX,
    // an event (twice) on Windows.
    std::intptr_t m_wakeSet;
    std::intptr_t m_wakeSeen;
};

} // namespace voidpin
