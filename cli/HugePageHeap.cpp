#include "cli/HugePageHeap.h"

#if defined(__GLIBC__) && defined(__linux__)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23; // Linux 5.14's value, for older headers
#endif
} // namespace

void ReserveHugePageHeap(std::size_t bytes, std::size_t prefaultBytes) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    constexpr int kDefaultTopPad = 128 * 1024;
    constexpr int kLargestFromHeap = 32 << 20; // the most glibc takes from the heap
    // Freed memory at the top of the heap stays: handing it back would give up the huge pages.
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // Large blocks come from the heap too (larger ones from its reserve while it lasts),
    // not from mappings of their own.
    mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
    // Threads share the one heap, and so its reserve, rather than each mapping its own.
    mallopt(M_ARENA_MAX, 1);
    // The next growth of the heap takes the whole reserve in one step.
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    auto* const before = static_cast<char*>(sbrk(0));
    void* const first = std::malloc(1 << 20);
    // Passed through a volatile so that the allocation is not optimised away.
    void* volatile freed = first;
    std::free(freed);
    auto* const after = static_cast<char*>(sbrk(0));
    mallopt(M_TOP_PAD, kDefaultTopPad);
    const std::uintptr_t start =
        (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(after);
    if (first == nullptr || end <= start + kHugePage)
        return;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    const std::size_t prefault = std::min<std::size_t>(prefaultBytes, end - start);
    if (prefault < kHugePage)
        return;
    // Faulting pages in writable without writing to them leaves whatever the heap has put
    // there alone; a kernel without it (before 5.14) refuses, and nothing is lost.
    try {
        std::thread([start, prefault] {
            madvise(reinterpret_cast<void*>(start), prefault, kPopulateWrite);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the pages are faulted in as they are touched.
    }
}
#else
void ReserveHugePageHeap(std::size_t, std::size_t) {}
#endif
