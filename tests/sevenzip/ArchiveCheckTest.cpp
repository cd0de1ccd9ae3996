#include <gtest/gtest.h>

#include <string>

#include "sevenzip/ArchiveCheck.h"

namespace zrml {
namespace {

// The CRC-32 one bit at a time, as ZIP defines it: what the table-driven one
// must give for every length and every split of its input.
std::uint32_t bitwiseCrc(std::string_view bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

TEST(ArchiveCheck, CrcIsZipsForEveryLengthAndSplit)
{
    EXPECT_EQ(crc32(0, ""), 0u);
    EXPECT_EQ(crc32(0, "123456789"), 0xCBF43926u);
    std::string bytes;
    for (int i = 0; i < 70; ++i)
        bytes += char(i * 37 + 11); // every byte value class, high bits included
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::string_view all(bytes.data(), n);
        const std::uint32_t expected = bitwiseCrc(all);
        ASSERT_EQ(crc32(0, all), expected) << n;
        for (std::size_t cut = 0; cut <= n; cut += 3)
            ASSERT_EQ(crc32(crc32(0, all.substr(0, cut)), all.substr(cut)), expected) << n << " " << cut;
    }
}

} // namespace
} // namespace zrml
