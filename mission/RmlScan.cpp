#include "mission/RmlScan.h"

#include "text/Ascii.h"

namespace zrml::rml {

namespace {

std::string replaceFirst(std::string_view line, std::string_view from, std::string_view to)
{
    std::string out(line);
    const auto at = out.find(from);
    if (at != std::string::npos)
        out.replace(at, from.size(), to);
    return out;
}

template <typename Test> std::vector<Entry> entriesWhere(const MissionText& text, Test&& test)
{
    std::vector<Entry> out;
    const RmlRange range = findRml(text);
    for (std::size_t i = range.first; i < range.last; ++i) {
        const std::string_view t = trimLeft(text.line(i));
        if (test(t))
            out.push_back(Entry{i, t, moduleName(t)});
    }
    return out;
}

} // namespace

std::optional<std::size_t> findStartLine(const MissionText& text)
{
    // A text read in part holds every line a marker can be on.
    for (std::size_t i = text.firstHeld(); i < text.heldEnd(); ++i)
        if (text.line(i).find(kStartMarker) != std::string_view::npos)
            return i;
    return std::nullopt;
}

std::size_t findEndLine(const MissionText& text, std::size_t start)
{
    for (std::size_t i = start; i < text.heldEnd(); ++i)
        if (text.line(i).find(kEndMarker) != std::string_view::npos)
            return i;
    return 0;
}

RmlRange findRml(const MissionText& text)
{
    const auto start = findStartLine(text);
    if (!start)
        return {};
    const std::size_t end = findEndLine(text, *start);
    return end > *start ? RmlRange{*start + 1, end} : RmlRange{};
}

std::string_view trimLeft(std::string_view line)
{
    return text::trimLeft(line, text::Blanks::Control);
}

std::string_view trim(std::string_view line)
{
    return text::trim(line, text::Blanks::Control);
}

bool isActiveEntry(std::string_view t)
{
    return t.starts_with(kEntryOpener) && t.find(kValueSeparator) != std::string_view::npos;
}

bool isNeutralisedEntry(std::string_view t)
{
    // What neutralise leaves of an entry: the comment opener right before the
    // key, and the key's closing quote and bracket before the value separator.
    // Ordinary comments ("-- text", "---") have a blank or hyphen after it.
    if (!t.starts_with(kCommentOpener) || t.size() <= kCommentOpener.size())
        return false;
    const char next = t[kCommentOpener.size()];
    if (text::isBlank(next, text::Blanks::Control) || next == '-')
        return false;
    const auto sep = t.find(kValueSeparator);
    if (sep == std::string_view::npos || sep < 2 || t.substr(sep - 2, 2) != "\"]")
        return false;
    // A line commented out whole by hand ("--[\"A\"] = ...") is no
    // neutralised entry: the entry opener in its place would make it
    // "[\"[\"A\"]", which no longer loads. The restored line must be an entry
    // standing wholly on its own line.
    const std::string restored = restore(t);
    return next != '[' && whyNotRemovable(restored).empty();
}

std::string_view moduleName(std::string_view t)
{
    const auto sep = t.find(kValueSeparator);
    if (sep == std::string_view::npos)
        return {};
    // With p the 1-based position of the separator, the name starts at p + 4
    // and runs for length - p - 5 characters.
    const auto p = static_cast<long long>(sep) + 1;
    const auto length = static_cast<long long>(t.size());
    const long long start = p + 4;
    long long count = length - p - 5;
    if (start > length || count < 1)
        return {};
    if (count > length - start + 1)
        count = length - start + 1;
    return t.substr(std::size_t(start - 1), std::size_t(count));
}

namespace {

// At t[at] a long bracket opens ("[[", "[=[", ...): the index just past its
// matching close on this line, or npos when it runs on.
std::size_t pastLongBracket(std::string_view t, std::size_t at)
{
    std::size_t level = 0;
    std::size_t i = at + 1;
    while (i < t.size() && t[i] == '=')
        ++level, ++i;
    const std::string close = "]" + std::string(level, '=') + "]";
    const std::size_t end = t.find(close, i + 1);
    return end == std::string_view::npos ? end : end + close.size();
}

bool opensLongBracket(std::string_view t, std::size_t at)
{
    std::size_t i = at + 1;
    while (i < t.size() && t[i] == '=')
        ++i;
    return t[at] == '[' && i < t.size() && t[i] == '[';
}

} // namespace

std::string_view whyNotRemovable(std::string_view t)
{
    constexpr std::string_view kRunsOn = "its string runs onto the next line";
    int depth = 0;          // brackets opened on this line and not closed
    bool separated = false; // the entry's own ',' or ';' was passed
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"' || c == '\'') {
            if (separated)
                return "its line holds more after the entry";
            std::size_t j = i + 1;
            while (j < t.size() && t[j] != c)
                j += t[j] == '\\' ? std::size_t(2) : std::size_t(1);
            if (j >= t.size())
                return kRunsOn;
            i = j;
            continue;
        }
        if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') {
            // A comment to the end of the line stays one; a block comment
            // would lose its opening and run on as code.
            if (i + 2 < t.size() && opensLongBracket(t, i + 2) &&
                pastLongBracket(t, i + 2) == std::string_view::npos)
                return "its line opens a comment that runs onto the next line";
            break;
        }
        if (c == ']' || c == '}' || c == ')') {
            if (--depth < 0)
                return c == '}' ? "its line also holds the list's closing brace"
                                : "its line closes more than the entry";
            continue;
        }
        if (text::isBlank(c, text::Blanks::Control))
            continue;
        if (separated)
            return c == '[' ? "its line holds another entry too" : "its line holds more after the entry";
        if (c == '[' && opensLongBracket(t, i)) {
            const std::size_t past = pastLongBracket(t, i);
            if (past == std::string_view::npos)
                return kRunsOn;
            i = past - 1;
            continue;
        }
        if (c == '[' || c == '{' || c == '(') {
            ++depth;
            continue;
        }
        if ((c == ',' || c == ';') && depth == 0)
            separated = true;
    }
    return depth > 0 ? "its entry runs onto the next line" : std::string_view();
}

std::string neutralise(std::string_view line)
{
    return replaceFirst(line, kEntryOpener, kCommentOpener);
}

std::string restore(std::string_view line)
{
    return replaceFirst(line, kCommentOpener, kEntryOpener);
}

std::vector<Entry> activeEntries(const MissionText& text)
{
    return entriesWhere(text, isActiveEntry);
}

std::vector<Entry> neutralisedEntries(const MissionText& text)
{
    return entriesWhere(text, isNeutralisedEntry);
}

} // namespace zrml::rml
