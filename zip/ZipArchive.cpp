#include "zip/ZipArchive.h"

#include <algorithm>
#include <limits>

namespace zrml::zip {

namespace {

constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kEnd64Sig = 0x06064b50;
constexpr std::uint32_t kLocator64Sig = 0x07064b50;
constexpr std::uint32_t kDescriptorSig = 0x08074b50;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kNtfsTimesExtra = 0x000a;
constexpr std::uint16_t kUnixTimesExtra = 0x5455;
constexpr std::uint32_t kMax32 = 0xffffffff;
constexpr std::uint16_t kMax16 = 0xffff;
constexpr std::size_t kEndSize = 22, kEnd64Size = 56, kLocator64Size = 20;
constexpr std::size_t kCentralSize = 46, kLocalSize = 30;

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

// One central directory entry at `at`, its ZIP64 fields resolved; gives
// where the next one begins.
std::size_t parseEntry(std::string_view cd, std::size_t at, Member& m)
{
    if (at + kCentralSize > cd.size() || u32(cd, at) != kCentralSig)
        throw ZipError("a central directory entry is damaged");
    m.versionMadeBy = u16(cd, at + 4);
    m.versionNeeded = u16(cd, at + 6);
    m.flags = u16(cd, at + 8);
    m.method = u16(cd, at + 10);
    m.dosTime = u16(cd, at + 12);
    m.dosDate = u16(cd, at + 14);
    m.crc = u32(cd, at + 16);
    m.compressedSize = u32(cd, at + 20);
    m.size = u32(cd, at + 24);
    const std::size_t nameLen = u16(cd, at + 28), extraLen = u16(cd, at + 30), commentLen = u16(cd, at + 32);
    const std::uint16_t disk = u16(cd, at + 34);
    m.internalAttributes = u16(cd, at + 36);
    m.externalAttributes = u32(cd, at + 38);
    m.localOffset = u32(cd, at + 42);
    const std::size_t varAt = at + kCentralSize;
    if (varAt + nameLen + extraLen + commentLen > cd.size())
        throw ZipError("a central directory entry is damaged");
    m.name = std::string(cd.substr(varAt, nameLen));
    m.extra = std::string(cd.substr(varAt + nameLen, extraLen));
    m.comment = std::string(cd.substr(varAt + nameLen + extraLen, commentLen));

    // The ZIP64 block holds, in this order, the fields whose short form
    // is all ones.
    m.longSize = m.size == kMax32;
    m.longCompressedSize = m.compressedSize == kMax32;
    m.longOffset = m.localOffset == kMax32;
    if (m.longSize || m.longCompressedSize || m.longOffset || disk == kMax16) {
        const auto block = zip64Block(m.extra);
        std::size_t f = 0;
        const auto next = [&]() {
            if (!block || f + 8 > block->size())
                throw ZipError("a ZIP64 entry lacks its sizes: '" + m.name + "'");
            const std::uint64_t v = u64(*block, f);
            f += 8;
            return v;
        };
        if (m.longSize)
            m.size = next();
        if (m.longCompressedSize)
            m.compressedSize = next();
        if (m.longOffset)
            m.localOffset = next();
        if (disk == kMax16 && block && f + 4 <= block->size() && u32(*block, f) != 0)
            throw ZipError("a spanned archive (several disks)");
    } else if (disk != 0) {
        throw ZipError("a spanned archive (several disks)");
    }
    return varAt + nameLen + extraLen + commentLen;
}

// Where the data descriptor after a member's data ends, the one form of it
// (with or without its signature, with short or long sizes) that repeats the
// directory's CRC and sizes.
std::uint64_t descriptorEnd(const Source& source, const Member& m, std::uint64_t dataEnd)
{
    std::string d;
    source.read(dataEnd, std::size_t(std::min<std::uint64_t>(24, source.size() - dataEnd)), d);
    const bool wide = m.longSize || m.longCompressedSize;
    for (const bool signature : {true, false}) {
        if (signature && (d.size() < 4 || u32(d, 0) != kDescriptorSig))
            continue;
        const std::size_t at = signature ? 4 : 0;
        for (const bool longSizes : {wide, !wide}) {
            const std::size_t n = at + (longSizes ? 20 : 12);
            if (n > d.size() || u32(d, at) != m.crc)
                continue;
            const std::uint64_t csize = longSizes ? u64(d, at + 4) : u32(d, at + 4);
            const std::uint64_t size = longSizes ? u64(d, at + 12) : u32(d, at + 8);
            if (csize == m.compressedSize && size == m.size)
                return dataEnd + n;
        }
    }
    throw ZipError("the data descriptor of '" + m.name + "' is not the directory's");
}

// Whether the two ranges of the sources hold the same bytes.
bool sameBytes(const Source& a, std::uint64_t aAt, const Source& b, std::uint64_t bAt, std::uint64_t n)
{
    constexpr std::uint64_t kChunk = 1 << 20;
    std::string x, y;
    for (std::uint64_t done = 0; done < n;) {
        const std::size_t step = std::size_t(std::min(kChunk, n - done));
        a.read(aAt + done, step, x);
        b.read(bAt + done, step, y);
        if (x != y)
            return false;
        done += step;
    }
    return true;
}

// The end records whose comment reaches exactly to the source's end, the
// last first; a second one lies in the first one's comment. At most two.
std::vector<std::uint64_t> endRecords(const Source& source)
{
    std::vector<std::uint64_t> found;
    const std::uint64_t fileSize = source.size();
    if (fileSize < kEndSize)
        return found;
    const std::uint64_t span = std::min<std::uint64_t>(fileSize, kEndSize + kMax16);
    std::string tail;
    source.read(fileSize - span, std::size_t(span), tail);
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0 && found.size() < 2;)
        if (u32(tail, at) == kEndSig && at + kEndSize + u16(tail, at + 20) == tail.size())
            found.push_back(fileSize - span + at);
    return found;
}

} // namespace

