#pragma once
// What the run checks of the archives through 7-Zip's own listing: that the
// extracted `mission` is the member the archive holds, that the updated copy
// opens with the same member names and holds the text the run saved, and
// that the archive is still the file the run copied.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RunState.h"
#include "platform/ChildProcess.h"

namespace zrml {

struct ListedMember {
    std::string path;
    bool folder = false;
    std::uint64_t size = 0;
    std::optional<std::uint32_t> crc; // when the format keeps one
};

// The members of 7-Zip's technical listing (`l -slt`): the blocks after the
// "----------" line, each beginning with its "Path = " line; the first line
// that begins no block ends them. Empty when the text holds no such line, or
// a block has two paths or a size that is no number.
std::optional<std::vector<ListedMember>> parseTechnicalListing(std::string_view text);

// The CRC-32 (as ZIP keeps it) and size of a file; empty when it cannot be read.
struct FileSum {
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};
// A large file is summed in parts side by side, one a core.
std::optional<FileSum> fileSum(const std::string& path);
std::uint32_t crc32(std::uint32_t crc, std::string_view bytes);
// The CRC-32 of A followed by B, from that of A, that of B and B's length.
std::uint32_t crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB);

// Why a listing could not be had: how 7-Zip ended, and the cause in plain
// words ("the listing could not be written: No space left on device").
struct ListingProblem {
    platform::ChildResult run;
    std::string cause;
};

// Lists the archive `name` in the current directory through 7-Zip. Empty
// when 7-Zip fails or its listing cannot be read; *problem then says why.
std::optional<std::vector<ListedMember>> listArchive(const RunState& state, const std::string& name,
                                                     ListingProblem* problem = nullptr);

// Whether the listing's root `mission` has the sum given (of the file
// `mission`): same size, and the same CRC where the listing gives one.
bool listedMissionMatches(const std::vector<ListedMember>& members, const std::optional<FileSum>& sum);

// The sorted member paths of a listing.
std::vector<std::string> memberNames(const std::vector<ListedMember>& members);

} // namespace zrml
