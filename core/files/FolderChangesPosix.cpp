#include "core/files/FolderChanges.h"

#include "core/error/LeakMarkError.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace voidpin {

FolderChanges::FolderChanges(const std::string& folder) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Every way an editor saves: in place, a new file renamed over the map, taken away and
    // made again.
    constexpr std::uint32_t kChanges = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE |
                                       IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
    if (fd < 0 || ::inotify_add_watch(fd, folder.c_str(), kChanges) < 0) {
        if (fd >= 0)
            ::close(fd);
        throw LeakMarkError("Cannot watch folder " + folder);
    }
    m_handle = fd;
}

FolderChanges::~FolderChanges() {
    ::close(static_cast<int>(m_handle));
}

bool FolderChanges::wait(std::chrono::milliseconds timeout) {
    const int fd = static_cast<int>(m_handle);
    pollfd ready{fd, POLLIN, 0};
    const auto tenDays = std::chrono::milliseconds(864'000'000);
    const int waited = ::poll(&ready, 1, static_cast<int>(std::min(timeout, tenDays).count()));
    if (waited <= 0)
        return false; // the time is up, or a signal came
    // The notices themselves are not needed: read them all, so that the next wait waits.
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    return any;
}

} // namespace voidpin
