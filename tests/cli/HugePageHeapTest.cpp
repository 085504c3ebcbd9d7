// The command line's heap reserve: faulting its pages in beside the program's own work must
// leave every byte the program has written as it was.
#include "cli/HugePageHeap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(HugePageHeap, LeavesWhatTheProgramWroteAloneWhileItFaultsPagesIn) {
    constexpr std::size_t kReserve = std::size_t{64} << 20;
    ReserveHugePageHeap(kReserve, kReserve);

    // Blocks of the sizes the check uses, from a polygon's corners to a list of portals,
    // written at once, while the pages under them are faulted in.
    std::vector<std::vector<std::uint64_t>> blocks;
    std::uint64_t seed = 1;
    for (const std::size_t words :
         {std::size_t{3}, std::size_t{500}, std::size_t{1} << 16, std::size_t{1} << 20}) {
        for (int copy = 0; copy < 4; ++copy) {
            blocks.emplace_back(words);
            for (auto& word : blocks.back())
                word = seed++ * 0x9E3779B97F4A7C15ull;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    seed = 1;
    std::size_t changed = 0;
    for (const auto& block : blocks)
        for (const auto word : block)
            changed += word != seed++ * 0x9E3779B97F4A7C15ull;
    EXPECT_EQ(changed, 0u);
}

} // namespace
