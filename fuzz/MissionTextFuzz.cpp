// The mission text, the RML scan and the neutralisation on any bytes:
// - a load followed by a save changes only the line breaks (text without a
//   mark), or saves the same bytes a second time (text with a mark);
// - neutralising an active entry changes only its first `["` into `--`, and
//   only on its own line; restoring that line gives the entry back; an entry
//   of the usual shape alone on its line is never kept back;
// - read in blocks, the text holds the same table and line count, and its
//   rewrite gives the bytes of the whole text's save.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "mission/RmlScan.h"
#include "text/MissionText.h"
#include "text/TextStream.h"

namespace {

// Every line ended by CR LF, whatever break it had (CR LF, LF or a lone CR).
std::string withCrLf(std::string_view bytes)
{
    std::string out;
    std::size_t i = 0;
    bool open = false;
    while (i < bytes.size()) {
        const char c = bytes[i++];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < bytes.size() && bytes[i] == '\n')
                ++i;
            out += "\r\n";
            open = false;
        } else {
            out += c;
            open = true;
        }
    }
    if (open)
        out += "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    zrml::MissionText text;
    text.loadFromBytes(bytes);
    const std::string saved = text.toBytes();
    if (text.encoding() == zrml::TextEncoding::Ansi) {
        FUZZ_CHECK(saved == withCrLf(bytes));
    } else {
        if (text.encoding() == zrml::TextEncoding::Utf8Bom)
            FUZZ_CHECK(saved == "\xEF\xBB\xBF" + withCrLf(bytes.substr(3)));
        zrml::MissionText again;
        again.loadFromBytes(saved);
        FUZZ_CHECK(again.encoding() == text.encoding());
        FUZZ_CHECK(again.toBytes() == saved);
    }

    const auto entries = zrml::rml::activeEntries(text);
    const zrml::rml::RmlRange range = zrml::rml::findRml(text);
    zrml::MissionText changed;
    changed.loadFromBytes(bytes);
    for (const auto& e : entries) {
        FUZZ_CHECK(e.line >= range.first && e.line < range.last);
        const std::string before(text.line(e.line));
        const std::string after = zrml::rml::neutralise(before);
        const std::size_t at = before.find("[\"");
        FUZZ_CHECK(at != std::string::npos && after.size() == before.size());
        FUZZ_CHECK(after.compare(0, at, before, 0, at) == 0 && after.compare(at, 2, "--") == 0);
        FUZZ_CHECK(after.compare(at + 2, std::string::npos, before, at + 2) == 0);
        FUZZ_CHECK(zrml::rml::restore(after) == before);
        // Any line: the reason why an entry stays is read from it alone, and
        // an entry wholly on its own line (nothing after its comma) may go.
        const std::string_view why = zrml::rml::whyNotRemovable(e.trimmed);
        if (e.trimmed == "[\"" + std::string(e.name) + "\"] = \"" + std::string(e.name) + "\",")
            FUZZ_CHECK(why.empty() || e.name.find_first_of("\"\\") != std::string_view::npos);
        changed.setLine(e.line, after);
    }

    // In blocks of a size the input picks (tiny ones, or the whole text at
    // once, where the lines are looked at a block of bytes at a time): the
    // same entries and count, and the rewrite is the whole text's save.
    const std::size_t pick = size > 0 ? data[0] % 8 : 0;
    const std::size_t block = pick == 7 ? bytes.size() + 1 : 1 + pick;
    zrml::WindowedLoad load(zrml::LineWindow{zrml::rml::kStartMarker, zrml::rml::kEndMarker},
                            size > 1 ? data[1] % 64 : 64);
    for (std::size_t at = 0; at < bytes.size(); at += block)
        load.write(std::string_view(bytes).substr(at, block));
    zrml::MissionText part = load.finish();
    if (load.needsSecondPass()) {
        zrml::WindowedLoad again(load.firstLine(), load.lastLine());
        again.write(bytes);
        part = again.finish();
    }
    FUZZ_CHECK(part.count() == text.count());
    const auto partEntries = zrml::rml::activeEntries(part);
    FUZZ_CHECK(partEntries.size() == entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        FUZZ_CHECK(partEntries[k].line == entries[k].line && partEntries[k].trimmed == entries[k].trimmed);
        part.setLine(entries[k].line, zrml::rml::neutralise(part.line(entries[k].line)));
    }
    std::string rewritten;
    zrml::LineRewriter rewriter(part, [&](std::string_view piece) { rewritten += piece; });
    for (std::size_t at = 0; at < bytes.size(); at += block)
        rewriter.write(std::string_view(bytes).substr(at, block));
    rewriter.finish();
    FUZZ_CHECK(rewritten == changed.toBytes());

    // Through a save and a load, only the entries' lines differ.
    zrml::MissionText reread;
    reread.loadFromBytes(changed.toBytes());
    FUZZ_CHECK(reread.count() == text.count());
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.count(); ++i) {
        const bool isEntry = next < entries.size() && entries[next].line == i;
        if (isEntry) {
            FUZZ_CHECK(reread.line(i) == zrml::rml::neutralise(text.line(i)));
            ++next;
        } else {
            FUZZ_CHECK(reread.line(i) == text.line(i));
        }
    }
    return 0;
}
