// The ZIP container on any bytes: reading never fails but by ZipError, and
// an archive it reads can have its `mission` replaced, giving an archive that
// reads back with the same members in the same order and the new text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ZipPieces.h"
#include "zip/Deflate.h"
#include "zip/ZipArchive.h"

using namespace zrml::zip;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const MemorySource source(bytes);
    try {
        const Directory dir = readDirectory(source);
        for (const Member& m : dir.members)
            FUZZ_CHECK(m.localOffset < dir.directoryOffset);
        const auto index = findMember(dir, "mission");
        if (!index)
            return 0;
        const Member& m = dir.members[*index];
        const DataSpan span = memberData(source, m);
        FUZZ_CHECK(span.offset + span.size <= bytes.size());
        // The streamed inflate refuses by ZipError alone, never hands on a
        // byte past the declared size, and gives the whole text or none.
        // Inflating is zlib's business; only small claims are tried here.
        if (m.size <= (1u << 20)) {
            std::uint64_t seen = 0;
            const Inflated got =
                inflateMember(source, span, m.method, m.size, m.crc, [&](std::string_view block) {
                    seen += block.size();
                    FUZZ_CHECK(seen <= m.size);
                    return true;
                });
            FUZZ_CHECK(got.complete && got.size == m.size && seen == m.size && got.crc == m.crc);
        }

        const std::string text = "mission = {}\n";
        ParallelDeflate deflate(6, 1);
        deflate.write(text);
        const Deflated packed = deflate.finish();
        Replacement r;
        r.index = *index;
        r.crc = packed.crc;
        r.size = packed.size;
        r.compressedSize = packed.compressedSize;
        const std::string out = assemble(bytes, layoutReplacement(source, dir, r), packed.joined());
        const MemorySource written(out);
        const Directory now = readDirectory(written);
        FUZZ_CHECK(now.members.size() == dir.members.size());
        for (std::size_t i = 0; i < now.members.size(); ++i)
            FUZZ_CHECK(now.members[i].name == dir.members[i].name);
        const Member& mission = now.members[*index];
        const DataSpan newSpan = memberData(written, mission);
        std::string stored;
        written.read(newSpan.offset, std::size_t(newSpan.size), stored);
        FUZZ_CHECK(unpackMember(mission.method, stored, mission.size) == text);
        std::string streamed;
        inflateMember(written, newSpan, mission.method, mission.size, mission.crc,
                      [&](std::string_view block) {
                          streamed += block;
                          return true;
                      });
        FUZZ_CHECK(streamed == text);
        FUZZ_CHECK(mission.crc == crc32Of(text));
    } catch (const ZipError&) {
    }
    return 0;
}
