// The .reg parser on any bytes, and a written key read back: a text value
// written as a quoted text (with its escapes) or as hex(1)/hex(2) UTF-16LE
// bytes reads back as that text, under the key and name in any letter case.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/AnsiText.h"
#include "platform/RegFile.h"

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

std::string hexUtf16(const std::u16string& text)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (char16_t c : text + u'\0')
        for (unsigned byte : {unsigned(c & 0xFF), unsigned(c >> 8)}) {
            if (!out.empty())
                out += ',';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
    return out;
}

// Printable ASCII: the bytes that reach a text value unchanged.
std::string printable(FuzzedDataProvider& in, std::size_t max, const char* avoid = "")
{
    std::string out = in.ConsumeRandomLengthString(max);
    for (char& c : out)
        if (c < 0x20 || c > 0x7E || std::string_view(avoid).find(c) != std::string_view::npos)
            c = '_';
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int form = in.ConsumeIntegralInRange<int>(0, 2);
    std::string key = printable(in, 24, "[]\\;");
    while (!key.empty() && (key.front() == ' ' || key.front() == '-'))
        key.erase(0, 1);
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    if (key.empty())
        key = "k";
    const std::string name = printable(in, 16);
    const std::string value = printable(in, 48);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    (void)zrml::platform::parseRegFile(rest);

    const std::u16string wide = zrml::platform::fromAnsi(value);
    std::string file =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\" + key + "]\r\n";
    file += "\"" + escaped(name) + "\"=";
    if (form == 0)
        file += "\"" + escaped(value) + "\"\r\n";
    else
        file += std::string(form == 1 ? "hex(1):" : "hex(2):") + hexUtf16(wide) + "\r\n";
    const auto hive = zrml::platform::parseRegFile(file);
    FUZZ_CHECK(hive.has_value());
    const auto k = hive->keys.find("hkey_local_machine\\software\\" + lower(key));
    FUZZ_CHECK(k != hive->keys.end());
    const auto v = k->second.find(lower(name));
    FUZZ_CHECK(v != k->second.end());
    FUZZ_CHECK(v->second.isText && v->second.text == wide);
    return 0;
}
