#include "core/text/LineBreaks.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

struct BreakCase {
    std::string in, out;
    bool endsWithBreak;
};

// Feeds the text whole and then split at every position: a CR LF pair that a piece boundary
// separates must still come out as one line break.
TEST(CrLfNormaliser, GivesCrLfThroughoutWhereverThePiecesAreCut) {
    const BreakCase cases[] = {
        {"a\r\nb", "a\r\nb", false},
        {"a\nb\n", "a\r\nb\r\n", true},
        {"a\rb\r", "a\r\nb\r\n", true},
        {"\r\r\n\n", "\r\n\r\n\r\n", true},
        {"\n\r", "\r\n\r\n", true},
        {"}\r\n", "}\r\n", true},
        {"}", "}", false},
        {"x\r\ny", "x\r\ny", false},
    };
    for (const auto& c : cases) {
        for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
            CrLfNormaliser normaliser;
            std::string out;
            ASSERT_TRUE(normaliser.feed(c.in.data(), cut, out));
            ASSERT_TRUE(normaliser.feed(c.in.data() + cut, c.in.size() - cut, out));
            EXPECT_EQ(out, c.out) << "cut at " << cut;
            EXPECT_EQ(normaliser.endsWithLineBreak(), c.endsWithBreak);
            EXPECT_FALSE(normaliser.empty());
        }
    }
}

TEST(CrLfNormaliser, StopsAtANulByte) {
    CrLfNormaliser normaliser;
    std::string out;
    const std::string text("ab\0cd", 5);
    EXPECT_FALSE(normaliser.feed(text.data(), text.size(), out));
    EXPECT_EQ(out, "ab");
}

TEST(CrLfNormaliser, EmptyUntilFedAByte) {
    CrLfNormaliser normaliser;
    std::string out;
    EXPECT_TRUE(normaliser.feed("", 0, out));
    EXPECT_TRUE(normaliser.empty());
    EXPECT_FALSE(normaliser.endsWithLineBreak());
}

} // namespace
} // namespace voidpin
