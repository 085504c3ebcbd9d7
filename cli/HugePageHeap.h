#pragma once

#include <cstddef>

// The leak check of a large map builds a few hundred MiB of small pieces of space; touched
// page by page, the system's faults on fresh memory take a third of its time. Where the C
// library lets it (glibc on Linux), the heap is grown once by `bytes` up front, kept when
// freed, and backed by the kernel's huge pages where it has them; elsewhere nothing changes.
// Memory is only taken as it is touched, and if the heap cannot grow, allocation goes on as
// before. The first `prefaultBytes` of it are faulted in on a thread of their own, beside the
// reading of the map, so that the check finds them ready; their contents are never touched.
void ReserveHugePageHeap(std::size_t bytes, std::size_t prefaultBytes);
