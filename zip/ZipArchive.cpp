/*
 * Reads a ZIP archive's directory and lays out a copy of the archive in which one member's data is
 * replaced. readDirectory finds the end record near the end, follows a ZIP64 locator standing
 * before it, and turns the central directory into members with checked offsets; memberData then
 * goes through a member's local header to its stored bytes. layoutReplacement builds on both and
 * returns pieces in the order of the new archive: ranges to copy from the source, freshly written
 * headers, and a place for the new compressed data, whose bytes it never touches. Damage is thrown
 * as ZipError, while an absent end record or name comes back as an empty optional.
 */
#include "zip/ZipArchive.h"

#include <algorithm>
#include <limits>

namespace zrml::zip {

namespace {

// The signatures are compared as little-endian numbers, so 0x04034b50 stands in the file as the
// bytes 50 4b 03 04.
constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kEnd64Sig = 0x06064b50;
constexpr std::uint32_t kLocator64Sig = 0x07064b50;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kNtfsTimesExtra = 0x000a;
constexpr std::uint16_t kUnixTimesExtra = 0x5455;
constexpr std::uint32_t kMax32 = 0xffffffff;
constexpr std::uint16_t kMax16 = 0xffff;
// The sizes of the records' fixed parts; names, extra fields and comments follow them and are
// counted separately.
constexpr std::size_t kEndSize = 22, kEnd64Size = 56, kLocator64Size = 20;
constexpr std::size_t kCentralSize = 46, kLocalSize = 30;

// The readers do not check bounds: the caller must have made sure that the whole number lies
// inside b. Going through uint8_t keeps a byte above 0x7f from being sign-extended into the high
// half. The bytes 34 12 give 0x1234.
std::uint16_t u16(std::string_view b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
std::uint32_t u32(std::string_view b, std::size_t at)
{
    return std::uint32_t(u16(b, at)) | std::uint32_t(u16(b, at + 2)) << 16;
}
std::uint64_t u64(std::string_view b, std::size_t at)
{
    return std::uint64_t(u32(b, at)) | std::uint64_t(u32(b, at + 4)) << 32;
}

void put16(std::string& out, std::uint16_t v)
{
    out += char(v & 0xff);
    out += char(v >> 8);
}
void put32(std::string& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}
void put64(std::string& out, std::uint64_t v)
{
    put32(out, std::uint32_t(v & kMax32));
    put32(out, std::uint32_t(v >> 32));
}

// The extra field without the blocks of the given ids; a malformed tail is kept.
std::string withoutExtras(std::string_view extra, std::initializer_list<std::uint16_t> ids)
{
    std::string out;
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::uint16_t id = u16(extra, at);
        const std::size_t end = at + 4 + u16(extra, at + 2);
        // A length that runs past the field ends the walk with at still on this block, so the
        // append after the loop keeps it whole.
        if (end > extra.size())
            break;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            out.append(extra.substr(at, end - at));
        at = end;
    }
    out.append(extra.substr(at));
    return out;
}

// The ZIP64 block's data, or empty when the field has none.
std::optional<std::string_view> zip64Block(std::string_view extra)
{
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::uint16_t id = u16(extra, at);
        const std::size_t n = u16(extra, at + 2);
        if (at + 4 + n > extra.size())
            return std::nullopt;
        if (id == kZip64Extra)
            return extra.substr(at + 4, n);
        at += 4 + n;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> findEndRecord(const Source& source, bool reachingTheEnd)
{
    const std::uint64_t fileSize = source.size();
    if (fileSize < kEndSize)
        return std::nullopt;
    // The end record's comment length has 16 bits, so the record starts at most 22 + 65535 bytes
    // before the file's end, and nothing earlier has to be read.
    const std::uint64_t span = std::min<std::uint64_t>(fileSize, kEndSize + kMax16);
    std::string tail;
    source.read(fileSize - span, std::size_t(span), tail);
    // Searches backwards, so that the last fitting signature wins. The first position tried is
    // tail.size() - 22, the last one with room for a whole record; a file of just 22 bytes is
    // tried at 0 alone.
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (u32(tail, at) != kEndSig)
            continue;
        // A comment that runs past the file's end marks a signature inside
        // the comment or the data, not the end record.
        const std::size_t commentEnd = at + kEndSize + u16(tail, at + 20);
        if (reachingTheEnd ? commentEnd == tail.size() : commentEnd <= tail.size())
            return fileSize - span + at;
    }
    return std::nullopt;
}

void MemorySource::read(std::uint64_t offset, std::size_t n, std::string& out) const
{
    // The offset is compared first, since bytes_.size() - offset would wrap around for an offset
    // past the end; adding offset and n instead could overflow.
    if (offset > bytes_.size() || n > bytes_.size() - offset)
        throw ZipError("the archive ends early");
    out.assign(bytes_.substr(std::size_t(offset), n));
}

// Takes the directory's place from the end record or its ZIP64 form, checks that place, then
// parses the entries. layoutReplacement relies on what is checked here, above all that local
// headers lie before the directory and that no two members share one.
Directory readDirectory(const Source& source)
{
    const std::uint64_t fileSize = source.size();
    if (fileSize < kEndSize)
        throw ZipError("too short for a ZIP archive");
    const std::optional<std::uint64_t> found = findEndRecord(source);
    if (!found)
        throw ZipError("no end of central directory: not a ZIP archive");
    const std::uint64_t endAt = *found;
    std::string end;
    source.read(endAt, kEndSize, end);
    Directory dir;
    if (u16(end, 4) != 0 || u16(end, 6) != 0)
        throw ZipError("a spanned archive (several disks)");
    std::uint64_t count = u16(end, 10);
    dir.directorySize = u32(end, 12);
    dir.directoryOffset = u32(end, 16);
    // findEndRecord has accepted only a comment that ends within the file, so this read stays
    // inside it.
    source.read(endAt + kEndSize, u16(end, 20), dir.comment);
    // What the directory must end before: the end record, or the ZIP64 end record where there is
    // one.
    std::uint64_t directoryEnd = endAt;

    std::string locator;
    // The locator has its place directly before the end record. Without its signature there, the
    // short fields read above stand as they are.
    if (endAt >= kLocator64Size) {
        source.read(endAt - kLocator64Size, kLocator64Size, locator);
        if (u32(locator, 0) == kLocator64Sig) {
            const std::uint64_t at = u64(locator, 8);
            std::string rec;
            // Locator and ZIP64 record must both fit before the end record. The first comparison
            // keeps the subtraction in the second from wrapping.
            if (at > endAt - kLocator64Size || endAt - kLocator64Size - at < kEnd64Size)
                throw ZipError("the ZIP64 end record lies outside the archive");
            source.read(at, kEnd64Size, rec);
            if (u32(rec, 0) != kEnd64Sig)
                throw ZipError("the ZIP64 end record is missing");
            if (u32(rec, 16) != 0 || u32(rec, 20) != 0)
                throw ZipError("a spanned archive (several disks)");
            dir.zip64 = true;
            count = u64(rec, 32);
            dir.directorySize = u64(rec, 40);
            dir.directoryOffset = u64(rec, 48);
            directoryEnd = at;
        }
    }
    if (dir.directoryOffset > directoryEnd || dir.directorySize > directoryEnd - dir.directoryOffset)
        throw ZipError("the central directory lies outside the archive");
    // An entry takes at least 46 bytes, so a directory of 460 bytes can hold 10 at most. This also
    // bounds the reserve below, which a damaged count could otherwise make enormous.
    if (count > dir.directorySize / kCentralSize)
        throw ZipError("the central directory is too short for its entries");

    std::string cd;
    source.read(dir.directoryOffset, std::size_t(dir.directorySize), cd);
    std::size_t at = 0;
    dir.members.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + kCentralSize > cd.size() || u32(cd, at) != kCentralSig)
            throw ZipError("a central directory entry is damaged");
        Member m;
        m.versionMadeBy = u16(cd, at + 4);
        m.versionNeeded = u16(cd, at + 6);
        m.flags = u16(cd, at + 8);
        m.method = u16(cd, at + 10);
        m.dosTime = u16(cd, at + 12);
        m.dosDate = u16(cd, at + 14);
        m.crc = u32(cd, at + 16);
        m.compressedSize = u32(cd, at + 20);
        m.size = u32(cd, at + 24);
        const std::size_t nameLen = u16(cd, at + 28), extraLen = u16(cd, at + 30),
                          commentLen = u16(cd, at + 32);
        const std::uint16_t disk = u16(cd, at + 34);
        m.internalAttributes = u16(cd, at + 36);
        m.externalAttributes = u32(cd, at + 38);
        m.localOffset = u32(cd, at + 42);
        const std::size_t varAt = at + kCentralSize;
        // The three lengths are at most 65535 each, and they must fit before the substr calls,
        // which would otherwise cut the last field short without an error.
        if (varAt + nameLen + extraLen + commentLen > cd.size())
            throw ZipError("a central directory entry is damaged");
        m.name = cd.substr(varAt, nameLen);
        m.extra = cd.substr(varAt + nameLen, extraLen);
        m.comment = cd.substr(varAt + nameLen + extraLen, commentLen);
        at = varAt + nameLen + extraLen + commentLen;

