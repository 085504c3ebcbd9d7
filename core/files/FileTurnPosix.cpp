#include "core/files/FileTurnPosix.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace voidpin {
namespace {

// Often enough that a waiting mark starts soon after its turn comes, seldom enough to cost
// nothing while it waits.
constexpr auto kTurnPoll = std::chrono::milliseconds(20);

} // namespace

bool takeTurn(int fd, Deadline deadline) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kTurnPoll);
    }
}

#ifdef __linux__
WriterGuard holdBackWriters(int fd, Deadline deadline) {
    // A waiting writer is announced by a signal; SIGURG is ignored unless asked for, and the
    // owner is then cleared so that none is sent at all.
    (void)::fcntl(fd, F_SETSIG, SIGURG);
    for (;;) {
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            (void)::fcntl(fd, F_SETOWN, 0);
            return WriterGuard::Held;
        }
        // EAGAIN: a program has the map open for writing: likely saving it right now, so wait
        // for it to finish. Anything else: this user does not own the map, or its file system
        // keeps no leases; the checks around the swap are then all there is.
        if (errno != EAGAIN)
            return WriterGuard::NotOffered;
        if (std::chrono::steady_clock::now() >= deadline)
            return WriterGuard::WriterStays;
        std::this_thread::sleep_for(kTurnPoll);
    }
}

bool writerWaiting(int fd, bool guarded) {
    return guarded && ::fcntl(fd, F_GETLEASE) != F_RDLCK;
}

void releaseWriters(int fd) {
    (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
}
#else
WriterGuard holdBackWriters(int, Deadline) {
    return WriterGuard::NotOffered;
}
bool writerWaiting(int, bool) {
    return false;
}
void releaseWriters(int) {}
#endif

} // namespace voidpin
