/*
 * Finds where the version resource lies in an executable and reports its file offset and size,
 * reading the file without loading it as a program. locateVersionBlock looks at the first bytes
 * and hands over to the PE or the ELF search; both read through FileView, which refuses ranges
 * beyond the file's end. The PE search goes from the headers to the section table and down three
 * levels of resource directories, while the ELF search looks for a section by name. Failures
 * travel as an error code in BlockLocation. Two further functions turn errno values into such
 * codes and codes into text.
 */
#include "verinfo/ExecutableResources.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zrml::verinfo {

namespace {

// Bounded reads on a descriptor that it neither owns nor closes. The size is taken once at
// construction; if fstat fails it stays 0, and every read of one byte or more is refused.
class FileView {
public:
    explicit FileView(int fd) : fd_(fd)
    {
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size >= 0)
            size_ = std::uint64_t(st.st_size);
    }

    std::uint64_t size() const { return size_; }

    bool read(std::uint64_t at, void* out, std::size_t n) const
    {
        // Written as a subtraction so that a huge offset or length cannot overflow a sum. For a
        // size of 100, offset 90 and length 20, 20 > 10 refuses the read.
        if (at > size_ || n > size_ - at)
            return false;
        auto* p = static_cast<unsigned char*>(out);
        while (n > 0) {
            // pread leaves the descriptor's file position alone and may deliver less than asked,
            // hence the loop. A signal before any data means trying again.
            const ssize_t got = pread(fd_, p, n, off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            // A result of 0 means the file has become shorter since its size was taken; that
            // counts as failure too.
            if (got <= 0)
                return false;
            p += got;
            at += std::uint64_t(got);
            n -= std::size_t(got);
        }
        return true;
    }

    // An unsigned number of width bytes (2, 4 or 8) at the offset.
    std::optional<std::uint64_t> number(std::uint64_t at, int width, bool bigEndian = false) const
    {
        unsigned char b[8];
        if (!read(at, b, std::size_t(width)))
            return std::nullopt;
        // Built by shifts, so the host's own byte order plays no part: bytes 34 12 give 0x1234 in
        // little-endian order, and 12 34 give the same with bigEndian set.
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= std::uint64_t(b[bigEndian ? width - 1 - i : i]) << (8 * i);
        return v;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

BlockLocation failure(int error)
{
    BlockLocation r;
    r.error = error;
    return r;
}

struct PeSection {
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawPointer = 0;
};

// Holds a reference to the FileView, which must outlive it. The private helpers depend on
// resourceRva_ and sections_, so locate fills both before it descends into the directories. It
// appends to sections_ without clearing, so use a fresh object for each search.
class PeImage {
public:
    explicit PeImage(const FileView& f) : f_(f) {}

    BlockLocation locate()
    {
        // The old DOS header stores at 0x3C the file offset of the PE signature.
        const auto peOffset = f_.number(0x3C, 4);
        unsigned char sig[4];
        if (!peOffset || !f_.read(*peOffset, sig, 4) || std::memcmp(sig, "PE\0\0", 4) != 0)
            return failure(kErrorResourceDataNotFound); // an old DOS program has no resources
        // The 20-byte COFF header follows the 4-byte signature, and the optional header follows
        // that.
        const std::uint64_t coff = *peOffset + 4;
        const auto sectionCount = f_.number(coff + 2, 2);
        const auto optionalSize = f_.number(coff + 16, 2);
        const std::uint64_t optional = coff + 20;
        const auto magic = f_.number(optional, 2);
        if (!sectionCount || !optionalSize || !magic)
            return failure(kErrorInvalidData);
        std::uint64_t countAt = 0, dirsAt = 0;
        // 0x10B marks the 32-bit layout and 0x20B the 64-bit one, whose wider fields push the
        // directory table 16 bytes further on.
        if (*magic == 0x10B) {
            countAt = optional + 92;
            dirsAt = optional + 96;
        } else if (*magic == 0x20B) {
            countAt = optional + 108;
            dirsAt = optional + 112;
        } else {
            return failure(kErrorInvalidData);
        }
        constexpr int kResourceDirectory = 2;
        const auto dirCount = f_.number(countAt, 4);
        // The resource entry is the third, so the count must be at least 3 and the entry must end
        // inside the optional header: in the 32-bit layout that is 96 + 24 = 120 bytes.
        if (!dirCount || *dirCount <= kResourceDirectory ||
            dirsAt + std::uint64_t{8} * (kResourceDirectory + 1) > optional + *optionalSize)
            return failure(kErrorResourceDataNotFound);
        const auto resourceRva = f_.number(dirsAt + std::uint64_t{8} * kResourceDirectory, 4);
        if (!resourceRva)
            return failure(kErrorInvalidData);
        if (*resourceRva == 0)
            return failure(kErrorResourceDataNotFound);
        resourceRva_ = std::uint32_t(*resourceRva);

        // The section table starts where the optional header ends by its declared size, with 40
        // bytes for each section.
        const std::uint64_t table = optional + *optionalSize;
        for (std::uint64_t i = 0; i < *sectionCount; ++i) {
            const std::uint64_t at = table + 40 * i;
            const auto vsize = f_.number(at + 8, 4), va = f_.number(at + 12, 4);
            const auto rawSize = f_.number(at + 16, 4), rawPointer = f_.number(at + 20, 4);
            if (!vsize || !va || !rawSize || !rawPointer)
                return failure(kErrorInvalidData);
            sections_.push_back({std::uint32_t(*va), std::uint32_t(*vsize), std::uint32_t(*rawSize),
                                 std::uint32_t(*rawPointer)});
        }

        constexpr std::uint32_t kRtVersion = 16, kVersionName = 1;
        // Each code is set before its lookup because entry overwrites it only for a damaged
        // directory; a plain miss therefore reports the level at which the search stopped: type,
        // name or language.
        int error = kErrorResourceTypeNotFound;
        const auto names = entry(0, kRtVersion, error);
        if (!names)
            return failure(error);
        error = kErrorResourceNameNotFound;
        const auto languages = entry(*names, kVersionName, error);
        if (!languages)
            return failure(error);
        error = kErrorResourceLangNotFound;
        // Without an id the first language listed is taken, whichever it is. This level must lead
        // to data, not to another directory.
        const auto data = entry(*languages, std::nullopt, error, false);
        if (!data)
            return failure(error);
        const auto dataRva = number(*data, 4), dataSize = number(*data + 4, 4);
        if (!dataRva || !dataSize)
            return failure(kErrorInvalidData);
        if (*dataSize == 0)
            return failure(kErrorResourceTypeNotFound);
        if (*dataSize > kMaxBlockSize)
            return failure(kErrorInvalidData);
        // The data entry holds an address relative to the image, unlike the directory offsets,
        // which count from the start of the resources. So it goes to fileOffset directly and not
        // through number.
        const auto offset = fileOffset(std::uint32_t(*dataRva), std::uint32_t(*dataSize));
        if (!offset)
            return failure(kErrorInvalidData);
        BlockLocation r;
        r.offset = *offset;
        r.size = std::uint32_t(*dataSize);
        return r;
    }

private:
    // The file offset of len bytes at a relative virtual address, if the file holds them.
    std::optional<std::uint64_t> fileOffset(std::uint32_t rva, std::uint32_t len) const
    {
        // For a section at address 0x2000 with raw data at 0x400, address 0x2010 lies 0x10 in and
        // maps to 0x410. The whole range must fit in one section's raw data; the part of a section
        // that exists only in memory has no file offset. Sums are made in 64 bits so they cannot
        // wrap.
        for (const PeSection& s : sections_) {
            if (rva < s.virtualAddress)
                continue;
            // A section's declared size is a claim; the file's size is a fact.
            const std::uint64_t into = rva - s.virtualAddress;
            const std::uint64_t at = std::uint64_t(s.rawPointer) + into;
            if (into + len <= s.rawSize && at <= f_.size() && len <= f_.size() - at)
                return at;
        }
        return std::nullopt;
    }

    // A number at an offset into the resource section.
    std::optional<std::uint64_t> number(std::uint64_t resourceOffset, int width) const
    {
        // Checked before narrowing to 32 bits, where the sum could wrap round to a low address.
        // With the resources at 0x5000, the highest offset accepted is 0xFFFFAFFF.
        if (resourceOffset > 0xFFFFFFFFu - resourceRva_)
            return std::nullopt;
        const auto at = fileOffset(std::uint32_t(resourceRva_ + resourceOffset), std::uint32_t(width));
        return at ? f_.number(*at, width) : std::nullopt;
    }

    // In the resource directory at dir, the entry with the numeric id (or the
    // first entry): the offset it points to, which must be a subdirectory when
    // wantDirectory is set and a data entry otherwise. error is set to
    // kErrorInvalidData where the directory is damaged.
    std::optional<std::uint32_t> entry(std::uint64_t dir, std::optional<std::uint32_t> id, int& error,
                                       bool wantDirectory = true) const
    {
        // A directory has a 16-byte header ending in two counts, of entries with names and of
        // entries with ids. The 8-byte entries follow, each an identifier and a target.
        const auto named = number(dir + 12, 2), ids = number(dir + 14, 2);
        if (!named || !ids) {
            error = kErrorInvalidData;
            return std::nullopt;
        }
        // Both counts are 16 bits wide, so even a damaged directory ends the loop after at most
        // 131070 entries.
        const std::uint64_t count = *named + *ids;
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto name = number(dir + 16 + 8 * i, 4), target = number(dir + 20 + 8 * i, 4);
            if (!name || !target) {
                error = kErrorInvalidData;
                return std::nullopt;
            }
            // The high bit marks an entry identified by a string, which cannot match a numeric id.
            if (id && (*name & 0x80000000u || *name != *id))
                continue;
            const bool isDirectory = (*target & 0x80000000u) != 0;
            // The target's high bit says that it is a subdirectory. It is not part of the offset:
            // 0x80000030 leads to offset 0x30.
            if (isDirectory != wantDirectory) {
                error = kErrorInvalidData;
                return std::nullopt;
            }
            return std::uint32_t(*target & 0x7FFFFFFFu);
        }
        return std::nullopt;
    }

    const FileView& f_;
    std::uint32_t resourceRva_ = 0;
    std::vector<PeSection> sections_;
};

BlockLocation locateInElf(const FileView& f)
{
    unsigned char ident[6];
    if (!f.read(0, ident, sizeof ident))
        return failure(kErrorInvalidData);
    // Byte 4 gives the word size and byte 5 the byte order. All later fields are read in the
    // file's own order, so files for other processors work too.
    const bool wide = ident[4] == 2;
    const bool be = ident[5] == 2;
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
        return failure(kErrorInvalidData);
    const int word = wide ? 8 : 4;
    const auto shoff = f.number(wide ? 0x28 : 0x20, word, be);
    const auto entSize = f.number(wide ? 0x3A : 0x2E, 2, be);
    const auto count = f.number(wide ? 0x3C : 0x30, 2, be);
    const auto namesIndex = f.number(wide ? 0x3E : 0x32, 2, be);
    if (!shoff || !entSize || !count || !namesIndex)
        return failure(kErrorInvalidData);
    // A file without a section table is valid; it merely has no version block to find.
    if (*shoff == 0 || *count == 0)
        return failure(kErrorResourceTypeNotFound);
    // Larger entries than the standard 64 or 40 bytes are accepted, since header steps by the
    // declared size. Limiting the table's start to the file's size also keeps that step's 64-bit
    // sum from overflowing.
    if (*entSize < std::uint64_t(wide ? 64 : 40) || *namesIndex >= *count || *shoff > f.size())
        return failure(kErrorInvalidData);

    struct Header {
        std::uint64_t name, type, offset, size;
    };
    // Reads one section header. Flags and address come before the offset and are 8 bytes each in
    // 64-bit files, so offset and size lie at 24 and 32 there instead of 16 and 20.
    auto header = [&](std::uint64_t i) -> std::optional<Header> {
        const std::uint64_t at = *shoff + i * *entSize;
        const auto name = f.number(at, 4, be), type = f.number(at + 4, 4, be);
        const auto offset = f.number(at + (wide ? 24 : 16), word, be);
        const auto size = f.number(at + (wide ? 32 : 20), word, be);
        if (!name || !type || !offset || !size)
            return std::nullopt;
        return Header{*name, *type, *offset, *size};
    };
    const auto names = header(*namesIndex);
    if (!names)
        return failure(kErrorInvalidData);

    // The closing zero is compared too, so a longer name that merely begins with the wanted one
    // does not match.
    const std::size_t wantedLength = std::strlen(kElfSectionName) + 1;
    constexpr std::uint64_t kNoBits = 8;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto h = header(i);
        if (!h)
            return failure(kErrorInvalidData);
        // Sections of type 8 occupy no space in the file. The name must also leave room for the
        // comparison: in a table of 100 bytes, a name at 95 has 5 left and is passed over if 10
        // are wanted.
        if (h->type == kNoBits || h->name >= names->size || names->size - h->name < wantedLength)
            continue;
        // kElfSectionName with its closing zero must fit into these 32 bytes; enlarge the buffer
        // if the name grows.
        char name[32];
        if (!f.read(names->offset + h->name, name, wantedLength) ||
            std::memcmp(name, kElfSectionName, wantedLength) != 0)
            continue;
        if (h->size == 0)
            return failure(kErrorResourceTypeNotFound);
        if (h->size > kMaxBlockSize || h->offset > f.size() || h->size > f.size() - h->offset)
            return failure(kErrorInvalidData);
        BlockLocation r;
        r.offset = h->offset;
        r.size = std::uint32_t(h->size);
        return r;
    }
    return failure(kErrorResourceTypeNotFound);
}

} // namespace

