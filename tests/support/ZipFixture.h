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

} // namespace zrml::test
