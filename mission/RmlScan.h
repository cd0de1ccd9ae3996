#pragma once
// The required-modules list (RML) of a mission text, found by its fixed
// markers, never by parsing Lua. Pure functions: no files, no host.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/MissionText.h"

namespace zrml::rml {

// Compared exactly, letter case included, as plain substrings.
inline constexpr std::string_view kStartMarker = "[\"requiredModules\"] =";
inline constexpr std::string_view kEndMarker = "end of [\"requiredModules\"]";
inline constexpr std::string_view kEntryOpener = "[\"";
inline constexpr std::string_view kValueSeparator = " = \"";
inline constexpr std::string_view kCommentOpener = "--";

// Index of the first line containing the start marker, if any.
std::optional<std::size_t> findStartLine(const MissionText& text);
// Index of the first line at or after start containing the end marker; 0 when
// there is none, so that no line lies between the two.
std::size_t findEndLine(const MissionText& text, std::size_t start);

// Entries lie strictly between these two lines; first == last when there is no RML.
struct RmlRange {
    std::size_t first = 0; // start line + 1
    std::size_t last = 0;  // the end line (exclusive)
};
RmlRange findRml(const MissionText& text);

// Blanks are all characters with a code of 32 or less.
std::string_view trimLeft(std::string_view line);
std::string_view trim(std::string_view line);

// t is a left-trimmed line: it begins with the entry opener and holds the value separator.
bool isActiveEntry(std::string_view t);
// t is a left-trimmed line as neutralise leaves an entry: the comment opener
// followed by the key (no blank, no hyphen), and '"]' right before the first
// value separator.
bool isNeutralisedEntry(std::string_view t);
// The module name cut from a left-trimmed entry line: from just after the first
// value separator, leaving off the line's last two characters (the closing quote
// and comma of the usual shape). Empty when nothing is left.
std::string_view moduleName(std::string_view t);

// Why turning the left-trimmed entry line t into a comment would break the
// mission or take more than the entry with it: the line also closes a table
// (the list's closing brace), holds more after the entry (another entry), or
// opens a string, comment or bracket that runs onto the next line. Empty
// when the entry lies wholly on its own line. Read from the line alone.
std::string_view whyNotRemovable(std::string_view t);

// The line with its first entry opener replaced by the comment opener.
std::string neutralise(std::string_view line);
// The line with its first comment opener replaced by the entry opener.
std::string restore(std::string_view line);

struct Entry {
    std::size_t line;         // 0-based index in the text
    std::string_view trimmed; // the left-trimmed line, valid until the text changes
    std::string_view name;    // module name, a piece of trimmed
};
// Active entries of the RML, in file order.
std::vector<Entry> activeEntries(const MissionText& text);
// Neutralised entries of the RML, in file order.
std::vector<Entry> neutralisedEntries(const MissionText& text);

} // namespace zrml::rml