std::optional<std::uint64_t> findEndRecord(const Source& source)
{
    const std::vector<std::uint64_t> found = endRecords(source);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

void MemorySource::read(std::uint64_t offset, std::size_t n, std::string& out) const
{
    if (offset > bytes_.size() || n > bytes_.size() - offset)
        throw ZipError("the archive ends early");
    out.assign(bytes_.substr(std::size_t(offset), n));
}

Directory readDirectory(const Source& source)
{
    const std::uint64_t fileSize = source.size();
    if (fileSize < kEndSize)
        throw ZipError("too short for a ZIP archive");
    const std::vector<std::uint64_t> ends = endRecords(source);
    if (ends.empty())
        throw ZipError("no end of central directory: not a ZIP archive");
    // Which of two records ends the archive is anyone's guess.
    if (ends.size() > 1)
        throw ZipError("an end of central directory lies inside the archive's comment");
    const std::uint64_t endAt = ends.front();
    std::string end;
    source.read(endAt, kEndSize, end);
    Directory dir;
    if (u16(end, 4) != 0 || u16(end, 6) != 0)
        throw ZipError("a spanned archive (several disks)");
    if (u16(end, 8) != u16(end, 10))
        throw ZipError("the end record counts its members twice, differently");
    std::uint64_t count = u16(end, 10);
    dir.directorySize = u32(end, 12);
    dir.directoryOffset = u32(end, 16);
    source.read(endAt + kEndSize, u16(end, 20), dir.comment);
    std::uint64_t directoryEnd = endAt;

    std::string locator;
    if (endAt >= kLocator64Size) {
        source.read(endAt - kLocator64Size, kLocator64Size, locator);
        if (u32(locator, 0) == kLocator64Sig) {
            const std::uint64_t locatorAt = endAt - kLocator64Size;
            const std::uint64_t at = u64(locator, 8);
            std::string rec;
            if (at > locatorAt || locatorAt - at < kEnd64Size)
                throw ZipError("the ZIP64 end record lies outside the archive");
            source.read(at, kEnd64Size, rec);
            if (u32(rec, 0) != kEnd64Sig)
                throw ZipError("the ZIP64 end record is missing");
            if (u32(locator, 4) != 0 || u32(rec, 16) != 0 || u32(rec, 20) != 0)
                throw ZipError("a spanned archive (several disks)");
            if (u64(rec, 4) != locatorAt - at - 12)
                throw ZipError("the ZIP64 end record does not reach its locator");
            const std::uint64_t count64 = u64(rec, 32), size64 = u64(rec, 40), offset64 = u64(rec, 48);
            // The short fields are all ones or the same numbers.
            if (u64(rec, 24) != count64 || (count != kMax16 && count != count64) ||
                (dir.directorySize != kMax32 && dir.directorySize != size64) ||
                (dir.directoryOffset != kMax32 && dir.directoryOffset != offset64))
                throw ZipError("the ZIP64 end record and the end record disagree");
            dir.zip64 = true;
            count = count64;
            dir.directorySize = size64;
            dir.directoryOffset = offset64;
            directoryEnd = at;
        }
    }
    if (dir.directoryOffset > directoryEnd || dir.directorySize > directoryEnd - dir.directoryOffset)
        throw ZipError("the central directory lies outside the archive");
    if (dir.directoryOffset + dir.directorySize != directoryEnd)
        throw ZipError("the central directory does not end where the end record begins");
    if (count > dir.directorySize / kCentralSize)
        throw ZipError("the central directory is too short for its entries");

    // The directory is read to its declared end, whatever the count says;
    // then the two must agree.
    std::string cd;
    source.read(dir.directoryOffset, std::size_t(dir.directorySize), cd);
    dir.members.reserve(std::size_t(count));
    for (std::size_t at = 0; at < cd.size();) {
        Member m;
        at = parseEntry(cd, at, m);
        if (m.localOffset > dir.directoryOffset || dir.directoryOffset - m.localOffset < kLocalSize)
            throw ZipError("a member lies outside the archive: '" + m.name + "'");
        dir.members.push_back(std::move(m));
    }
    if (dir.members.size() != count)
        throw ZipError("the end record counts " + std::to_string(count) +
                       " members, the central directory holds " + std::to_string(dir.members.size()));

    // Each member's record (local header, data, descriptor) ends before the
    // next one begins, the last one before the directory.
    struct Record {
        std::uint64_t begin, end;
        std::size_t index;
    };
    std::vector<Record> records;
    records.reserve(dir.members.size());
    for (std::size_t i = 0; i < dir.members.size(); ++i)
        records.push_back({dir.members[i].localOffset, memberData(source, dir.members[i]).end, i});
    std::sort(records.begin(), records.end(),
              [](const Record& a, const Record& b) { return a.begin < b.begin; });
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Member& m = dir.members[records[i].index];
        if (i + 1 < records.size() && records[i + 1].begin == records[i].begin)
            throw ZipError("two members share one local header");
        if (i + 1 < records.size() && records[i].end > records[i + 1].begin)
            throw ZipError("the data of '" + m.name + "' overlaps the member '" +
                           dir.members[records[i + 1].index].name + "'");
        if (records[i].end > dir.directoryOffset)
            throw ZipError("the data of '" + m.name + "' runs into the central directory");
    }
    return dir;
}

