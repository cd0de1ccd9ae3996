/*
 * Builds a JSON document as one growing string, escaping text and placing commas. Keys, values and
 * opening brackets first go through separate, which decides on a comma from afterKey_ and the
 * innermost level of hasItems_. Callers must pair begin and end calls and follow each key with a
 * value, as the writer checks neither.
 */
#include "cli/Json.h"

#include <cstdio>

#include "text/Utf.h"

namespace zrml::cli {

std::string jsonString(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '\b':
            out += "\\b";
            ++i;
            continue;
        case '\f':
            out += "\\f";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        // Length 0 marks an invalid sequence; skipping one byte lets decoding resume at the next.
        const std::size_t n = text::decodeUtf8(s, i).length;
        if (n == 0) {
            out += "\\ufffd";
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    out += '"';
    return out;
}

// For {"a":1,"b":2}, key a sets the level's flag, value 1 only clears afterKey_, and key b finds
// the flag set and writes the comma.
void JsonWriter::separate()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasItems_.empty()) {
        if (hasItems_.back())
            out_ += ',';
        hasItems_.back() = true;
    }
}

void JsonWriter::beginObject()
{
    // Must precede the push, so that the comma and the flag belong to the enclosing level.
    separate();
    out_ += '{';
    hasItems_.push_back(false);
}

void JsonWriter::endObject()
{
    hasItems_.pop_back();
    out_ += '}';
}

void JsonWriter::beginArray()
{
    separate();
    out_ += '[';
    hasItems_.push_back(false);
}

void JsonWriter::endArray()
{
    hasItems_.pop_back();
    out_ += ']';
}

void JsonWriter::key(std::string_view name)
{
    separate();
    out_ += jsonString(name);
    out_ += ':';
    afterKey_ = true;
}

void JsonWriter::value(std::string_view text)
{
    separate();
    out_ += jsonString(text);
}

void JsonWriter::value(long long number)
{
    separate();
    out_ += std::to_string(number);
}

void JsonWriter::value(bool flag)
{
    separate();
    out_ += flag ? "true" : "false";
}

void JsonWriter::null()
{
    separate();
    out_ += "null";
}

} // namespace zrml::cli
