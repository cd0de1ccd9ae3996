// The settings file on any bytes: reads never fail, and a write changes only
// its own key: the value reads back as written (in a UTF-16 file, as UTF-16
// holds it), every other key as before.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "settings/IniFile.h"
#include "text/Utf.h"

namespace {

const std::string& scratchFile()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zrml-fuzz-ini-XXXXXX";
        if (!mkdtemp(dir.data()))
            std::abort();
        return dir + "/settings.ini";
    }();
    return path;
}

// A section or key name the write accepts and the read finds: letters,
// digits and underscores, never empty.
std::string name(FuzzedDataProvider& in)
{
    static const char kChars[] = "AaBbZz09_";
    std::string out(1, kChars[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kChars - 2)]);
    const std::size_t extra = in.ConsumeIntegralInRange<std::size_t>(0, 3);
    for (std::size_t i = 0; i < extra; ++i)
        out += kChars[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kChars - 2)];
    return out;
}

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string section = name(in), key = name(in), otherSection = name(in), otherKey = name(in);
    // A value without blanks or quotes at its ends, short of the cap, reads back exactly.
    std::string value = in.ConsumeRandomLengthString(64);
    for (char& c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            c = '.';
    while (!value.empty() &&
           (value.front() == ' ' || value.front() == '\t' || value.front() == '"' || value.front() == '\''))
        value.erase(0, 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    const std::string content = in.ConsumeRemainingBytesAsString();
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out << content;
    }

    zrml::TIniFile ini(scratchFile());
    const std::string before = ini.ReadString(otherSection, otherKey, "\x01");
    int number = 0;
    ini.ReadInteger(section, key, 0);
    zrml::parseProfileInteger(content, number);

    ini.WriteString(section, key, value);
    // A UTF-16 file holds what UTF-16 can: bytes that start no UTF-8
    // sequence come back as U+FFFD.
    const bool utf16 = content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF");
    const std::string readBack =
        utf16 ? zrml::text::utf16ToUtf8(zrml::text::utf8ToUtf16(value, true), zrml::text::LoneSurrogate::Keep)
              : value;
    FUZZ_CHECK(ini.ReadString(section, key, "\x01") == readBack);
    if (!(sameName(section, otherSection) && sameName(key, otherKey)))
        FUZZ_CHECK(ini.ReadString(otherSection, otherKey, "\x01") == before);
    ini.WriteInteger(section, key, -12345);
    FUZZ_CHECK(ini.ReadInteger(section, key, 0) == -12345);
    return 0;
}