DataSpan memberData(const Source& source, const Member& member)
{
    std::string local;
    if (member.localOffset > source.size() ||
        source.size() - member.localOffset < kLocalSize + member.name.size())
        throw ZipError("the local header of '" + member.name + "' is missing");
    source.read(member.localOffset, kLocalSize + member.name.size(), local);
    if (u32(local, 0) != kLocalSig)
        throw ZipError("the local header of '" + member.name + "' is missing");
    const std::size_t nameLen = u16(local, 26), extraLen = u16(local, 28);
    if (nameLen != member.name.size() || std::string_view(local).substr(kLocalSize) != member.name)
        throw ZipError("the local header of '" + member.name + "' names another member");
    const std::uint64_t data = member.localOffset + kLocalSize + nameLen + extraLen;
    if (data > source.size() || member.compressedSize > source.size() - data)
        throw ZipError("the data of '" + member.name + "' runs past the archive's end");
    const std::uint64_t dataEnd = data + member.compressedSize;
    DataSpan span{data, member.compressedSize, dataEnd};
    if (member.flags & 0x0008)
        span.end = descriptorEnd(source, member, dataEnd);
    return span;
}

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
    if (compressedSize > std::numeric_limits<std::uint64_t>::max() / kRatio - 1)
        return std::numeric_limits<std::uint64_t>::max();
    return compressedSize * kRatio + 1024;
}

