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
    // meanwhile ends the wait early, with false.
    bool wait(std::chrono::milliseconds timeout);

private:
    std::intptr_t m_handle;
};

} // namespace voidpin
