#pragma once

// Taking turns on a file that is being marked: with other marks, through a lock, and on Linux
// with other programs that would write it meanwhile, through a read lease.

#include <chrono>

namespace voidpin {

using Deadline = std::chrono::steady_clock::time_point;

// A mark of a large map takes seconds; several queued behind one another take their sum.
// Beyond this the user learns that the map is busy rather than watch a window that hangs.
constexpr auto kTurnWait = std::chrono::seconds(10);

// Takes the file's lock for this mark, waiting for other marks until the deadline; false when
// the wait ran out. flock and not fcntl: a POSIX record lock belongs to the whole process and
// is dropped as soon as any descriptor of the file is closed, which opening the map again for
// writing would do. A file system that keeps no locks at all is marked without one: the check
// before the swap still stops two marks from losing each other's marker, they just cannot take
// turns there. The lock goes with the descriptor.
bool takeTurn(int fd, Deadline deadline);

// While a mark reads the map and swaps in its new text, a program that opens the map for
// writing or truncates it is held back by the system (a read lease) until the mark lets go,
// and the mark can see that it is waiting: the map is then left to that program. Without
// this, a mark that read the map while an editor was emptying it to save it would put what it
// read in place of the editor's text, and the editor's save would go to a file no name shows.
enum class WriterGuard {
    Held,        // writers are held back until the descriptor is closed or released
    NotOffered,  // this user does not own the file, or its file system keeps no leases
    WriterStays, // a program had the file open for writing until the deadline
};
WriterGuard holdBackWriters(int fd, Deadline deadline);

// True when a program waits to write the file that holdBackWriters() guards for `fd`.
bool writerWaiting(int fd, bool guarded);

// Lets held-back writers go, as this mark is about to write the file itself.
void releaseWriters(int fd);

} // namespace voidpin
