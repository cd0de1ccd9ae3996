#pragma once
// Where an executable keeps its version block: in a PE file, the resource of
// type RT_VERSION (16) and name 1 in the resource section; in our own ELF
// programs, the section ".zrml_version" that the build embeds. The file is
// outside input: every offset is checked against its size.
#include <cstdint>
#include <string>

namespace zrml::verinfo {

// Windows error codes for the failures, so that messages read as the system's.
enum SystemError : int {
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorInvalidData = 13,
    kErrorResourceDataNotFound = 1812,
    kErrorResourceTypeNotFound = 1813,
    kErrorResourceNameNotFound = 1814,
    kErrorResourceLangNotFound = 1815,
};

inline constexpr const char* kElfSectionName = ".zrml_version";

// A version block's root node counts its length in 16 bits; anything larger
// is a damaged file, never a reason to allocate.
inline constexpr std::uint32_t kMaxBlockSize = 0x10000;

struct BlockLocation {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    int error = 0; // 0, or a SystemError
};

// Finds the version block in the open file fd (read with pread, the file
// position is not used). A block that is found lies wholly inside the file and
// holds at most kMaxBlockSize bytes.
BlockLocation locateVersionBlock(int fd);

// The system's message for an error code; an errno value not listed above is
// passed as -errno.
std::string systemErrorMessage(int code);
// An errno value of a failed open or read, as the system's error code.
int errorFromErrno(int err);

} // namespace zrml::verinfo