        // The ZIP64 block holds, in this order, the fields whose short form
        // is all ones.
        if (m.size == kMax32 || m.compressedSize == kMax32 || m.localOffset == kMax32 || disk == kMax16) {
            const auto block = zip64Block(m.extra);
            std::size_t f = 0;
            // Takes the next eight bytes of the block. Since absent fields leave no gap, the calls
            // below must keep the order size, compressed size, offset: when only the offset is all
            // ones, it is the block's first value.
            const auto next = [&]() {
                if (!block || f + 8 > block->size())
                    throw ZipError("a ZIP64 entry lacks its sizes: '" + m.name + "'");
                const std::uint64_t v = u64(*block, f);
                f += 8;
                return v;
            };
            // Noted before the fields are overwritten, because the marker is gone afterwards.
            // layoutReplacement needs the flags to write a field back in the form it had.
            m.longSize = m.size == kMax32;
            m.longCompressedSize = m.compressedSize == kMax32;
            m.longOffset = m.localOffset == kMax32;
            if (m.longSize)
                m.size = next();
            if (m.longCompressedSize)
                m.compressedSize = next();
            if (m.longOffset)
                m.localOffset = next();
            // The disk number comes last in the block and has four bytes, so it can be read only
            // once f has moved past the other fields.
            if (disk == kMax16 && block && f + 4 <= block->size() && u32(*block, f) != 0)
                throw ZipError("a spanned archive (several disks)");
        } else if (disk != 0) {
            throw ZipError("a spanned archive (several disks)");
        }
        // A local header must fit before the directory: with the directory at 100, the highest
        // offset allowed is 70.
        if (m.localOffset > dir.directoryOffset || dir.directoryOffset - m.localOffset < kLocalSize)
            throw ZipError("a member lies outside the archive: '" + m.name + "'");
        dir.members.push_back(std::move(m));
    }

