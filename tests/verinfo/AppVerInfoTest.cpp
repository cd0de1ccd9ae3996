/*
 * Exercises TAppVerInfo, which opens a program file and answers its version strings by block name.
 * Its constructor raises EVersionInfoError when the file holds no version block, while a block
 * that is found but damaged yields empty strings. Off Windows, the damage tests build a
 * VersionNode tree, serialise it with writeNode, wrap the bytes in an ELF section, write them to a
 * TempDir and read them back through TAppVerInfo. Other tests read the running executable or PE
 * files from peFile, and skip or leave out a PE file that was not built. On Windows the system API
 * does the reading, so the damage tests are compiled out there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/SystemMessage.h"
#endif

#include "tests/support/TestSupport.h"
#include "tests/verinfo/VersionFiles.h"
#include "verinfo/VersionBlock.h"
#ifndef _WIN32
#include "verinfo/ExecutableResources.h"
#endif
#include "verinfo/uAppVerInfo.h"

namespace zrml::test {
namespace {

using verinfo::VersionNode;

// The file version the build writes into the version table.
const std::u16string kVersion = u"" ZRML_PROJECT_VERSION;

// Widens each char on its own without decoding, so the paths passed in should be plain ASCII; a
// multi-byte UTF-8 character would become several wrong code units.
std::u16string u16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

using Accessor = std::u16string (TAppVerInfo::*)(const std::u16string&) const;
// Pairs each accessor with a label, which the two-translations test prints on failure. The loops
// call through these member pointers, so a new accessor is covered by them only once it is added
// here. Their order does not matter.
const std::vector<std::pair<const char*, Accessor>> kAccessors = {
    {"Comments", &TAppVerInfo::GetComments},
    {"InternalName", &TAppVerInfo::GetInternalName},
    {"ProductName", &TAppVerInfo::GetProductName},
    {"CompanyName", &TAppVerInfo::GetCompanyName},
    {"LegalCopyright", &TAppVerInfo::GetLegalCopyright},
    {"ProductVersion", &TAppVerInfo::GetProductVersion},
    {"FileDescription", &TAppVerInfo::GetFileDescription},
    {"LegalTrademarks", &TAppVerInfo::GetLegalTrademarks},
    {"PrivateBuild", &TAppVerInfo::GetPrivateBuild},
    {"FileVersion", &TAppVerInfo::GetFileVersion},
    {"OriginalFilename", &TAppVerInfo::GetOriginalFilename},
    {"SpecialBuild", &TAppVerInfo::GetSpecialBuild},
    {"Author", &TAppVerInfo::GetAuthor},
};

#ifndef _WIN32
// Blocks wrapped in ELF files, read by our own parser (Windows reads through
// the system's version API; DamagedPeFilesAreReadSafely covers it there).
std::vector<unsigned char> bytesOf(std::initializer_list<int> values)
{
    // Ints let the tests write plain hex literals; the cast keeps the low eight bits of each.
    std::vector<unsigned char> out;
    for (int v : values)
        out.push_back(static_cast<unsigned char>(v));
    return out;
}

// A block shaped like the program's own, built node by node so that a test can
// damage one node.
VersionNode sampleTree()
{
    // Nodes are copied into their parent's children, so each must be complete before it is put
    // there: the table goes into strings, then strings and vars go into the root. A later change
    // to table would not reach the tree.
    VersionNode table;
    table.key = u"040904E4";
    table.children = {verinfo::textNode(u"FileVersion", kVersion),
                      verinfo::textNode(u"CompanyName", u"Zorvelt RML developers")};
    VersionNode strings;
    strings.key = u"StringFileInfo";
    strings.children = {table};
    VersionNode vars;
    vars.key = u"VarFileInfo";
    // The array holds little-endian 16-bit pairs: 09 04 E4 04 reads as 0409 and 04E4, which
    // GetTranslation gives as 040904e4. That matches the table's key apart from letter case.
    vars.children = {verinfo::binaryNode(u"Translation", bytesOf({0x09, 0x04, 0xE4, 0x04}))};
    // 52 bytes is the size of VS_FIXEDFILEINFO, the fixed value that a version root carries. The
    // answers checked come from the child nodes, so zeros will do.
    VersionNode root = verinfo::binaryNode(u"VS_VERSION_INFO", std::vector<unsigned char>(52, 0));
    // The order matters to the damage test, which reaches the string table through children[0] and
    // the translation through children[1], and drops the last child to remove the translation.
    root.children = {strings, vars};
    return root;
}

// Offset of the node whose key is key.
std::size_t nodeOffset(const std::vector<unsigned char>& block, const std::u16string& key)
{
    // Keys are stored as UTF-16 little-endian with a terminating NUL. Including the NUL in the
    // pattern keeps a key from matching the start of a longer one.
    std::string pattern;
    for (char16_t c : key + u'\0') {
        pattern += char(c & 0xFF);
        pattern += char(c >> 8);
    }
    const std::string text(block.begin(), block.end());
    const auto at = text.find(pattern);
    EXPECT_NE(at, std::string::npos) << "no node with that key";
    // Three 16-bit fields (length, value length, type) stand before the key, so the node begins 6
    // bytes ahead of it. The result is therefore also the position of the node's length field,
    // which is what callers overwrite with set16.
    return at - 6;
}

// Stores the low 16 bits of v, low byte first, as the block's fields are laid out: 0x400 becomes
// 00 04. Both at and at + 1 must lie inside the block, since the indexing is unchecked.
void set16(std::vector<unsigned char>& block, std::size_t at, unsigned v)
{
    block[at] = static_cast<unsigned char>(v & 0xFF);
    block[at + 1] = static_cast<unsigned char>(v >> 8);
}

// What one read of a block gave. The two are asked for independently, so a case can expect an
// empty translation and still get the file version.
struct Answers {
    std::u16string translation;
    std::u16string fileVersion;
};

// Reads a block wrapped in an ELF file; every accessor is run with both the
// translation the block gives and the program's own key.
Answers readBlock(const TempDir& dir, const std::vector<unsigned char>& block)
{
    // The same name is reused, so each call replaces the file left by the one before within the
    // same directory.
    const std::string file = dir.file("block.elf");
    writeBytes(file, elfWithSection(verinfo::kElfSectionName, block));
    TAppVerInfo info(u16(file));
    // The file version is asked for with a fixed key rather than the translation just read;
    // otherwise a damaged translation would also hide whether the string table can still be read.
    Answers a{info.GetTranslation(), info.GetFileVersion(u"040904e4")};
    // These results are dropped on purpose: the calls only have to return, whatever the block
    // looks like. An exception here would leave the function and fail the test.
    for (const auto& [key, get] : kAccessors) {
        (info.*get)(a.translation);
        (info.*get)(u"040904e4");
    }
    return a;
}
#endif

TEST(AppVerInfo, ReadsTheProgramsOwnResource)
{
    // Reads the executable that is running the test, so the test binary itself has to carry the
    // version block.
    TAppVerInfo info(u16(selfExecutable()));
    const std::u16string t = info.GetTranslation();
    EXPECT_EQ(t, u"040904e4"); // the block itself is named 040904E4
    EXPECT_EQ(info.GetFileVersion(t), kVersion);
    EXPECT_EQ(info.GetProductVersion(t), u"2.0");
    EXPECT_EQ(info.GetFileDescription(t),
              u"Modification of a DCS World mission file (.miz) in order to modify "
              u"the Required Modules List (RML).");
    EXPECT_EQ(info.GetComments(t),
              u"Version 2 un-zips and re-zips the mission file automatically with the 7-Zip "
              u"tool (https://www.7-zip.org/).");
    EXPECT_EQ(info.GetCompanyName(t), u"Zorvelt RML developers");
    EXPECT_EQ(info.GetLegalCopyright(t), u"Copyright (C) 2026 Zorvelt RML developers");
    EXPECT_EQ(info.GetAuthor(t), u"Zorvelt RML developers");
    // A string with nothing to give comes back empty rather than raising an error.
    EXPECT_EQ(info.GetProductName(t), u"");
    EXPECT_EQ(info.GetInternalName(t), u"");
    // Both arguments differ in case from the spellings used elsewhere (040904e4, FileVersion),
    // which pins down that block names and string names match without regard to case.
    EXPECT_EQ(info.GetStringValue(u"040904E4", u"fileversion"), kVersion);
}

#ifndef _WIN32
// On Linux the build embeds the block itself; it must be the block that the
// resource compiler makes for Windows.
TEST(AppVerInfo, TheResourceCompilerBuildsTheSameBlockFromTheTable)
{
    const auto own = peFile("own.dll");
    if (!own)
        GTEST_SKIP() << "x86_64-w64-mingw32-windres was not found at build time";
    const auto fromCompiler = versionBlockOf(*own);
    const auto embedded = versionBlockOf(selfExecutable());
    // Both optionals are dereferenced below, so the test has to stop here if either block is
    // absent.
    ASSERT_TRUE(fromCompiler && embedded);
    // Compares the blocks byte for byte, so a difference in padding or node order fails even when
    // every string reads the same.
    EXPECT_EQ(*fromCompiler, *embedded);
    TAppVerInfo info(u16(*own));
    EXPECT_EQ(info.GetFileVersion(info.GetTranslation()), kVersion);
}
#endif

// With several translations GetTranslation joins the names with commas, and the joined text is not
// itself a block name. A caller has to pass one name at a time: "040904b0,040704b0" finds nothing,
// while "040704b0" gives the second block's strings. An empty name also finds nothing.
TEST(AppVerInfo, TwoTranslationsNameNoBlockTogether)
{
    const auto file = peFile("two-translations.dll");
    if (!file)
        GTEST_SKIP() << "x86_64-w64-mingw32-windres was not found at build time";
    TAppVerInfo info(u16(*file));
    const std::u16string t = info.GetTranslation();
    EXPECT_EQ(t, u"040904b0,040704b0");
    for (const auto& [key, get] : kAccessors)
        EXPECT_EQ((info.*get)(t), u"") << key;
    EXPECT_EQ(info.GetFileVersion(u"040904b0"), u"1.0.0.1");
    EXPECT_EQ(info.GetFileVersion(u"040704b0"), u"1.0.0.1 de");
    EXPECT_EQ(info.GetCompanyName(u"040704B0"), u"Testmacher");
    EXPECT_EQ(info.GetProductName(u"040904b0"), u"");
    EXPECT_EQ(info.GetFileVersion(u""), u"");
}

// Complements the program's own block, whose name is stored in upper case: here the lower-case
// name is the stored one, and both spellings must reach it.
TEST(AppVerInfo, LowerCaseBlockNameIsFoundByEitherCase)
{
    const auto file = peFile("single-translation.dll");
    if (!file)
        GTEST_SKIP() << "x86_64-w64-mingw32-windres was not found at build time";
    TAppVerInfo info(u16(*file));
    EXPECT_EQ(info.GetTranslation(), u"040904b0");
    EXPECT_EQ(info.GetProductName(u"040904b0"), u"Zorvelt Test");
    EXPECT_EQ(info.GetFileVersion(u"040904B0"), u"2.2.0.7 Beta");
}

#ifdef _WIN32
// The Windows twin: the system's version API decides; its code and text are
// what the reader raises.
TEST(AppVerInfo, FilesWithoutAVersionResourceRaiseTheSystemsMessage)
{
    TempDir dir;
    writeBytes(dir.file("notes.txt"), "just text\n");
    writeBytes(dir.file("empty"), "");
    std::vector<std::string> files = {dir.file("notes.txt"), dir.file("empty"), dir.file("missing.exe"),
                                      dir.file("missing\\a.exe")};
    // This file is added only if it was built; the remaining cases run either way.
    if (const auto pe = peFile("no-version.dll"))
        files.push_back(*pe);
    for (const auto& file : files) {
        try {
            TAppVerInfo info(u16(file));
            ADD_FAILURE() << file << " gave no error";
        } catch (const EVersionInfoError& e) {
            // The code differs with the kind of file, so the test asks only that it is set and
            // that the text is the system's own message for that code.
            EXPECT_NE(e.code(), 0) << file;
            EXPECT_EQ(e.what(), platform::systemMessage(DWORD(e.code()))) << file;
            EXPECT_STRNE(e.what(), "") << file;
        }
    }
}
#else
// Off Windows the reader supplies the messages itself, so they are fixed text. A file that is
// neither ELF nor PE has no resource section; a recognised file without a version block, or with
// an empty one, lacks the resource type; a missing directory reads the same as a missing file.
TEST(AppVerInfo, FilesWithoutAVersionResourceRaiseTheSystemsMessage)
{
    TempDir dir;
    writeBytes(dir.file("notes.txt"), "just text\n");
    writeBytes(dir.file("empty"), "");
    writeBytes(dir.file("other.elf"), elfWithSection(".data", bytesOf({1, 2, 3, 4})));
    writeBytes(dir.file("empty-section.elf"), elfWithSection(verinfo::kElfSectionName, {}));
    const std::string typeMissing = "The specified resource type cannot be found in the image file.";
    const std::string noSection = "The specified image file did not contain a resource section.";
    std::vector<std::pair<std::string, std::string>> cases = {
        {dir.file("notes.txt"), noSection},
        {dir.file("empty"), noSection},
        {dir.file("other.elf"), typeMissing},
        {dir.file("empty-section.elf"), typeMissing},
        {dir.file("missing.exe"), "The system cannot find the file specified."},
        {dir.file("missing/a.exe"), "The system cannot find the file specified."},
    };
    if (const auto pe = peFile("no-version.dll"))
        cases.emplace_back(*pe, typeMissing);
    for (const auto& [file, message] : cases) {
        try {
            TAppVerInfo info(u16(file));
            ADD_FAILURE() << file << " gave no error";
        } catch (const EVersionInfoError& e) {
            EXPECT_EQ(e.what(), message) << file;
        }
    }
}

// Each case damages one part of the block and states which answers survive. Damage to the root
// loses both; damage inside the string table leaves the translation, and damage to the translation
// leaves the file version, because the two sit in separate branches.
TEST(AppVerInfo, DamagedBlocksGiveEmptyAnswers)
{
    const std::vector<unsigned char> good = verinfo::writeNode(sampleTree());
    using Change = std::function<void(std::vector<unsigned char>&)>;
    // Makes a change that edits the tree and serialises it again, discarding the bytes passed in.
    // It suits edits that alter a node's contents, where patching finished bytes would mean moving
    // everything after them. The inner lambda copies edit, since the argument is gone by the time
    // the change runs.
    auto tree = [](const std::function<void(VersionNode&)>& edit) -> Change {
        return [edit](std::vector<unsigned char>& b) {
            VersionNode root = sampleTree();
            edit(root);
            b = verinfo::writeNode(root);
        };
    };
    // Steps from the root through StringFileInfo to the 040904E4 table. The explicit reference
    // return type matters here and in var: without it the lambda would return a copy and edits
    // would not reach the tree.
    VersionNode& (*table)(VersionNode&) = [](VersionNode& r) -> VersionNode& {
        return r.children[0].children[0];
    };
    VersionNode& (*var)(VersionNode&) = [](VersionNode& r) -> VersionNode& {
        return r.children[1].children[0];
    };
    struct Case {
        const char* name;
        Change change;
        std::u16string translation;
        std::u16string fileVersion;
    };
    // The byte patches write a node's first field, its length. 5 is below the 6-byte header; 10
    // leaves room for only two characters of the key FileVersion; 0x400 reaches beyond the
    // enclosing StringFileInfo. The intact case shows that the undamaged block gives both answers,
    // so the empty ones come from the damage.
    const std::vector<Case> cases = {
        {"intact", [](auto&) {}, u"040904e4", kVersion},
        {"root length 0", [](auto& b) { set16(b, 0, 0); }, u"", u""},
        {"root length below its header", [](auto& b) { set16(b, 0, 5); }, u"", u""},
        {"root length past the block", [](auto& b) { set16(b, 0, unsigned(b.size() + 1)); }, u"", u""},
        {"first child of length 0", [](auto& b) { set16(b, nodeOffset(b, u"StringFileInfo"), 0); }, u"", u""},
        {"string table past its parent", [](auto& b) { set16(b, nodeOffset(b, u"040904E4"), 0x400); },
         u"040904e4", u""},
        {"key running past its node", [](auto& b) { set16(b, nodeOffset(b, u"FileVersion"), 10); },
         u"040904e4", u""},
        {"translation longer than its node", tree([&](VersionNode& r) { var(r).valueLength = 200; }), u"",
         kVersion},
        {"translation of 10 bytes", tree([&](VersionNode& r) {
             // Ten bytes hold two whole four-byte pairs and two bytes over; the incomplete pair is
             // left out of the answer.
             var(r) = verinfo::binaryNode(
                 u"Translation", bytesOf({0x09, 0x04, 0xE4, 0x04, 0x07, 0x04, 0xB0, 0x04, 0x0C, 0x04}));
         }),
         u"040904e4,040704b0", kVersion},
        {"translation of 3 bytes", tree([&](VersionNode& r) {
             // Three bytes do not make one pair, so there is no translation to report.
             var(r) = verinfo::binaryNode(u"Translation", bytesOf({0x09, 0x04, 0xE4}));
         }),
         u"", kVersion},
        {"no translation array", tree([](VersionNode& r) { r.children.pop_back(); }), u"", kVersion},
        {"text without its NUL, a node following", tree([&](VersionNode& r) {
             // Removes the terminator and sets the stated length by hand, so the reader meets text
             // followed directly by the end of its node or by padding; the version must still come
             // back whole.
             VersionNode& v = table(r).children[0];
             v.value.pop_back(); // the NUL's two bytes
             v.value.pop_back();
             v.valueLength = 8;
         }),
         u"040904e4", kVersion},
        {"text length overstated", tree([&](VersionNode& r) { table(r).children[0].valueLength = 500; }),
         u"040904e4", kVersion},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so damage does not carry over to the next.
        std::vector<unsigned char> block = good;
        c.change(block);
        const Answers a = readBlock(dir, block);
        EXPECT_EQ(a.translation, c.translation) << c.name;
        EXPECT_EQ(a.fileVersion, c.fileVersion) << c.name;
    }
}

TEST(AppVerInfo, EveryTruncatedOrOverwrittenBlockIsReadSafely)
{
    const std::vector<unsigned char> good = verinfo::writeNode(sampleTree());
    TempDir dir;
    // Starts at 1 because an empty section counts as no version resource and raises instead. Each
    // shorter block is cut below the length its root states, so both answers must be empty.
    for (std::size_t n = 1; n < good.size(); ++n) {
        const Answers a = readBlock(dir, std::vector<unsigned char>(good.begin(), good.begin() + long(n)));
        EXPECT_EQ(a.translation, u"") << n;
        EXPECT_EQ(a.fileVersion, u"") << n;
    }
    // The answers are not compared here, as a changed byte may rightly change a string or leave it
    // alone. The check is that each read comes to an end without raising.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (const unsigned char v : std::initializer_list<unsigned char>{0x00, 0x01, 0x7F, 0xFF}) {
            std::vector<unsigned char> block = good;
            block[i] = v;
            readBlock(dir, block);
        }
    }
}

// Where the reader finds a block, the file holds all of it.
void expectBlockInsideFile(const std::string& file, const std::string& context)
{
    // ASSERT_GE returns from the function it stands in, which therefore has to be void; a failure
    // ends this helper, not its caller.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto where = verinfo::locateVersionBlock(fd);
    const auto size = std::uint64_t(lseek(fd, 0, SEEK_END));
    close(fd);
    // A nonzero error means no block was located, so offset and size are checked only without one.
    if (where.error == 0) {
        EXPECT_LE(where.offset + where.size, size) << context;
        EXPECT_LE(where.size, verinfo::kMaxBlockSize) << context;
    }
}

// The file around the block is damaged: the reader raises or gives the answers
// of the whole file, and never reads past what the file holds.
void checkDamagedContainers(const std::string& original)
{
    const std::string bytes = readBytes(original);
    TAppVerInfo whole(u16(original));
    const std::u16string t = whole.GetTranslation();
    const std::u16string version = whole.GetFileVersion(t);
    // An empty version would let the comparisons below pass without proving anything.
    ASSERT_FALSE(version.empty());
    TempDir dir;
    const std::string file = dir.file("damaged");
    // Each cut is all or nothing: if the file still opens, for example when only bytes after the
    // block are gone, both answers must equal those of the whole file. With the second loop, a
    // file of N bytes is written and read 2N times, so the original should be small.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        writeBytes(file, bytes.substr(0, n));
        expectBlockInsideFile(file, "cut at " + std::to_string(n));
        try {
            TAppVerInfo info(u16(file));
            EXPECT_EQ(info.GetTranslation(), t) << "cut at " << n;
            EXPECT_EQ(info.GetFileVersion(t), version) << "cut at " << n;
        } catch (const EVersionInfoError& e) {
            EXPECT_STRNE(e.what(), "");
        }
    }
    // Only the outcome is restricted here, not the answers: the inverted byte may lie in the
    // version text itself. EVersionInfoError is an accepted result, while any other exception
    // escapes and fails the test.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string damaged = bytes;
        damaged[i] = char(damaged[i] ^ 0xFF);
        writeBytes(file, damaged);
        expectBlockInsideFile(file, "byte " + std::to_string(i) + " inverted");
        try {
            TAppVerInfo info(u16(file));
            info.GetFileVersion(info.GetTranslation());
        } catch (const EVersionInfoError&) {
        }
    }
}

// Our own PE reader. (On Windows the system's version API reads the file;
// Wine's own faults on some damaged files now and then, which tells nothing
// of ours nor of Windows'.)
TEST(AppVerInfo, DamagedPeFilesAreReadSafely)
{
    const auto own = peFile("own.dll");
    if (!own)
        GTEST_SKIP() << "x86_64-w64-mingw32-windres was not found at build time";
    checkDamagedContainers(*own);
}
#endif

#ifndef _WIN32
// Reads four bytes as a little-endian number, starting from the highest: 78 56 34 12 gives
// 0x12345678. The cast to unsigned char stops a byte above 0x7F from being sign-extended over the
// others, and at() throws if the offset lies outside the file.
std::uint32_t get32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(i)));
    return v;
}

// The inverse of get32, with the same bounds check; it overwrites in place and does not grow the
// string.
void put32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + std::size_t(i)) = char((v >> (8 * i)) & 0xFF);
}

// A PE file whose section table and resource data entry claim more than the
// file holds: the reader refuses them before it allocates or reads anything.
TEST(AppVerInfo, PeSizesAreBoundByTheFile)
{
    const auto own = peFile("own.dll");
    if (!own)
        GTEST_SKIP() << "x86_64-w64-mingw32-windres was not found at build time";
    const std::string bytes = readBytes(*own);
    const auto good = versionBlockOf(*own);
    ASSERT_TRUE(good);

    // The .rsrc section's header, and the data entry (RVA, size) of the block.
    const std::size_t coff = get32(bytes, 0x3C) + 4;
    // The section table comes after the 20-byte COFF header and the optional header, whose size is
    // the 16-bit field at offset 16 of the COFF header.
    const std::size_t table = coff + 20 +
                              static_cast<std::size_t>(static_cast<unsigned char>(bytes[coff + 16]) |
                                                       static_cast<unsigned char>(bytes[coff + 17]) << 8);
    std::size_t rsrc = 0;
    // Section headers are 40 bytes each, with the name first. The bound keeps a whole header
    // inside the file.
    for (std::size_t at = table; at + 40 <= bytes.size(); at += 40)
        if (bytes.compare(at, 5, ".rsrc") == 0) {
            rsrc = at;
            break;
        }
    ASSERT_NE(rsrc, 0u);
    const std::uint32_t va = get32(bytes, rsrc + 12), rawPointer = get32(bytes, rsrc + 20);
    const std::size_t blockAt = bytes.find(*good);
    std::string entry(8, '\0');
    // Turns the block's file offset into an RVA by its distance from the section's raw data. With
    // va 0x3000, raw data at 0x600 and the block at 0x6A0, the entry holds 0x30A0. Searching for
    // that RVA and the size together finds the data entry without walking the resource directory.
    put32(entry, 0, std::uint32_t(va + (blockAt - rawPointer)));
    put32(entry, 4, std::uint32_t(good->size()));
    const std::size_t entryAt = bytes.find(entry);
    ASSERT_NE(entryAt, std::string::npos);

    // The cases separate the limits. Keeping blockAt + 8 bytes leaves only eight bytes of the
    // block in the file; a section size of 0xFFFFFFFF stops the section's own bound from catching
    // the error; and kMaxBlockSize + 1 is the smallest size over the cap.
    const struct {
        const char* what;
        std::uint32_t rawSize, blockSize;
        std::size_t keep; // bytes of the file kept
    } cases[] = {
        {"file cut inside the block", get32(bytes, rsrc + 16), std::uint32_t(good->size()), blockAt + 8},
        {"section claims 4 GiB, file cut", 0xFFFFFFFFu, std::uint32_t(good->size()), blockAt + 8},
        {"section and block claim 4 GiB", 0xFFFFFFFFu, 0xFFFFFF00u, bytes.size()},
        {"block one byte over the cap", 0xFFFFFFFFu, verinfo::kMaxBlockSize + 1, bytes.size()},
    };
    TempDir dir;
    const std::string file = dir.file("patched.dll");
    for (const auto& c : cases) {
        std::string patched = bytes;
        // Offset 16 of the section header is its raw data size, and offset 4 of the data entry is
        // the block size. Both are patched in the full copy before it is cut, so the offsets are
        // certain to exist.
        put32(patched, rsrc + 16, c.rawSize);
        put32(patched, entryAt + 4, c.blockSize);
        writeBytes(file, patched.substr(0, c.keep));
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const auto where = verinfo::locateVersionBlock(fd);
        close(fd);
        // Checks the locator's error code first and then that the constructor turns the failure
        // into an exception.
        EXPECT_EQ(where.error, verinfo::kErrorInvalidData) << c.what;
        EXPECT_THROW(TAppVerInfo(u16(file)), EVersionInfoError) << c.what;
    }
}

// Runs the same cuts and inversions on an ELF file. The sample block keeps it small, and as it is
// built here the test needs no resource compiler and does not skip.
TEST(AppVerInfo, DamagedElfFilesAreReadSafely)
{
    TempDir dir;
    writeBytes(dir.file("small.elf"),
               elfWithSection(verinfo::kElfSectionName, verinfo::writeNode(sampleTree())));
    checkDamagedContainers(dir.file("small.elf"));
}
#endif

} // namespace
} // namespace zrml::test
