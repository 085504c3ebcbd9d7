#pragma once

#include <cstddef>

// The leak check of a large map builds a few hundred MiB of small pieces of space; touched
// page by page, the system's faults on fresh memory take a fifth of its time. Where the C
// library lets it (glibc), the heap is grown once by `bytes` up front, kept when freed, and
// backed by the kernel's huge pages where it has them; elsewhere nothing changes. Memory is
// only taken as it is touched, and if the heap cannot grow, allocation goes on as before.
void ReserveHugePageHeap(std::size_t bytes);
