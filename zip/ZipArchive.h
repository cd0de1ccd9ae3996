#pragma once
// The ZIP container as the built-in engine needs it: the central directory
// read (ZIP64 and data descriptors included), one member's stored bytes found,
// and a new archive laid out that replaces one member and keeps every other
// member's bytes as they are.
//
// Written here rather than taken from a library: Debian packages a ZIP
// library (libzip, minizip) for Linux only, and the engine needs both builds;
// nor do those libraries copy a member's compressed bytes untouched while
// replacing another one, which is the whole point of the engine.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zrml::zip {

// The archive is not a ZIP file this module can read; what() says why.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflated = 8;

struct Member {
    std::string name; // as stored: UTF-8 or the OEM code page, never decoded
    std::uint16_t versionMadeBy = 0, versionNeeded = 0, flags = 0, method = 0;
    std::uint16_t dosTime = 0, dosDate = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0, size = 0;
    std::uint64_t localOffset = 0; // of the local header, from the file's start
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::string extra;   // the central directory's extra field
    std::string comment; // the member's comment
    // Which fields the directory keeps in the ZIP64 block.
    bool longSize = false, longCompressedSize = false, longOffset = false;

    bool encrypted() const { return (flags & 0x0001) != 0; }
    bool folder() const { return !name.empty() && name.back() == '/'; }
};

struct Directory {
    std::vector<Member> members; // in central-directory order
    std::uint64_t directoryOffset = 0, directorySize = 0;
    std::string comment; // the archive's comment
    bool zip64 = false;  // the archive ends with ZIP64 end records
};

// What the reader needs of the file: its size and bytes at an offset.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Fills out with n bytes at offset; throws ZipError when they are not there.
    virtual void read(std::uint64_t offset, std::size_t n, std::string& out) const = 0;
};

// A source over bytes in memory (tests, the fuzz target).
class MemorySource : public Source {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void read(std::uint64_t offset, std::size_t n, std::string& out) const override;

private:
    std::string_view bytes_;
};

// Where the end-of-central-directory record starts: the last signature whose
// comment ends within the source, or with reachingTheEnd exactly at its end
// (a writer that has not finished has written no such record yet). Nothing
// when there is none; throws ZipError when the source cannot be read.
std::optional<std::uint64_t> findEndRecord(const Source& source, bool reachingTheEnd = false);

// Reads the central directory. Every member's local header must lie before
// the directory and no two members may share one. Throws ZipError.
Directory readDirectory(const Source& source);

// Where a member's stored bytes lie, after its local header has been checked
// against the directory (signature, name).
struct DataSpan {
    std::uint64_t offset = 0, size = 0;
};
DataSpan memberData(const Source& source, const Member& member);

// The index of the member named exactly `name` at the archive's root; empty
// when there is none. Throws ZipError when two members bear the name.
std::optional<std::size_t> findMember(const Directory& dir, std::string_view name);

// The largest uncompressed size a deflated member of this compressed size
// can honestly claim (deflate's best ratio, with room to spare).
std::uint64_t deflateSizeBound(std::uint64_t compressedSize);

// The replacement of one member, deflated or stored.
struct Replacement {
    std::size_t index = 0; // of the member in the directory
    std::uint16_t method = kDeflated;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0, size = 0;
    std::uint16_t dosTime = 0, dosDate = 0;
};

// A new archive in pieces: bytes of the old file to copy, and new bytes.
struct Piece {
    enum class Kind { Copy, Bytes, ReplacementData } kind = Kind::Bytes;
    std::uint64_t offset = 0, size = 0; // Copy: the old file's range
    std::string bytes;                  // Bytes
};

// Lays out the archive with the member replaced, in six pieces in this
// order: the old file's bytes before the member's record (Copy), its new
// local header (Bytes), its new data (ReplacementData), the old file's bytes
// after the record up to the directory (Copy), the new central directory and
// the end records (Bytes). The local header's size depends only on whether
// the new sizes need ZIP64 (4 GiB or more). Every byte before, between
// and after the other members' local records (their headers, data and
// descriptors) is copied as it is, in the file's order; the replaced member
// gets a new local header and its new data; the central directory follows
// with the offsets moved, the replaced entry's fields new, and the old end
// records' comment. Throws ZipError when a field cannot hold a new value.
std::vector<Piece> layoutReplacement(const Source& source, const Directory& dir, const Replacement& r);

} // namespace zrml::zip
