/*
 * Checks reading an archive's directory, replacing one member and deflating its new text, on
 * archives built in memory. A replacement goes through the real chain: read the directory, deflate
 * the text, lay out the pieces and join them; the result is then read back and compared with the
 * old archive. Other tests spoil single bytes at known places in the ZIP records and expect a
 * ZipError. The end-record search, the unpacker and the deflater's block and sink handling have
 * tests of their own.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/support/ZipFixture.h"
#include "zip/Deflate.h"
#include "zip/ZipArchive.h"

namespace zrml::zip {
namespace {

using test::FixtureArchive;
using test::FixtureMember;

// Text that deflates like a mission: repeated structure with varying numbers.
std::string missionLike(std::size_t bytes, unsigned seed = 7)
{
    // The seed lets a test make a replacement that differs from the text it replaces, while each
    // run still gets the same bytes.
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < bytes)
        text += "        [\"x\"] = " + std::to_string(rng() % 100000) + ",\n";
    text.resize(bytes);
    return text;
}

// The archive's bytes once member `index` is replaced by text, deflated.
std::string replaced(const std::string& bytes, std::size_t index, const std::string& text)
{
    const MemorySource source(bytes);
    const Directory dir = readDirectory(source);
    // Small blocks of 32768 bytes make even these test texts span several of them, so the replaced
    // member is a stream joined from parts.
    ParallelDeflate deflate(6, 3, 32768);
    deflate.write(text);
    const Deflated packed = deflate.finish();
    // The layout is given only numbers, not the packed bytes: it needs the CRC and both sizes to
    // write the records, and leaves a place for the data.
    Replacement r;
    r.index = index;
    r.crc = packed.crc;
    r.size = packed.size;
    r.compressedSize = packed.compressedSize;
    std::string out;
    // The pieces are joined in order. A Copy is a range of the old archive, a Bytes piece carries
    // newly written records, and the remaining kind marks where the deflated data goes.
    for (const Piece& p : layoutReplacement(source, dir, r)) {
        if (p.kind == Piece::Kind::Copy)
            out.append(bytes, std::size_t(p.offset), std::size_t(p.size));
        else
            out += p.kind == Piece::Kind::Bytes ? p.bytes : packed.joined();
    }
    return out;
}

// Every member's text, read back through this module.
std::vector<std::pair<std::string, std::string>> contents(const std::string& bytes)
{
    const MemorySource source(bytes);
    std::vector<std::pair<std::string, std::string>> out;
    for (const Member& m : readDirectory(source).members) {
        const DataSpan span = memberData(source, m);
        std::string stored;
        source.read(span.offset, std::size_t(span.size), stored);
        const std::string text = unpackMember(m.method, stored, m.size);
        // Checks the CRC against the directory for each member, so a comparison of contents also
        // proves that the records describe their data.
        EXPECT_EQ(crc32Of(text), m.crc) << m.name;
        out.emplace_back(m.name, text);
    }
    return out;
}

// One way an archive can be laid out, with the name a failing check prints.
struct Shape {
    const char* name;
    FixtureArchive archive;
};

// Each shape holds exactly one member named mission, which the replacement test looks up; a new
// shape must do the same.
std::vector<Shape> shapes()
{
    using test::archiveOf;
    using test::member;
    const std::string dict = "dictionary = {}\n";
    const FixtureMember mission = member("mission", missionLike(200000));
    std::vector<Shape> out;
    out.push_back(
        {"plain", archiveOf({member("l10n/DEFAULT/dictionary", dict), mission, member("options", "o")})});
    // Here the replaced member goes from stored to deflated, and the empty member has no data
    // between its header and the next record.
    out.push_back({"stored members", archiveOf({member("a", "stored bytes", 0), member("mission", "short", 0),
                                                member("b", "", 0)})});

    FixtureMember described = mission, bare = member("after", dict);
    described.descriptor = true;
    bare.descriptor = true;
    // The signature before a descriptor is optional in the format, so both forms occur here, this
    // one on the last member.
    bare.descriptorSignature = false;
    out.push_back({"data descriptors", archiveOf({member("before", dict), described, bare})});

    FixtureMember wide = mission, wideOther = member("z", dict);
    // The members are small; the wide fields are used although the sizes would fit in 32 bits.
    wide.zip64 = wideOther.zip64 = true;
    FixtureArchive zip64 = archiveOf({wideOther, wide});
    zip64.zip64End = true;
    out.push_back({"zip64 entries and end", zip64});
    FixtureMember wideDescribed = wide;
    wideDescribed.descriptor = true;
    out.push_back({"zip64 with descriptor", archiveOf({wideDescribed, member("y", dict)})});

    FixtureMember utf8 = member("kn\xc3\xa4ul", dict);
    // Bit 11 marks the name and comment as UTF-8. The oem member below has the byte 0x84 in its
    // name, which is not valid UTF-8 there, so names have to pass through as bytes.
    utf8.flags = 0x0800;
    utf8.comment = "member comment";
    FixtureArchive commented = archiveOf({utf8, mission, member("oem \x84", dict)});
    commented.comment = "archive comment";
    out.push_back({"comments and UTF-8 names", commented});

    FixtureArchive reordered = archiveOf({member("a", dict), mission, member("c", dict)});
    // The directory lists the members in reverse of how they lie in the file, so an entry's index
    // says nothing about which record comes next.
    reordered.directoryOrder = {2, 1, 0};
    out.push_back({"directory order differs", reordered});
    FixtureArchive stub = archiveOf({mission, member("b", dict)});
    // These 14 bytes push the first local header away from offset 0; they have to survive the
    // replacement.
    stub.prefix = "SFX stub bytes";
    out.push_back({"bytes before the first member", stub});
    // With no other member, nothing is there to copy before or after the replaced one.
    out.push_back({"mission alone", archiveOf({mission})});
    return out;
}

TEST(ZipArchive, ReplacesOneMemberAndKeepsEveryOtherByteOfEveryShape)
{
    const std::string text = missionLike(300000, 11);
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        const std::string before = test::zipBytes(shape.archive);
        const MemorySource source(before);
        const Directory dir = readDirectory(source);
        // Fatal on a mismatch, because the checks below index the members.
        ASSERT_EQ(dir.members.size(), shape.archive.members.size());
        const std::size_t index = findMember(dir, "mission").value();

        const std::string after = replaced(before, index, text);
        // The expected result is the old contents with one text swapped. Comparing the whole lists
        // then covers names, order and texts at once.
        auto was = contents(before);
        const auto now = contents(after);
        was[index].second = text;
        EXPECT_EQ(now, was);

        // Every other member's local record is the same bytes, and the
        // directory keeps its order and comments.
        const MemorySource newSource(after);
        const Directory newDir = readDirectory(newSource);
        EXPECT_EQ(newDir.comment, dir.comment);
        EXPECT_EQ(newDir.zip64, dir.zip64);
        for (std::size_t i = 0; i < dir.members.size(); ++i) {
            EXPECT_EQ(newDir.members[i].name, dir.members[i].name);
            EXPECT_EQ(newDir.members[i].comment, dir.members[i].comment);
            if (i == index)
                continue;
            // The local headers may have names and extra fields of varying length, so memberData
            // is asked where each member's data starts.
            const DataSpan a = memberData(source, dir.members[i]),
                           b = memberData(newSource, newDir.members[i]);
            // Compares from the local header to the end of the data. The offsets are taken from
            // each archive's own directory, since members after the replaced one move when its
            // size changes.
            EXPECT_EQ(before.substr(std::size_t(dir.members[i].localOffset),
                                    std::size_t(a.offset + a.size - dir.members[i].localOffset)),
                      after.substr(std::size_t(newDir.members[i].localOffset),
                                   std::size_t(b.offset + b.size - newDir.members[i].localOffset)));
            EXPECT_EQ(newDir.members[i].flags, dir.members[i].flags);
        }
        // Bit 3 announces a data descriptor. The new CRC and sizes are known before the header is
        // written, so the bit must be clear even when the old member had it.
        EXPECT_EQ(newDir.members[index].flags & 0x0008, 0) << "the new member has no descriptor";
        EXPECT_TRUE(after.starts_with(shape.archive.prefix));
    }
}

TEST(ZipArchive, RefusesDamagedAndHostileArchivesWithAReason)
{
    const std::string good =
        test::zipBytes(test::archiveOf({test::member("a", "alpha"), test::member("mission", "text")}));
    const MemorySource goodSource(good);
    const Directory dir = readDirectory(goodSource);
    // The offsets below build on this. A directory entry has 46 fixed bytes and then its name, so
    // the second entry starts at cd + 46 + 1, after the one-letter name `a`.
    const std::size_t cd = std::size_t(dir.directoryOffset);

    std::string sharedHeader = good; // the second entry points at the first's header
    // Field 42 of an entry is its local header's offset. The first record is far shorter than 256
    // bytes, so clearing the lowest byte makes the offset 0.
    sharedHeader[cd + 46 + 1 + 42 + 0] = 0;
    std::string misnamed = good; // the local header of `a` names `b`
    // A local header has 30 fixed bytes, so its name starts at index 30.
    misnamed[30] = 'b';
    std::string longData = good; // `mission` claims more stored bytes than there are
    // Field 20 is the compressed size; 0x7f in its third byte adds 127 * 65536, about 8 million
    // bytes.
    longData[cd + 46 + 1 + 20 + 2] = '\x7f';
    std::string spanned = good;
    // Without a comment the end record is the last 22 bytes. Field 4 is the number of this disk,
    // which is 0 in a single-file archive.
    spanned[good.size() - 22 + 4] = 1;
    std::string manyEntries = good;
    // Field 10 is the total count of entries, raised here from 2 to 127.
    manyEntries[good.size() - 22 + 10] = '\x7f';
    std::string outside = good;
    // Field 16 is the directory's offset, moved about 8 million bytes on, past the end.
    outside[good.size() - 22 + 16 + 2] = '\x7f';

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a zip", std::string(100, 'x')},
        {"cut before the end record", good.substr(0, good.size() - 3)},
        {"cut inside the directory", good.substr(0, cd + 10) + good.substr(good.size() - 22)},
        {"spanned", spanned},
        {"more entries than the directory holds", manyEntries},
        {"directory outside the file", outside},
        {"two entries share a local header", sharedHeader},
        {"local header names another member", misnamed},
        {"data past the end", longData},
        {"two members named mission",
         test::zipBytes(test::archiveOf({test::member("mission", "a"), test::member("mission", "b")}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MemorySource source(c.bytes);
        // Goes through all the steps a replacement takes, since some damage shows only in a later
        // one. Each member's data is located, because the misnamed header belongs to `a`, not to
        // the member being replaced.
        const auto readWhole = [&] {
            const Directory d = readDirectory(source);
            for (const Member& m : d.members)
                memberData(source, m);
            Replacement r;
            r.index = findMember(d, "mission").value();
            layoutReplacement(source, d, r);
        };
        // Only a ZipError will do: an empty result from findMember would throw another type from
        // value() and fail the check.
        EXPECT_THROW(readWhole(), ZipError);
    }
}

// The reader takes the last record whose comment fits; a watch waits for one
// whose comment reaches exactly to the end, which a writer leaves last.
TEST(ZipArchive, EndRecordSearchFindsTheRecordThatEndsTheFile)
{
    const std::string whole = test::zipBytes(test::archiveOf({test::member("mission", "text")}));
    test::FixtureArchive withComment = test::archiveOf({test::member("mission", "text")});
    withComment.comment = "hello";
    const std::string commented = test::zipBytes(withComment);
    // A comment that holds a record of its own, which fits but ends early.
    test::FixtureArchive withRecordInComment = test::archiveOf({test::member("mission", "text")});
    // The signature and 18 zeros make a complete 22-byte record with a comment length of 0. It
    // ends 8 bytes before the file does, so it fits but does not reach the end.
    withRecordInComment.comment = std::string("PK\x05\x06", 4) + std::string(18, '\0') + "12345678";
    const std::string recordInComment = test::zipBytes(withRecordInComment);
    // The comment has 4 + 18 + 8 = 30 bytes, so the real record starts 52 bytes before the end and
    // the inner one 22 bytes after it.
    const std::uint64_t realRecord = recordInComment.size() - 22 - withRecordInComment.comment.size();

    const struct {
        const char* name;
        std::string bytes;
        // What each search should find, or nothing. With junk after the end only the fitting
        // search succeeds; a comment of 5 bytes with 3 left fails both.
        std::optional<std::uint64_t> reaching, fitting;
    } cases[] = {
        {"whole", whole, whole.size() - 22, whole.size() - 22},
        {"with a comment", commented, commented.size() - 27, commented.size() - 27},
        {"a record inside the comment", recordInComment, realRecord, realRecord + 22},
        {"one byte short", whole.substr(0, whole.size() - 1), std::nullopt, std::nullopt},
        {"half written", whole.substr(0, whole.size() / 2), std::nullopt, std::nullopt},
        {"comment cut short", commented.substr(0, commented.size() - 2), std::nullopt, std::nullopt},
        {"bytes after the end", whole + "junk", std::nullopt, whole.size() - 22},
        {"empty", "", std::nullopt, std::nullopt},
        {"not an archive", std::string(100, 'x'), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MemorySource source(c.bytes);
        EXPECT_EQ(findEndRecord(source, true), c.reaching);
        EXPECT_EQ(findEndRecord(source), c.fitting);
    }
}

TEST(ZipArchive, UnpackRefusesDataThatIsNotWhatTheDirectorySays)
{
    const std::string text = missionLike(5000);
    const std::string zipped = test::zipBytes(test::archiveOf({test::member("mission", text)}));
    const MemorySource source(zipped);
    const Member m = readDirectory(source).members.at(0);
    const DataSpan span = memberData(source, m);
    std::string stored;
    source.read(span.offset, std::size_t(span.size), stored);

    // Shows that the data is good, so each refusal below comes from the one thing changed.
    EXPECT_EQ(unpackMember(kDeflated, stored, text.size()), text);
    EXPECT_THROW(unpackMember(kDeflated, stored, text.size() + 1), ZipError);
    EXPECT_THROW(unpackMember(kDeflated, stored, text.size() - 1), ZipError);
    EXPECT_THROW(unpackMember(kDeflated, stored.substr(0, stored.size() / 2), text.size()), ZipError);
    std::string damaged = stored;
    // Sets the first block's type to the reserved value 3, which no decoder accepts.
    damaged[0] = '\xff';
    EXPECT_THROW(unpackMember(kDeflated, damaged, text.size()), ZipError);
    // A size no deflate stream of this length can give is refused before
    // anything is allocated for it.
    EXPECT_THROW(unpackMember(kDeflated, stored, std::uint64_t(1) << 40), ZipError);
    EXPECT_THROW(unpackMember(9, stored, text.size()), ZipError);
    // Stored data must have exactly the declared size: 3 bytes are not 4.
    EXPECT_THROW(unpackMember(kStored, "abc", 4), ZipError);
}

TEST(ParallelDeflate, GivesOneStreamOfTheWholeInputWhateverTheBlocks)
{
    // The cases sit on the edges of blocks: no input, part of one, exactly 2 * 32768 with no short
    // block at the end, and 1000003 bytes, which make 30 full blocks and a short one. Level 0
    // packs without compressing.
    const struct {
        const char* name;
        std::size_t bytes, block;
        unsigned threads;
        int level;
    } cases[] = {
        {"empty", 0, 32768, 2, 6},
        {"under a block", 1000, 32768, 4, 6},
        {"exactly two blocks", 65536, 32768, 3, 6},
        {"many blocks", 1000003, 32768, 4, 1},
        {"stored level", 200000, 32768, 2, 0},
        {"one thread", 300000, 40000, 1, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = missionLike(c.bytes, unsigned(c.bytes));
        ParallelDeflate deflate(c.level, c.threads, c.block);
        // Pieces of odd sizes, as the text's writer hands them.
        for (std::size_t at = 0; at < text.size(); at += 7777)
            deflate.write(std::string_view(text).substr(at, 7777));
        const Deflated out = deflate.finish();
        EXPECT_EQ(out.size, text.size());
        EXPECT_EQ(out.crc, crc32Of(text));
        EXPECT_EQ(unpackMember(kDeflated, out.joined(), text.size()), text);

        // Through a sink the same stream comes, in order, and nothing stays.
        std::string streamed;
        ParallelDeflate sunk(c.level, c.threads, c.block, [&](std::string_view p) { streamed += p; });
        // One write here against many above: the output must not depend on how the input was cut.
        sunk.write(text);
        // The blocks may still be in work until finish returns, so the streamed text is compared
        // only afterwards.
        const Deflated rest = sunk.finish();
        EXPECT_TRUE(rest.pieces.empty());
        EXPECT_EQ(rest.compressedSize, streamed.size());
        EXPECT_EQ(rest.crc, out.crc);
        EXPECT_EQ(streamed, out.joined());
    }
}

TEST(ParallelDeflate, PrimedBlocksCostAlmostNothingAgainstOneStream)
{
    const std::string text = missionLike(4 << 20);
    // A block one byte larger than the text keeps it whole, which gives the single stream to
    // measure against.
    ParallelDeflate one(6, 1, text.size() + 1);
    one.write(text);
    // Blocks of 1 MiB cut the 4 MiB text into four.
    ParallelDeflate many(6, 4, 1 << 20);
    many.write(text);
    const std::size_t whole = one.finish().compressedSize, parts = many.finish().compressedSize;
    // Cutting may cost less than one percent: against 1000000 bytes in one stream, the parts must
    // stay under 1010000.
    EXPECT_LT(double(parts), double(whole) * 1.01);
}

} // namespace
} // namespace zrml::zip