    // Members may be listed in any order, so the offsets are sorted to bring equal ones together.
    // Were one header shared, replacing one member would also replace the bytes the other's entry
    // describes.
    std::vector<std::uint64_t> offsets;
    offsets.reserve(dir.members.size());
    for (const Member& m : dir.members)
        offsets.push_back(m.localOffset);
    std::sort(offsets.begin(), offsets.end());
    if (std::adjacent_find(offsets.begin(), offsets.end()) != offsets.end())
        throw ZipError("two members share one local header");
    return dir;
}

// The data's start has to come from the local header, whose extra field may differ in length from
// the directory's. The size comes from the directory entry; the sizes in the local header are not
// looked at.
DataSpan memberData(const Source& source, const Member& member)
{
    std::string local;
    source.read(member.localOffset, kLocalSize, local);
    if (u32(local, 0) != kLocalSig)
        throw ZipError("the local header of '" + member.name + "' is missing");
    const std::size_t nameLen = u16(local, 26), extraLen = u16(local, 28);
    std::string name;
    source.read(member.localOffset + kLocalSize, nameLen, name);
    if (name != member.name)
        throw ZipError("the local header of '" + member.name + "' names another member");
    const std::uint64_t data = member.localOffset + kLocalSize + nameLen + extraLen;
    if (data > source.size() || member.compressedSize > source.size() - data)
        throw ZipError("the data of '" + member.name + "' runs past the archive's end");
    return {data, member.compressedSize};
}

// The search goes on after a match, since a second member of that name makes the choice ambiguous
// and is an error.
std::optional<std::size_t> findMember(const Directory& dir, std::string_view name)
{
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < dir.members.size(); ++i) {
        if (dir.members[i].name != name)
            continue;
        if (found)
            throw ZipError("two members are named '" + std::string(name) + "'");
        found = i;
    }
    return found;
}