// The caller keeps the descriptor, and its file position stays where it was. A file shorter than 4
// bytes gets the same answer as one of an unknown kind.
BlockLocation locateVersionBlock(int fd)
{
    const FileView f(fd);
    unsigned char magic[4] = {};
    if (!f.read(0, magic, 4))
        return failure(kErrorResourceDataNotFound);
    if (magic[0] == 'M' && magic[1] == 'Z')
        return PeImage(f).locate();
    // The literal is split because the E would otherwise be read as a further hex digit of \x7f.
    if (std::memcmp(magic,
                    "\x7f"
                    "ELF",
                    4) == 0)
        return locateInElf(f);
    return failure(kErrorResourceDataNotFound);
}

// Values without a counterpart come back negated, which keeps them apart from the positive codes;
// systemErrorMessage tells them by the sign.
int errorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kErrorAccessDenied;
    default:
        return -err;
    }
}

std::string systemErrorMessage(int code)
{
    switch (code) {
    case kErrorFileNotFound:
        return "The system cannot find the file specified.";
    case kErrorPathNotFound:
        return "The system cannot find the path specified.";
    case kErrorAccessDenied:
        return "Access is denied.";
    case kErrorInvalidData:
        return "The data is invalid.";
    case kErrorResourceDataNotFound:
        return "The specified image file did not contain a resource section.";
    case kErrorResourceTypeNotFound:
        return "The specified resource type cannot be found in the image file.";
    case kErrorResourceNameNotFound:
        return "The specified resource name cannot be found in the image file.";
    case kErrorResourceLangNotFound:
        return "The specified resource language ID cannot be found in the image file.";
    default:
        // Undoes the negation of errorFromErrno: -5 gives the C library's text for errno 5 plus a
        // full stop. An unlisted code of 0 or more is shown as a number.
        if (code < 0)
            return std::string(std::strerror(-code)) + ".";
        return "System error.  Code: " + std::to_string(code) + ".";
    }
}

} // namespace zrml::verinfo
