// What the built-in engine promises on any bytes: an archive it accepts
// comes out with every member but `mission` as it was, byte for byte (its
// local header, data and descriptor, and its directory entry's fields), in
// the same order, and the engine's own check of the copy agrees. A member
// whose data reached over the mission's record, or a directory read short,
// breaks it.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ZipPieces.h"
#include "zip/Deflate.h"
#include "zip/ZipArchive.h"

using namespace zrml::zip;

namespace {

// Reads what the layout wrote; any failure is the writer's fault.
Directory readWritten(const Source& written)
{
    try {
        return readDirectory(written);
    } catch (const ZipError& e) {
        std::fprintf(stderr, "the written archive cannot be read: %s\n", e.what());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const MemorySource source(bytes);
    Directory dir;
    Replacement r;
    std::string out, stored;
    try {
        dir = readDirectory(source);
        const auto index = findMember(dir, "mission");
        if (!index)
            return 0;
        ParallelDeflate deflate(6, 1);
        deflate.write("mission = {}\n");
        const Deflated packed = deflate.finish();
        r.index = *index;
        r.crc = packed.crc;
        r.size = packed.size;
        r.compressedSize = packed.compressedSize;
        stored = packed.joined();
        out = assemble(bytes, layoutReplacement(source, dir, r), stored);
    } catch (const ZipError&) {
        return 0; // refused: the archive stays as it is
    }

    const MemorySource written(out);
    const Directory now = readWritten(written);
    FUZZ_CHECK(now.members.size() == dir.members.size());
    FUZZ_CHECK(now.comment == dir.comment);
    for (std::size_t i = 0; i < dir.members.size(); ++i) {
        const Member &a = dir.members[i], &b = now.members[i];
        FUZZ_CHECK(a.name == b.name && a.comment == b.comment);
        if (i == r.index)
            continue;
        FUZZ_CHECK(a.crc == b.crc && a.size == b.size && a.compressedSize == b.compressedSize &&
                   a.method == b.method && a.flags == b.flags && a.versionNeeded == b.versionNeeded &&
                   a.externalAttributes == b.externalAttributes);
        const DataSpan was = memberData(source, a), is = memberData(written, b);
        FUZZ_CHECK(bytes.compare(std::size_t(a.localOffset), std::size_t(was.end - a.localOffset), out,
                                 std::size_t(b.localOffset), std::size_t(is.end - b.localOffset)) == 0);
    }
    const Member& mission = now.members[r.index];
    FUZZ_CHECK(mission.crc == r.crc && mission.compressedSize == stored.size());
    const DataSpan span = memberData(written, mission);
    FUZZ_CHECK(out.compare(std::size_t(span.offset), std::size_t(span.size), stored) == 0);
    FUZZ_CHECK(replacementFault(source, written, dir.members[r.index], r).empty());
    return 0;
}