std::uint64_t deflateSizeBound(std::uint64_t compressedSize)
{
    // Deflate cannot do better than about 1032 to 1.
    constexpr std::uint64_t kRatio = 1040;
    // Past this limit the result stays at the largest value instead of wrapping. Below it the
    // product leaves at least 1040 to spare, enough for the 1024 added: 100 compressed bytes give
    // 104000 + 1024 = 105024.
    if (compressedSize > std::numeric_limits<std::uint64_t>::max() / kRatio - 1)
        return std::numeric_limits<std::uint64_t>::max();
    return compressedSize * kRatio + 1024;
}

// The new local header is written first, because its length decides how far everything behind it
// moves; the directory and end records are then built with the moved offsets.
std::vector<Piece> layoutReplacement(const Source& source, const Directory& dir, const Replacement& r)
{
    if (r.index >= dir.members.size())
        throw ZipError("no such member");
    const Member& old = dir.members[r.index];
    const DataSpan oldData = memberData(source, old);

    // The replaced member's record reaches to the next local header (or the
    // directory): its old data and descriptor go with it.
    std::uint64_t recordEnd = dir.directoryOffset;
    // The directory's order need not be the file's, so all members are searched for the nearest
    // offset behind this one.
    for (const Member& m : dir.members)
        if (m.localOffset > old.localOffset)
            recordEnd = std::min(recordEnd, m.localOffset);
    if (oldData.offset + oldData.size > recordEnd)
        throw ZipError("the data of '" + old.name + "' runs into the next member");

    // 0xffffffff itself marks a ZIP64 value, so a size equal to it needs the long form too. In a
    // local header both sizes go into the block even if only one is large.
    const bool big = r.size >= kMax32 || r.compressedSize >= kMax32;
    std::string local;
    put32(local, kLocalSig);
    put16(local, big ? 45 : 20);
    // Dropping the other flags also clears bit 3, which would announce a data descriptor; the
    // sizes and CRC stand in this header instead.
    put16(local, std::uint16_t(old.flags & 0x0800)); // keeps only "the name is UTF-8"
    put16(local, r.method);
    put16(local, r.dosTime);
    put16(local, r.dosDate);
    put32(local, r.crc);
    put32(local, big ? kMax32 : std::uint32_t(r.compressedSize));
    put32(local, big ? kMax32 : std::uint32_t(r.size));
    put16(local, std::uint16_t(old.name.size()));
    // Four bytes of block head and two sizes of eight. The old local extra field is not carried
    // over.
    put16(local, big ? 20 : 0);
    local += old.name;
    if (big) {
        put16(local, kZip64Extra);
        put16(local, 16);
        put64(local, r.size);
        put64(local, r.compressedSize);
    }
    const std::uint64_t newRecord = local.size() + r.compressedSize;
    const std::uint64_t oldRecord = recordEnd - old.localOffset;

    std::vector<Piece> pieces;
    // A Copy piece names its offset and length in the source; a Bytes piece carries its own text
    // and leaves both at 0. The last copy takes everything from the next record up to the
    // directory unchanged.
    pieces.push_back({Piece::Kind::Copy, 0, old.localOffset, {}});
    pieces.push_back({Piece::Kind::Bytes, 0, 0, std::move(local)});
    pieces.push_back({Piece::Kind::ReplacementData, 0, r.compressedSize, {}});
    pieces.push_back({Piece::Kind::Copy, recordEnd, dir.directoryOffset - recordEnd, {}});

    // Only what lies behind the replaced header moves. If a record at 100 shrinks from 300 to 250
    // bytes, an offset of 400 becomes 350, while 100 stays. Subtracting first cannot wrap, as such
    // an offset is at least recordEnd.
    const auto moved = [&](std::uint64_t offset) {
        return offset > old.localOffset ? offset - oldRecord + newRecord : offset;
    };
    std::string cd;
    for (std::size_t i = 0; i < dir.members.size(); ++i) {
        const Member& m = dir.members[i];
        const bool replaced = i == r.index;
        const std::uint64_t size = replaced ? r.size : m.size;
        const std::uint64_t csize = replaced ? r.compressedSize : m.compressedSize;
        const std::uint64_t offset = moved(m.localOffset);
        // A field keeps its place in the ZIP64 block where it had one; a new
        // value too large for the short form goes there too.
        const bool size64 = size >= kMax32 || (!replaced && m.longSize);
        const bool csize64 = csize >= kMax32 || (!replaced && m.longCompressedSize);
        const bool offset64 = offset >= kMax32 || m.longOffset;
        // The same order in which readDirectory takes the values out, with only the long ones
        // present, so the block has 0, 8, 16 or 24 bytes.
        std::string block;
        if (size64)
            put64(block, size);
        if (csize64)
            put64(block, csize);
        if (offset64)
            put64(block, offset);
        // The old ZIP64 block goes in either case, as a new one is built above. The replaced
        // member also loses its NTFS and Unix time blocks, which would contradict the new DOS
        // time; its other blocks stay.
        std::string extra = replaced ? withoutExtras(m.extra, {kZip64Extra, kNtfsTimesExtra, kUnixTimesExtra})
                                     : withoutExtras(m.extra, {kZip64Extra});
        if (!block.empty()) {
            std::string head;
            put16(head, kZip64Extra);
            put16(head, std::uint16_t(block.size()));
            extra = head + block + extra;
        }
        // The length field has 16 bits, and a ZIP64 block added for a moved offset can push a
        // nearly full extra field over that.
        if (extra.size() > kMax16)
            throw ZipError("the extra field of '" + m.name + "' grows too large");
        put32(cd, kCentralSig);
        put16(cd, m.versionMadeBy);
        put16(cd, replaced ? std::uint16_t(block.empty() ? 20 : 45) : m.versionNeeded);
        put16(cd, replaced ? std::uint16_t(old.flags & 0x0800) : m.flags);
        put16(cd, replaced ? r.method : m.method);
        put16(cd, replaced ? r.dosTime : m.dosTime);
        put16(cd, replaced ? r.dosDate : m.dosDate);
        put32(cd, replaced ? r.crc : m.crc);
        put32(cd, csize64 ? kMax32 : std::uint32_t(csize));
        put32(cd, size64 ? kMax32 : std::uint32_t(size));
        put16(cd, std::uint16_t(m.name.size()));
        put16(cd, std::uint16_t(extra.size()));
        put16(cd, std::uint16_t(m.comment.size()));
        put16(cd, 0);
        put16(cd, m.internalAttributes);
        put32(cd, m.externalAttributes);
        put32(cd, offset64 ? kMax32 : std::uint32_t(offset));
        cd += m.name;
        cd += extra;
        cd += m.comment;
    }

    const std::uint64_t cdOffset = moved(dir.directoryOffset);
    const std::uint64_t count = dir.members.size();
    // An archive that had ZIP64 end records keeps them, even if its new values would fit the short
    // fields.
    const bool end64 = dir.zip64 || count >= kMax16 || cdOffset >= kMax32 || cd.size() >= kMax32;
    std::string end;
    if (end64) {
        const std::uint64_t recordAt = cdOffset + cd.size();
        put32(end, kEnd64Sig);
        // The record's size field counts neither the signature nor itself, 4 + 8 bytes, so it
        // holds 44.
        put64(end, kEnd64Size - 12);
        put16(end, 45);
        put16(end, 45);
        put32(end, 0);
        put32(end, 0);
        put64(end, count);
        put64(end, count);
        put64(end, cd.size());
        put64(end, cdOffset);
        // The locator follows the ZIP64 record and must come directly before the end record, where
        // readDirectory looks for it. It points to recordAt, the first byte after the directory.
        put32(end, kLocator64Sig);
        put32(end, 0);
        put64(end, recordAt);
        put32(end, 1);
    }
    put32(end, kEndSig);
    put16(end, 0);
    put16(end, 0);
    // A value too large for its short field is written as all ones. In each such case end64 is set
    // too, so the true value stands in the ZIP64 record.
    put16(end, count >= kMax16 ? kMax16 : std::uint16_t(count));
    put16(end, count >= kMax16 ? kMax16 : std::uint16_t(count));
    put32(end, cd.size() >= kMax32 ? kMax32 : std::uint32_t(cd.size()));
    put32(end, cdOffset >= kMax32 ? kMax32 : std::uint32_t(cdOffset));
    put16(end, std::uint16_t(dir.comment.size()));
    end += dir.comment;
    // Directory and end records come after the copied members, which is the position cdOffset and
    // recordAt were computed for.
    pieces.push_back({Piece::Kind::Bytes, 0, 0, std::move(cd)});
    pieces.push_back({Piece::Kind::Bytes, 0, 0, std::move(end)});
    return pieces;
}

} // namespace zrml::zip
