/*
 * Turns an archive's report into one flat string and back. The encoder writes the fields without
 * names in a fixed order, and takeReport reads them through a Reader in that same order, so a
 * change on one side needs the same change on the other. A failed read sticks in the Reader:
 * callers may read on and ask ok() once, before they use the result.
 */
#include "cli/WorkerReport.h"

#include <charconv>

namespace zrml::cli {

namespace {

constexpr std::string_view kMagic = "zorvelt-rml-report 1\n";

// "abc" goes out as "3:abc" and an empty text as "0:". The reader goes by the count, so a colon or
// newline inside the text does not end it.
void put(std::string& out, std::string_view text)
{
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

void putNumber(std::string& out, std::size_t n)
{
    put(out, std::to_string(n));
}

void putEntries(std::string& out, const std::vector<EntryInfo>& entries)
{
    putNumber(out, entries.size());
    for (const EntryInfo& e : entries) {
        putNumber(out, e.line);
        put(out, e.module);
        put(out, e.active ? "1" : "0");
        put(out, e.text);
    }
}

class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}

    bool ok() const { return ok_; }
    std::string_view rest() const { return rest_; }

    std::string text()
    {
        std::size_t size = 0;
        const auto colon = rest_.find(':');
        // The digits must reach right up to the colon, and the size must fit what follows it:
        // "4:ab" fails, as only 2 bytes are left. The colon lies inside rest_, so the subtraction
        // cannot wrap.
        if (!ok_ || colon == std::string_view::npos ||
            std::from_chars(rest_.data(), rest_.data() + colon, size).ptr != rest_.data() + colon ||
            size > rest_.size() - colon - 1) {
            ok_ = false;
            return {};
        }
        std::string value(rest_.substr(colon + 1, size));
        rest_.remove_prefix(colon + 1 + size);
        return value;
    }

    std::size_t number()
    {
        const std::string t = text();
        std::size_t n = 0;
        if (t.empty() || std::from_chars(t.data(), t.data() + t.size(), n).ptr != t.data() + t.size())
            ok_ = false;
        return n;
    }

    std::vector<EntryInfo> entries()
    {
        std::vector<EntryInfo> out;
        const std::size_t count = number();
        // The count reserves no memory. If it promises more entries than the text holds, the first
        // failed read ends the loop; the half-filled entry is still appended, but takeReport then
        // discards the whole report.
        for (std::size_t i = 0; ok_ && i < count; ++i) {
            EntryInfo e;
            e.line = number();
            e.module = text();
            e.active = text() == "1";
            e.text = text();
            out.push_back(std::move(e));
        }
        return out;
    }

private:
    std::string_view rest_;
    bool ok_ = true;
};

} // namespace

std::string encodeWorkerReport(const ArchiveReport& r)
{
    std::string out(kMagic);
    put(out, r.path);
    put(out, r.outcome);
    put(out, r.reason);
    putEntries(out, r.entries);
    putEntries(out, r.changed);
    put(out, r.backup);
    putNumber(out, r.log.size());
    for (const std::string& line : r.log)
        put(out, line);
    return out;
}

namespace {

// One report from the start of text, which then holds what follows it.
std::optional<ArchiveReport> takeReport(std::string_view& text)
{
    if (!text.starts_with(kMagic))
        return std::nullopt;
    Reader in(text.substr(kMagic.size()));
    ArchiveReport r;
    r.path = in.text();
    r.outcome = in.text();
    r.reason = in.text();
    r.entries = in.entries();
    r.changed = in.entries();
    r.backup = in.text();
    const std::size_t lines = in.number();
    for (std::size_t i = 0; in.ok() && i < lines; ++i)
        r.log.push_back(in.text());
    if (!in.ok())
        return std::nullopt;
    // The caller's view moves on only after a complete report, so a failed attempt leaves it where
    // it was.
    text = in.rest();
    return r;
}

} // namespace

std::optional<ArchiveReport> decodeWorkerReport(std::string_view text)
{
    auto r = takeReport(text);
    if (!r || !text.empty())
        return std::nullopt;
    return r;
}

std::string encodeWorkerMessages(std::string_view messages)
{
    std::string out;
    put(out, messages);
    return out;
}

std::vector<WorkerReport> decodeWorkerReports(std::string_view text)
{
    std::vector<WorkerReport> out;
    while (auto r = takeReport(text)) {
        Reader in(text);
        std::string messages = in.text();
        // A report whose messages are cut short is dropped with them; the pairs before it are
        // kept.
        if (!in.ok())
            break;
        text = in.rest();
        out.push_back({std::move(*r), std::move(messages)});
    }
    return out;
}

} // namespace zrml::cli