std::vector<Piece> layoutReplacement(const Source& source, const Directory& dir, const Replacement& r)
{
    if (r.index >= dir.members.size())
        throw ZipError("no such member");
    const Member& old = dir.members[r.index];
    const DataSpan oldData = memberData(source, old);

    // The replaced member's record is its local header, its data and its
    // descriptor; whatever lies after it, listed or not, is copied.
    const std::uint64_t recordEnd = oldData.end;
    std::uint64_t nextRecord = dir.directoryOffset;
    for (const Member& m : dir.members)
        if (m.localOffset > old.localOffset)
            nextRecord = std::min(nextRecord, m.localOffset);
    if (recordEnd > nextRecord)
        throw ZipError("the data of '" + old.name + "' runs into the next member");

    const bool big = r.size >= kMax32 || r.compressedSize >= kMax32;
    std::string local;
    put32(local, kLocalSig);
    put16(local, big ? 45 : 20);
    put16(local, std::uint16_t(old.flags & 0x0800)); // keeps only "the name is UTF-8"
    put16(local, r.method);
    put16(local, r.dosTime);
    put16(local, r.dosDate);
    put32(local, r.crc);
    put32(local, big ? kMax32 : std::uint32_t(r.compressedSize));
    put32(local, big ? kMax32 : std::uint32_t(r.size));
    put16(local, std::uint16_t(old.name.size()));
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
    pieces.push_back({Piece::Kind::Copy, 0, old.localOffset, {}});
    pieces.push_back({Piece::Kind::Bytes, 0, 0, std::move(local)});
    pieces.push_back({Piece::Kind::ReplacementData, 0, r.compressedSize, {}});
    pieces.push_back({Piece::Kind::Copy, recordEnd, dir.directoryOffset - recordEnd, {}});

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
        std::string block;
        if (size64)
            put64(block, size);
        if (csize64)
            put64(block, csize);
        if (offset64)
            put64(block, offset);
        std::string extra = replaced ? withoutExtras(m.extra, {kZip64Extra, kNtfsTimesExtra, kUnixTimesExtra})
                                     : withoutExtras(m.extra, {kZip64Extra});
        if (!block.empty()) {
            std::string head;
            put16(head, kZip64Extra);
            put16(head, std::uint16_t(block.size()));
            extra = head + block + extra;
        }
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
    const bool end64 = dir.zip64 || count >= kMax16 || cdOffset >= kMax32 || cd.size() >= kMax32;
    std::string end;
    if (end64) {
        const std::uint64_t recordAt = cdOffset + cd.size();
        put32(end, kEnd64Sig);
        put64(end, kEnd64Size - 12);
        put16(end, 45);
        put16(end, 45);
        put32(end, 0);
        put32(end, 0);
        put64(end, count);
        put64(end, count);
        put64(end, cd.size());
        put64(end, cdOffset);
        put32(end, kLocator64Sig);
        put32(end, 0);
        put64(end, recordAt);
        put32(end, 1);
    }
    put32(end, kEndSig);
    put16(end, 0);
    put16(end, 0);
    put16(end, count >= kMax16 ? kMax16 : std::uint16_t(count));
    put16(end, count >= kMax16 ? kMax16 : std::uint16_t(count));
    put32(end, cd.size() >= kMax32 ? kMax32 : std::uint32_t(cd.size()));
    put32(end, cdOffset >= kMax32 ? kMax32 : std::uint32_t(cdOffset));
    put16(end, std::uint16_t(dir.comment.size()));
    end += dir.comment;
    pieces.push_back({Piece::Kind::Bytes, 0, 0, std::move(cd)});
    pieces.push_back({Piece::Kind::Bytes, 0, 0, std::move(end)});
    return pieces;
}

