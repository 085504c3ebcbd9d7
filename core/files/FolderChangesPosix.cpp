#include "core/files/FolderChanges.h"

#include "core/error/LeakMarkError.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace voidpin {

namespace {

// Reads whatever is waiting on a non-blocking descriptor; true when there was anything.
bool drain(int fd) {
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
        return any;
    }
}

} // namespace

FolderChanges::FolderChanges(const std::string& folder) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Every way an editor saves: in place, a new file renamed over the map, taken away and
    // made again.
    constexpr std::uint32_t kChanges = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE |
                                       IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
    int wakePipe[2] = {-1, -1};
    if (fd < 0 || ::inotify_add_watch(fd, folder.c_str(), kChanges) < 0 ||
        ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw LeakMarkError("Cannot watch folder " + folder);
    }
    m_handle = fd;
    m_wakeSeen = wakePipe[0];
    m_wakeSet = wakePipe[1];
}

FolderChanges::~FolderChanges() {
    ::close(static_cast<int>(m_handle));
    ::close(static_cast<int>(m_wakeSeen));
    ::close(static_cast<int>(m_wakeSet));
}

bool FolderChanges::wait(std::chrono::milliseconds timeout) {
    pollfd ready[2] = {{static_cast<int>(m_handle), POLLIN, 0},
                       {static_cast<int>(m_wakeSeen), POLLIN, 0}};
    const auto tenDays = std::chrono::milliseconds(864'000'000);
    const int waited = ::poll(ready, 2, static_cast<int>(std::min(timeout, tenDays).count()));
    if (waited <= 0)
        return false; // the time is up, or a signal came
    if (ready[1].revents != 0) {
        drain(static_cast<int>(m_wakeSeen));
        return false;
    }
    // The notices themselves are not needed: read them all, so that the next wait waits.
    return drain(static_cast<int>(m_handle));
}

void FolderChanges::wake() {
    // A full pipe already holds a wake; write is safe in a signal handler.
    const char one = 1;
    [[maybe_unused]] const ssize_t written = ::write(static_cast<int>(m_wakeSet), &one, 1);
}

} // namespace voidpin
