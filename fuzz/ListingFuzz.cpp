// 7-Zip's technical listing on any text: the parser never fails but by
// giving nothing, and every member it gives has a path.
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "sevenzip/ArchiveCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto members = zrml::parseTechnicalListing(text))
        for (const auto& m : *members)
            FUZZ_CHECK(!m.path.empty());
    // CRC-32 of the ZIP format: the check value of "123456789" is CBF43926,
    // and a sum over two pieces is the sum over the whole.
    FUZZ_CHECK(zrml::crc32(0, "123456789") == 0xCBF43926u);
    const std::size_t half = size / 2;
    FUZZ_CHECK(zrml::crc32(zrml::crc32(0, text.substr(0, half)), text.substr(half)) == zrml::crc32(0, text));
    return 0;
}
