#pragma once
// Small ZIP archives of every shape the engines meet, laid out byte by byte:
// stored and deflated members, data descriptors, ZIP64 fields, comments, a
// directory in another order than the data, bytes before the first member.
#include <cstdint>
#include <string>
#include <vector>

namespace zrml::test {

struct FixtureMember {
    std::string name, bytes;
    std::uint16_t method = 8; // 0 stored, 8 deflated; any other: bytes kept as they are
    bool descriptor = false;  // CRC and sizes after the data, zeros in the local header
    bool descriptorSignature = true;
    bool zip64 = false; // ZIP64 extra fields with the sizes (and the offset)
    std::uint16_t flags = 0;
    std::string comment;
    std::uint32_t unixMode = 0; // made on Unix with this mode, when not 0
};

struct FixtureArchive {
    std::vector<FixtureMember> members;
    std::string comment;
    bool zip64End = false;                   // ZIP64 end records before the end record
    std::string prefix;                      // bytes before the first member (offsets count them)
    std::vector<std::size_t> directoryOrder; // member indices; empty: file order
};

FixtureMember member(std::string name, std::string bytes, std::uint16_t method = 8);
FixtureArchive archiveOf(std::vector<FixtureMember> members);
std::string zipBytes(const FixtureArchive& archive);

// Archives that other readers take but whose end records or members do not
// agree with what is there, each with a `mission` of that text among others.
namespace hostile {
// 65,537 stored members written without ZIP64: the end record's count wraps to 1.
std::string wrappedCount(const std::string& mission);
// ZIP64 end records naming a directory of `mission` alone, placed after the
// true one that the end record names.
std::string zip64Disagrees(const std::string& mission);
// A directory of `mission` alone and its own end record as the comment.
std::string endRecordInComment(const std::string& mission);
// A stored member before `mission` whose data (CRC and sizes made to fit)
// runs to the end of the mission's record.
std::string overlappingMember(const std::string& mission);
} // namespace hostile

} // namespace zrml::test
