#pragma once
// The settings file in the manner of Windows' private profile files: every
// read looks at the file as it is on disk, every write goes to disk at once.
//
// - Section and key names are compared without regard to ASCII letter case;
//   blanks (spaces, tabs) around names and values are not part of them. The
//   first section and the first key of a name count.
// - A value enclosed in a matching pair of single or double quotes is read
//   without them, and is cut to 2047 characters (UTF-8 sequences count as one).
// - Lines end in LF or CR LF on reading; the file is written with CR LF.
// - A file that begins with a UTF-16 byte-order mark (little- or big-endian)
//   is read as UTF-16 and written back so, with its mark (a value's bytes that
//   start no UTF-8 sequence go in as U+FFFD); any other file is bytes of the
//   code page, as Windows reads it.
// - A missing or unreadable file reads as if every key were missing.
// - A write keeps every other line as it was: a key is updated in its own line,
//   a new key is added at the end of its section, a new section at the end of
//   the file. The file is replaced as a whole, so a failed write leaves it as it
//   was; the error (std::runtime_error) names the file.
#include <string>

namespace zrml {

class TIniFile {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    // Decimal, or hexadecimal after "0x", "0X" or "$", with an optional sign
    // before either ("-12", "+0x1F4", "-$10"). Anything else, an empty value or
    // a number outside the range of int gives def.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;

    // Writes the value as decimal text.
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // A value with a line break would split into lines of its own and is refused,
    // as are section names with ']' and key names with '=' or line breaks.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

    static constexpr std::size_t kMaxValueChars = 2047;

private:
    std::string fileName_;
};

// The settings file beside an executable: its full path with the extension
// replaced by ".ini" (appended when the name has none). That is the portable
// place; the running program asks settingsFileOfProgram (SettingsLocation.h).
std::string settingsFileFor(const std::string& exePath);

// The integer text rules of ReadInteger; false (value untouched) when text is not one.
bool parseProfileInteger(const std::string& text, int& value);

} // namespace zrml
