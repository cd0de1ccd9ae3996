// The version block on any bytes: every value found lies inside the block.
// And a written resource read back: each string is found under its table and
// key, in any letter case of the key, and is the text that was written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "verinfo/VersionBlock.h"

namespace {

// The offset is checked first: only once it is at most the block's size can the subtraction in the
// second check not wrap round to a huge number.
void checkInside(std::span<const unsigned char> block, std::u16string_view path)
{
    const auto found = zrml::verinfo::queryValue(block, path);
    if (found) {
        FUZZ_CHECK(found->offset <= block.size());
        FUZZ_CHECK(found->availableSize <= block.size() - found->offset);
    }
}

// Each char becomes one code unit with no decoding, which is exact here because the keys passed in
// hold only A to Z.
std::u16string wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Folds each byte into A to Z by its remainder: 27 gives 1, so 'B'. The cast to unsigned char
// keeps the remainder from going negative for bytes above 127.
std::string letters(FuzzedDataProvider& in, std::size_t max)
{
    std::string s = in.ConsumeRandomLengthString(max);
    for (char& c : s)
        c = static_cast<char>('A' + static_cast<unsigned char>(c) % 26);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> block(data, size);
    for (const char16_t* path :
         {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904E4\\FileVersion",
          u"\\StringFileInfo\\040904e4\\CompanyName", u"\\\\StringFileInfo\\\\"})
        checkInside(block, path);

    FuzzedDataProvider in(data, size);
    zrml::verinfo::VersionResource resource;
    resource.translations.push_back({0x0409, 0x04E4});
    zrml::verinfo::StringTable table;
    table.name = u"040904E4";
    std::set<std::string> keys;
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < count; ++i) {
        std::string key = letters(in, 12);
        // A repeated key would make the lookup below ambiguous, so it is dropped like an empty
        // one; the table may then hold fewer than count strings.
        if (key.empty() || !keys.insert(key).second)
            continue;
        std::u16string text;
        const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, 40);
        // Units start at 1 because a zero would end the text early; unpaired surrogates can occur.
        for (std::size_t j = 0; j < length; ++j)
            text += char16_t(in.ConsumeIntegralInRange<unsigned>(1, 0xFFFF));
        table.strings.push_back({wide(key), text});
    }
    resource.tables.push_back(table);
    const std::vector<unsigned char> written = zrml::verinfo::writeVersionResource(resource);
    for (const auto& [key, text] : table.strings) {
        std::u16string lowerKey = key;
        // Adding 32 lowers a letter ('A' 65 to 'a' 97) only because letters gives nothing but
        // capitals.
        for (char16_t& c : lowerKey)
            c = char16_t(c + 32);
        const auto found = zrml::verinfo::queryValue(written, u"\\StringFileInfo\\040904e4\\" + lowerKey);
        FUZZ_CHECK(found && found->text);
        // Sizes are in bytes, two to a code unit. This check must come before the memcpy, which
        // reads that many bytes from the block.
        FUZZ_CHECK(found->availableSize >= 2 * text.size());
        std::u16string read(text.size(), u'\0');
        std::memcpy(read.data(), written.data() + found->offset, 2 * text.size());
        FUZZ_CHECK(read == text);
    }
    return 0;
}
