// When a watched map is checked: once it has been still a while after a save, and again when
// it changed while it was checked.
#include "core/watch/CheckSchedule.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

using namespace std::chrono_literals;
using Clock = CheckSchedule::Clock;

FileFacts saved(std::uint64_t size, std::int64_t modified) {
    FileFacts facts;
    facts.regularFile = true;
    facts.size = size;
    facts.modified = modified;
    return facts;
}

TEST(CheckSchedule, ChecksOnceTheMapIsStillAfterTheLastChange) {
    const Clock::time_point t0{};
    CheckSchedule schedule(200ms);
    EXPECT_FALSE(schedule.due());
    schedule.seen(t0, saved(10, 1)); // the map as the watch begins
    ASSERT_TRUE(schedule.due());
    EXPECT_EQ(*schedule.due(), t0 + 200ms);
    // A save in three writes: each moves the check on.
    schedule.seen(t0 + 50ms, saved(20, 2));
    schedule.seen(t0 + 120ms, saved(30, 3));
    EXPECT_EQ(*schedule.due(), t0 + 320ms);
    // Another file of the folder changed: the map is as it was, nothing moves.
    schedule.seen(t0 + 300ms, saved(30, 3));
    EXPECT_EQ(*schedule.due(), t0 + 320ms);
    schedule.begin();
    EXPECT_FALSE(schedule.due());
    EXPECT_TRUE(schedule.end(t0 + 400ms, saved(30, 3)));
    EXPECT_FALSE(schedule.due()); // nothing new to check
}

TEST(CheckSchedule, AnAnswerStandsOnlyForTheMapAsItWasChecked) {
    const Clock::time_point t0{};
    struct Case {
        const char* name;
        bool seenWhileRunning;              // a notice of the change came during the check
        std::optional<FileFacts> afterward; // the map once the check is over
    };
    const Case cases[] = {
        {"saved again during the check", true, saved(40, 4)},
        {"caught half-written, the rest written after the check began", false, saved(35, 4)},
        {"taken away during the check", false, std::nullopt},
    };
    for (const auto& c : cases) {
        CheckSchedule schedule(200ms);
        schedule.seen(t0, saved(30, 3));
        schedule.begin();
        if (c.seenWhileRunning)
            schedule.seen(t0 + 100ms, c.afterward);
        EXPECT_FALSE(schedule.end(t0 + 150ms, c.afterward)) << c.name;
        // The next check follows once the map is still again, and its answer stands.
        ASSERT_TRUE(schedule.due()) << c.name;
        EXPECT_EQ(*schedule.due(), t0 + (c.seenWhileRunning ? 300ms : 350ms)) << c.name;
        schedule.begin();
        EXPECT_TRUE(schedule.end(t0 + 600ms, c.afterward)) << c.name;
    }
}

TEST(CheckSchedule, AMapThatComesBackIsCheckedAgain) {
    const Clock::time_point t0{};
    CheckSchedule schedule(200ms);
    schedule.seen(t0, std::nullopt); // not there when the watch begins: checked, and said so
    schedule.begin();
    EXPECT_TRUE(schedule.end(t0 + 10ms, std::nullopt));
    EXPECT_FALSE(schedule.due());
    schedule.seen(t0 + 1s, saved(30, 3));
    ASSERT_TRUE(schedule.due());
    EXPECT_EQ(*schedule.due(), t0 + 1200ms);
}

} // namespace
} // namespace voidpin