std::string replacementFault(const Source& before, const Source& after, const Member& old,
                             const Replacement& r)
{
    Directory now;
    DataSpan was, is;
    const Member* mission = nullptr;
    try {
        now = readDirectory(after);
        was = memberData(before, old);
        for (const Member& m : now.members)
            if (m.localOffset == old.localOffset && m.name == old.name)
                mission = &m;
        if (!mission)
            return "its members differ from the original's";
        is = memberData(after, *mission);
    } catch (const ZipError&) {
        return "it cannot be opened";
    }
    if (mission->method != r.method || mission->crc != r.crc || mission->size != r.size ||
        mission->compressedSize != r.compressedSize)
        return "its mission is not the saved text";

    // The bytes before the mission's record and those after it up to the
    // new directory are the old archive's, in their old order.
    const std::uint64_t tail = now.directoryOffset - is.end;
    if (was.end > before.size() || tail > before.size() - was.end ||
        !sameBytes(before, 0, after, 0, old.localOffset) || !sameBytes(before, was.end, after, is.end, tail))
        return "its members differ from the original's";

    // Then the old directory, walked entry by entry from there by each
    // entry's own length, must give the new one's entries in order, and the
    // end records and the comment reach the old archive's end.
    const std::uint64_t oldDirectory = was.end + tail;
    std::string rest;
    before.read(oldDirectory, std::size_t(before.size() - oldDirectory), rest);
    const std::int64_t shift = std::int64_t(is.end) - std::int64_t(was.end);
    std::size_t at = 0, i = 0;
    try {
        for (; at + 4 <= rest.size() && u32(rest, at) == kCentralSig; ++i) {
            Member e;
            at = parseEntry(rest, at, e);
            if (i >= now.members.size())
                return "its members differ from the original's";
            const Member& n = now.members[i];
            if (e.name != n.name || e.comment != n.comment || e.versionMadeBy != n.versionMadeBy ||
                e.internalAttributes != n.internalAttributes || e.externalAttributes != n.externalAttributes)
                return "its members differ from the original's";
            if (e.localOffset == old.localOffset) {
                if (&n != mission)
                    return "its members differ from the original's";
                continue;
            }
            const bool same = e.versionNeeded == n.versionNeeded && e.flags == n.flags &&
                              e.method == n.method && e.dosTime == n.dosTime && e.dosDate == n.dosDate &&
                              e.crc == n.crc && e.size == n.size && e.compressedSize == n.compressedSize &&
                              withoutExtras(e.extra, {kZip64Extra}) == withoutExtras(n.extra, {kZip64Extra});
            const bool placed = e.localOffset < old.localOffset ? n.localOffset == e.localOffset
                                : e.localOffset >= was.end
                                    ? n.localOffset == std::uint64_t(std::int64_t(e.localOffset) + shift)
                                    : false;
            if (!same || !placed)
                return "its member '" + e.name + "' is not the original's";
        }
    } catch (const ZipError&) {
        return "its members differ from the original's";
    }
    if (i != now.members.size())
        return "its members differ from the original's";
    if (at + kEnd64Size + kLocator64Size <= rest.size() && u32(rest, at) == kEnd64Sig)
        at += std::size_t(std::min<std::uint64_t>(12 + u64(rest, at + 4), rest.size())) + kLocator64Size;
    if (at + kEndSize > rest.size() || u32(rest, at) != kEndSig ||
        std::string_view(rest).substr(at + kEndSize) != now.comment)
        return "its members differ from the original's";
    return {};
}

} // namespace zrml::zip
