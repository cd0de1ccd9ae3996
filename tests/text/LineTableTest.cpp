/*
 * Checks that a table of offsets stays narrow while its values fit, widens when one does not, and
 * gives back the exact values either way. The limit is passed to the constructor, so a few small
 * numbers are enough to cross it; the last test uses the default limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "text/LineTable.h"

namespace zrml {
namespace {

// A table whose four-byte range ends at 100 stands for one of 4 GiB: the
// offsets past it must come back whole, never cut to 32 bits.
TEST(LineTable, OffsetsComeBackExactAcrossTheNarrowLimit)
{
    // The limit itself still fits: 100 stays narrow and 101 widens.
    constexpr std::uint64_t kLimit = 100;
    struct Case {
        const char* name;
        std::uint64_t reserveLargest; // 0: no reserve
        std::vector<std::uint64_t> offsets;
        bool wide;
    };
    const std::uint64_t big = (std::uint64_t(1) << 32) + 7; // would wrap to 7 in 32 bits
    const std::vector<Case> cases = {
        {"all below", 0, {0, 5, 99}, false},
        {"up to the limit itself", 0, {0, 50, kLimit}, false},
        {"one past the limit widens", 0, {0, 50, kLimit, kLimit + 1}, true},
        {"past 32 bits keeps the high bits", 0, {0, 3, big, big + 1}, true},
        {"reserve for a large text is wide from the start", big, {0, 1, 2}, true},
        {"reserve within the limit stays narrow", kLimit, {0, kLimit}, false},
        {"reserved narrow, then a larger offset", kLimit, {0, kLimit, big}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineTable t(kLimit);
        if (c.reserveLargest)
            t.reserve(c.offsets.size(), c.reserveLargest);
        for (auto o : c.offsets)
            t.push_back(o);
        EXPECT_EQ(t.wide(), c.wide);
        ASSERT_EQ(t.size(), c.offsets.size());
        // Read back after the last push, so offsets stored before the table widened, such as 0 and
        // 3 ahead of big, are checked in their widened state.
        for (std::size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(t[i], c.offsets[i]) << "offset " << i;
        EXPECT_EQ(t.back(), c.offsets.back());
    }
}

TEST(LineTable, ReleaseEmptiesAndNarrowsAgain)
{
    LineTable t(10);
    t.push_back(11);
    ASSERT_TRUE(t.wide());
    t.release();
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(t.wide());
    // The small offset shows that the table takes values again after release and does not return
    // to the wide form.
    t.push_back(4);
    EXPECT_FALSE(t.wide());
    EXPECT_EQ(t[0], 4u);
}

TEST(LineTable, DefaultNarrowRangeIsThirtyTwoBits)
{
    LineTable t;
    // The largest 32-bit value stays narrow; the next number up widens the table, and the first
    // must survive that.
    t.push_back(0xFFFF'FFFFu);
    EXPECT_FALSE(t.wide());
    t.push_back(std::uint64_t(1) << 32);
    EXPECT_TRUE(t.wide());
    EXPECT_EQ(t[0], 0xFFFF'FFFFu);
    EXPECT_EQ(t[1], std::uint64_t(1) << 32);
}

} // namespace
} // namespace zrml
