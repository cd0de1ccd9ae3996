/*
 * Tests the CRC-32 sums, the sum of a file on disk and the reader of 7-Zip's technical listing,
 * which together decide whether an extracted `mission` is the one the archive lists. Sums are held
 * against a slow bitwise CRC, and listings are built as text, so 7-Zip itself is not run here. The
 * last test joins the parts: a file's size and CRC go with the parsed members into
 * listedMissionMatches.
 */
#include <gtest/gtest.h>

#include <string>

#include "sevenzip/ArchiveCheck.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

// The CRC-32 one bit at a time, as ZIP defines it: what the table-driven one
// must give for every length and every split of its input.
std::uint32_t bitwiseCrc(std::string_view bytes)
{
    // Starting from all ones and inverting at the end makes the sum of no bytes 0, as the first
    // expectation below needs.
    std::uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // Without the cast a signed char such as 0x80 would be sign-extended and flip the upper 24
        // bits too.
        c ^= static_cast<unsigned char>(byte);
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
    // The values run 11, 48, 85, 122, 159 and on, wrapping at 256.
    for (int i = 0; i < 70; ++i)
        bytes += char(i * 37 + 11); // every byte value class, high bits included
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::string_view all(bytes.data(), n);
        const std::uint32_t expected = bitwiseCrc(all);
        ASSERT_EQ(crc32(0, all), expected) << n;
        // The cut starts at 0, so an empty first part is tried for each length; the second part is
        // empty where n is a multiple of 3.
        for (std::size_t cut = 0; cut <= n; cut += 3) {
            // The first argument carries the sum of the bytes before, so chained calls must equal
            // one call over the whole. crc32Combine gets two independent sums instead and needs
            // the length of the second part.
            ASSERT_EQ(crc32(crc32(0, all.substr(0, cut)), all.substr(cut)), expected) << n << " " << cut;
            // Parts summed apart and joined give the same.
            ASSERT_EQ(crc32Combine(crc32(0, all.substr(0, cut)), crc32(0, all.substr(cut)), n - cut),
                      expected)
                << n << " " << cut;
        }
    }
}

TEST(ArchiveCheck, LargeFileSummedInPartsIsSummedWhole)
{
    // Large enough for parts side by side, of a length no part size divides.
    std::string bytes(3 * (8u << 20) + 12345, '\0');
    // The fixed seed gives the same bytes on each run. The top byte of the state is used because
    // the low bits of such a generator repeat after short periods.
    std::uint32_t state = 7;
    for (char& c : bytes)
        c = char((state = state * 1103515245u + 12345u) >> 24);
    test::TempDir dir;
    test::writeBytes(dir.file("mission"), bytes);
    const auto sum = fileSum(dir.file("mission"));
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->size, bytes.size());
    EXPECT_EQ(sum->crc, crc32(0, bytes));
}

using Lines = std::vector<std::string>;

// The shape of 7-Zip's technical listing, shortened to the fields read.
const std::string kHead =
    "\n7-Zip (z) 26.02 (x64)\n\nListing archive: op.miz\n\n--\nPath = op.miz\nType = zip\n\n"
    "----------\n";

// An empty crc leaves the whole CRC line out, which differs from a line with an empty value. A
// folder has "+" in its Folder line.
std::string block(const std::string& path, const std::string& size, const std::string& crc,
                  const std::string& folder = "-")
{
    return "Path = " + path + "\nFolder = " + folder + "\nSize = " + size + "\nModified = 2023-01-30\n" +
           (crc.empty() ? "" : "CRC = " + crc + "\n") + "Method = Deflate\n\n";
}

TEST(ArchiveCheck, TechnicalListingIsReadBlockByBlock)
{
    // No names (nullopt) means the listing must be refused, while an empty list means it was read
    // and holds no members.
    const struct {
        const char* what;
        std::string text;
        std::optional<Lines> names;
    } cases[] = {
        {"members",
         kHead + block("mission", "9", "CBF43926") + block("l10n", "0", "", "+") +
             block("l10n/DEFAULT/dictionary", "17", "0000ABCD"),
         Lines{"l10n", "l10n/DEFAULT/dictionary", "mission"}},
        {"CR LF lines", "----------\r\nPath = mission\r\nSize = 1\r\n\r\n", Lines{"mission"}},
        // The editor's archives end in a warnings report after the members.
        {"warnings after the members", kHead + block("mission", "9", "CBF43926") + "\nWarnings: 1\n",
         Lines{"mission"}},
        {"an empty archive", kHead, Lines{}},
        {"no member section", "Path = op.miz\nType = zip\n", std::nullopt},
        {"two paths in one block", "----------\nPath = a\nPath = b\n\n", std::nullopt},
        {"a size that is no number", "----------\nPath = a\nSize = 12x\n\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto members = parseTechnicalListing(c.text);
        // Must stop the case on a difference, since c.names is dereferenced below whenever members
        // were read.
        ASSERT_EQ(members.has_value(), c.names.has_value());
        if (members) {
            EXPECT_EQ(memberNames(*members), *c.names);
        }
    }
    // The members keep the order of the listing, so [0] is the folder and [1] the mission. The
    // lower-case CRC must read as the same number.
    const auto members =
        parseTechnicalListing(kHead + block("l10n", "0", "", "+") + block("mission", "9", "cbf43926"));
    ASSERT_TRUE(members);
    EXPECT_TRUE((*members)[0].folder);
    EXPECT_EQ((*members)[1].size, 9u);
    EXPECT_EQ((*members)[1].crc, 0xCBF43926u);
}

TEST(ArchiveCheck, ListedMissionMustBeTheFile)
{
    test::TempDir dir;
    test::writeBytes(dir.file("mission"), "123456789");
    const auto sum = fileSum(dir.file("mission"));
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->crc, 0xCBF43926u); // the CRC-32 check value
    EXPECT_EQ(sum->size, 9u);
    EXPECT_FALSE(fileSum(dir.file("absent")));

    // Without a CRC the size alone decides. In the last case `Mission` comes first with size 1 and
    // CRC 0, so taking the first name that matches without letter case would give the wrong
    // answer.
    const struct {
        const char* what;
        std::string listing;
        bool matches;
    } cases[] = {
        {"same size and CRC", block("mission", "9", "CBF43926"), true},
        {"no CRC in the format", block("mission", "9", ""), true},
        {"another CRC", block("mission", "9", "CBF43927"), false},
        {"cut short", block("mission", "10", "CBF43926"), false},
        {"only in a folder", block("zz/mission", "9", "CBF43926"), false},
        {"a folder named mission", block("mission", "9", "CBF43926", "+"), false},
        {"other letter case, as Windows matches", block("Mission", "9", "CBF43926"), true},
        {"the exact name before another case", block("Mission", "1", "0") + block("mission", "9", "CBF43926"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto members = parseTechnicalListing(kHead + c.listing);
        ASSERT_TRUE(members);
        EXPECT_EQ(listedMissionMatches(*members, sum), c.matches);
    }
    // A file that could not be summed matches nothing, even a listing that fits the real one.
    EXPECT_FALSE(listedMissionMatches(*parseTechnicalListing(kHead + block("mission", "9", "CBF43926")),
                                      std::nullopt));
}

} // namespace
} // namespace zrml
