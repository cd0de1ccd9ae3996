#include "settings/IniFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ReplaceFile.h"
#include "text/Ascii.h"
#include "text/Paths.h"
#include "text/Utf.h"

namespace zrml {

namespace {

using text::trim;

// Far above what the windows' sections need: a larger file is not ours.
constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

bool sameName(std::string_view a, std::string_view b)
{
    return text::equalsIgnoringAsciiCase(a, b);
}

// How the file's text is held: as Windows reads a profile file, in the code
// page's bytes, or in UTF-16 after its byte-order mark. A write keeps it.
enum class Encoding { Bytes, Utf16LE, Utf16BE };

// UTF-16 text (its mark taken off) as UTF-8; a lone surrogate keeps its
// three-byte form, so that a write gives it back unit for unit.
std::string utf16AsUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    text::appendUtf16AsUtf8(
        out, bytes.size() / 2,
        [&](std::size_t i) {
            const auto a = std::uint8_t(bytes[2 * i]), b = std::uint8_t(bytes[2 * i + 1]);
            return char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
        },
        text::LoneSurrogate::Keep);
    return out;
}

std::string encoded(const std::string& text, Encoding encoding)
{
    if (encoding == Encoding::Bytes)
        return text;
    const bool bigEndian = encoding == Encoding::Utf16BE;
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    text::utf8ToUtf16Units(
        text,
        [&](char16_t unit) {
            const char high = char(unit >> 8), low = char(unit & 0xFF);
            out += bigEndian ? high : low;
            out += bigEndian ? low : high;
        },
        true);
    return out;
}

// The file's lines. Only a regular file of a settings file's size is read;
// anything else at the name (a FIFO, a device, a folder, a huge file) reads
// as missing. refusal, when given, gets why such a file or one that cannot be
// read must not be replaced by a write.
std::vector<std::string> readLines(const std::string& fileName, std::string* refusal = nullptr,
                                   Encoding* encoding = nullptr)
{
    std::vector<std::string> lines;
    std::string bytes;
    errno = 0;
    const platform::SmallFileRead read = platform::readSmallFile(fileName, kMaxSettingsFileBytes, bytes);
    const int err = errno ? errno : EIO;
    if (read != platform::SmallFileRead::Read) {
        if (refusal && read == platform::SmallFileRead::NotAFile)
            *refusal = "not a regular file";
        else if (refusal && read == platform::SmallFileRead::TooLarge)
            *refusal = "larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes, no settings file";
        else if (refusal && read == platform::SmallFileRead::Unreadable)
            *refusal = std::strerror(err);
        return lines;
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        bytes = utf16AsUtf8(std::string_view(bytes).substr(2), bigEndian);
        if (encoding)
            *encoding = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

// Section name of a header line "[name]", or nothing for other lines.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const auto close = line.find(']');
    return trim(line.substr(0, close));
}

// Key name of a line "key=value", or nothing for lines without '='.
std::optional<std::string_view> keyOf(std::string_view line)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(0, eq));
}

struct KeyPlace {
    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> keyLine;
    std::size_t sectionEnd = 0; // one past the last non-empty line of the section
};

KeyPlace locate(const std::vector<std::string>& lines, const std::string& section, const std::string& key)
{
    KeyPlace place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i])) {
            if (place.sectionLine)
                break;
            if (sameName(*name, trim(section))) {
                place.sectionLine = i;
                place.sectionEnd = i + 1;
            }
            continue;
        }
        if (!place.sectionLine)
            continue;
        if (!trim(lines[i]).empty())
            place.sectionEnd = i + 1;
        if (!place.keyLine) {
            const auto name = keyOf(lines[i]);
            if (name && sameName(*name, trim(key)))
                place.keyLine = i;
        }
    }
    return place;
}

[[noreturn]] void writeError(const std::string& fileName, const std::string& reason)
{
    throw std::runtime_error("Cannot write the settings file \"" + fileName + "\": " + reason);
}

} // namespace

bool parseProfileInteger(const std::string& text, int& value)
{
    std::string_view t = trim(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    unsigned base = 10;
    if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    } else if (!t.empty() && t[0] == '$') {
        base = 16;
        t.remove_prefix(1);
    }
    if (t.empty())
        return false;
    const long long limit =
        negative ? -static_cast<long long>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    long long magnitude = 0;
    for (const char c : t) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const
{
    int value = def;
    return parseProfileInteger(ReadString(section, key, std::string()), value) ? value : def;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const
{
    const auto lines = readLines(fileName_);
    const auto place = locate(lines, section, key);
    if (!place.keyLine)
        return def;
    const std::string& line = lines[*place.keyLine];
    std::string_view value = trim(std::string_view(line).substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, text::utf8PrefixLength(value, kMaxValueChars)));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (value.find_first_of("\r\n") != std::string::npos)
        writeError(fileName_, "the value of " + key + " holds a line break");
    if (trim(section).empty() || section.find_first_of("]\r\n") != std::string::npos || trim(key).empty() ||
        key.find_first_of("=\r\n") != std::string::npos)
        writeError(fileName_, "invalid section or key name");

    // A file that is there but cannot be read is never overwritten with a new one.
    std::string refusal;
    Encoding encoding = Encoding::Bytes;
    auto lines = readLines(fileName_, &refusal, &encoding);
    if (!refusal.empty())
        writeError(fileName_, refusal);
    const auto place = locate(lines, section, key);
    if (place.keyLine) {
        std::string& line = lines[*place.keyLine];
        line = std::string(keyOf(line).value()) + "=" + value;
    } else if (place.sectionLine) {
        lines.insert(lines.begin() + std::ptrdiff_t(place.sectionEnd), key + "=" + value);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + value);
    }

    std::string bytes;
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    std::string reason;
    if (!platform::replaceFileContents(fileName_, encoded(bytes, encoding), reason))
        writeError(fileName_, reason);
}

std::string settingsFileFor(const std::string& exePath)
{
    return ChangeFileExt(exePath, ".ini");
}

} // namespace zrml
