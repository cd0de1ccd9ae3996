/*
 * Builds ZIP archives in memory as byte strings. zipBytes goes over the members twice: the first
 * pass writes local headers and data and notes where they landed, the second writes the directory
 * from those notes, and the end records follow. The functions in hostile mostly take such an
 * archive and overwrite or append bytes at offsets counted from the ZIP record layouts, so they
 * depend on the exact names, and on the lack of comments and extra fields, that threeMembers
 * gives.
 */
#include "tests/support/ZipFixture.h"

#include <zlib.h>

#include <numeric>
#include <stdexcept>

namespace zrml::test {

namespace {

// Low byte first, as ZIP fields are stored, whatever the machine's own order: 0x0304 goes out as
// 04 03. Bits above the sixteenth are dropped, which wrappedCount relies on.
void put16(std::string& out, std::uint32_t v)
{
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
void put64(std::string& out, std::uint64_t v)
{
    put32(out, std::uint32_t(v));
    put32(out, std::uint32_t(v >> 32));
}

std::string deflateRaw(const std::string& in)
{
    z_stream s{};
    // Negative window bits give a raw deflate stream, without the zlib header and checksum that
    // have no place in ZIP data.
    if (deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound leaves room for the whole result, so the single Z_FINISH call below can reach
    // Z_STREAM_END; the unused tail is cut off afterwards.
    std::string out(deflateBound(&s, uLong(in.size())) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    if (deflate(&s, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

} // namespace

FixtureMember member(std::string name, std::string bytes, std::uint16_t method)
{
    FixtureMember m;
    m.name = std::move(name);
    m.bytes = std::move(bytes);
    m.method = method;
    return m;
}

FixtureArchive archiveOf(std::vector<FixtureMember> members)
{
    FixtureArchive a;
    a.members = std::move(members);
    return a;
}

std::string zipBytes(const FixtureArchive& archive)
{
    std::string out = archive.prefix;
    struct Placed {
        std::uint64_t offset;
        std::uint32_t crc;
        std::string data;
    };
    std::vector<Placed> placed;
    for (const FixtureMember& m : archive.members) {
        Placed p;
        // Taken before the header is written and counted from the start of the string, so a prefix
        // of 10 bytes puts the first member at 10.
        p.offset = out.size();
        p.crc =
            std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(m.bytes.data()), uInt(m.bytes.size())));
        p.data = m.method == 8 ? deflateRaw(m.bytes) : m.bytes;
        const std::uint16_t flags = std::uint16_t(m.flags | (m.descriptor ? 0x0008 : 0));
        put32(out, 0x04034b50);
        put16(out, m.zip64 ? 45 : 20);
        put16(out, flags);
        put16(out, m.method);
        put16(out, 0x6000); // 12:00:00
        put16(out, 0x5a21); // 2025-01-01
        put32(out, m.descriptor ? 0 : p.crc);
        // A descriptor wins over ZIP64 here: zeros, not the 0xffffffff that points to the extra
        // field.
        put32(out, m.descriptor ? 0 : m.zip64 ? 0xffffffff : std::uint32_t(p.data.size()));
        put32(out, m.descriptor ? 0 : m.zip64 ? 0xffffffff : std::uint32_t(m.bytes.size()));
        put16(out, std::uint32_t(m.name.size()));
        put16(out, m.zip64 ? 20 : 0);
        out += m.name;
        if (m.zip64) {
            put16(out, 1);
            put16(out, 16);
            // The extra field has the unpacked size first, the reverse of the header.
            put64(out, m.descriptor ? 0 : m.bytes.size());
            put64(out, m.descriptor ? 0 : p.data.size());
        }
        out += p.data;
        if (m.descriptor) {
            if (m.descriptorSignature)
                put32(out, 0x08074b50);
            put32(out, p.crc);
            if (m.zip64) {
                put64(out, p.data.size());
                put64(out, m.bytes.size());
            } else {
                put32(out, std::uint32_t(p.data.size()));
                put32(out, std::uint32_t(m.bytes.size()));
            }
        }
        placed.push_back(std::move(p));
    }
    std::vector<std::size_t> order = archive.directoryOrder;
    if (order.empty()) {
        order.resize(archive.members.size());
        std::iota(order.begin(), order.end(), 0);
    }
    const std::uint64_t cdAt = out.size();
    for (std::size_t i : order) {
        const FixtureMember& m = archive.members[i];
        const Placed& p = placed[i];
        put32(out, 0x02014b50);
        // A 3 in the high byte marks Unix as the maker, which makes the upper half of the external
        // attributes below a file mode.
        put16(out, m.unixMode ? (3 << 8 | 20) : 20);
        put16(out, m.zip64 ? 45 : 20);
        put16(out, std::uint16_t(m.flags | (m.descriptor ? 0x0008 : 0)));
        put16(out, m.method);
        put16(out, 0x6000);
        put16(out, 0x5a21);
        put32(out, p.crc);
        // Real sizes even for a member with a descriptor; with ZIP64 they move to the extra field
        // together with the offset: 4 + 3 * 8 = 28 bytes.
        put32(out, m.zip64 ? 0xffffffff : std::uint32_t(p.data.size()));
        put32(out, m.zip64 ? 0xffffffff : std::uint32_t(m.bytes.size()));
        put16(out, std::uint32_t(m.name.size()));
        put16(out, m.zip64 ? 28 : 0);
        put16(out, std::uint32_t(m.comment.size()));
        put16(out, 0);
        put16(out, 0);
        put32(out, m.unixMode << 16);
        put32(out, m.zip64 ? 0xffffffff : std::uint32_t(p.offset));
        out += m.name;
        if (m.zip64) {
            put16(out, 1);
            put16(out, 24);
            put64(out, m.bytes.size());
            put64(out, p.data.size());
            put64(out, p.offset);
        }
        out += m.comment;
    }
    const std::uint64_t cdSize = out.size() - cdAt;
    const std::uint64_t count = archive.members.size();
    if (archive.zip64End) {
        const std::uint64_t recordAt = out.size();
        put32(out, 0x06064b50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, cdSize);
        put64(out, cdAt);
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, recordAt);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // All ones send the reader to the ZIP64 record; without one the count is cut to 16 bits.
    put16(out, archive.zip64End ? 0xffff : std::uint32_t(count));
    put16(out, archive.zip64End ? 0xffff : std::uint32_t(count));
    put32(out, archive.zip64End ? 0xffffffff : std::uint32_t(cdSize));
    put32(out, archive.zip64End ? 0xffffffff : std::uint32_t(cdAt));
    put16(out, std::uint32_t(archive.comment.size()));
    out += archive.comment;
    return out;
}

namespace hostile {

namespace {

void set16(std::string& bytes, std::size_t at, std::uint32_t v)
{
    std::string b;
    put16(b, v);
    bytes.replace(at, 2, b);
}
void set32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    std::string b;
    put32(b, v);
    bytes.replace(at, 4, b);
}
std::uint32_t get32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    // From the highest byte down; the cast keeps a byte such as 0xff from being sign-extended over
    // the others.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return v;
}

FixtureArchive threeMembers(const std::string& mission)
{
    return archiveOf({member("a", "alpha", 0), member("mission", mission), member("options", "omega")});
}

// The directory entry of the archive's second member, `mission`.
std::string missionEntry(const std::string& bytes, std::size_t cdAt)
{
    // The entry of `a` comes first, 46 fixed bytes and a one-letter name; the one wanted is 46
    // bytes and the 7 of `mission`.
    const std::size_t at = cdAt + 46 + 1;
    return bytes.substr(at, 46 + 7);
}

} // namespace

std::string wrappedCount(const std::string& mission)
{
    FixtureArchive a;
    for (int i = 0; i < 65536; ++i)
        a.members.push_back(member("l10n/DEFAULT/f" + std::to_string(i), std::to_string(i), 0));
    // Added last, so a reader that trusts the count of 1 stops after the first entry and never
    // comes to it.
    a.members.push_back(member("mission", mission));
    return zipBytes(a);
}

std::string zip64Disagrees(const std::string& mission)
{
    std::string bytes = zipBytes(threeMembers(mission));
    // With no archive comment the end record is exactly the last 22 bytes; its field at 16 is the
    // directory's offset.
    std::string end = bytes.substr(bytes.size() - 22);
    bytes.resize(bytes.size() - 22);
    const std::uint64_t cdAt = get32(end, 16);
    // After the true directory, a directory of `mission` alone that the ZIP64
    // records name; the end record keeps the true numbers.
    const std::uint64_t copyAt = bytes.size();
    const std::string entry = missionEntry(bytes, std::size_t(cdAt));
    bytes += entry;
    const std::uint64_t recordAt = bytes.size();
    put32(bytes, 0x06064b50);
    put64(bytes, 44);
    put16(bytes, 45);
    put16(bytes, 45);
    put32(bytes, 0);
    put32(bytes, 0);
    put64(bytes, 1);
    put64(bytes, 1);
    put64(bytes, entry.size());
    put64(bytes, copyAt);
    put32(bytes, 0x07064b50);
    put32(bytes, 0);
    put64(bytes, recordAt);
    put32(bytes, 1);
    return bytes + end;
}

std::string endRecordInComment(const std::string& mission)
{
    std::string bytes = zipBytes(threeMembers(mission));
    const std::size_t end = bytes.size() - 22;
    // The comment: a directory of `mission` alone and its own end record.
    const std::string entry = missionEntry(bytes, get32(bytes, end + 16));
    // Copied while its comment length is still 0, so it ends the file as a complete end record.
    std::string fake = bytes.substr(end);
    set16(fake, 8, 1);
    set16(fake, 10, 1);
    set32(fake, 12, std::uint32_t(entry.size()));
    set32(fake, 16, std::uint32_t(bytes.size()));
    // The true record's comment now covers both: 53 + 22 = 75 bytes.
    set16(bytes, end + 20, std::uint32_t(entry.size() + fake.size()));
    return bytes + entry + fake;
}

std::string overlappingMember(const std::string& mission)
{
    std::string bytes = zipBytes(threeMembers(mission));
    const std::size_t end = bytes.size() - 22;
    const std::size_t cdAt = get32(bytes, end + 16);
    // `options` is the third member: its local header ends the mission's record.
    std::size_t third = cdAt;
    // Steps over the entries of `a` and `mission` by the name length at 28: 47 and 53 bytes.
    for (int i = 0; i < 2; ++i)
        third += 46 + std::size_t(std::uint8_t(bytes[third + 28]) | std::uint8_t(bytes[third + 29]) << 8);
    // From the byte after the first local header and its one-letter name up to the offset that the
    // third entry gives for `options`.
    const std::size_t dataAt = 30 + 1, claimEnd = get32(bytes, third + 42);
    const std::string claimed = bytes.substr(dataAt, claimEnd - dataAt);
    const auto crc =
        std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(claimed.data()), uInt(claimed.size())));
    // The CRC is at 14 in the local header, which starts the file, and at 16 in the directory
    // entry; the two sizes follow it and are equal because the member is stored.
    for (const std::size_t at : {std::size_t(14), cdAt + 16}) {
        set32(bytes, at, crc);
        set32(bytes, at + 4, std::uint32_t(claimed.size()));
        set32(bytes, at + 8, std::uint32_t(claimed.size()));
    }
    return bytes;
}

} // namespace hostile

} // namespace zrml::test
