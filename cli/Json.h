#pragma once
// Just enough JSON for the tool's report: string escaping and a writer that
// places the commas.
#include <string>
#include <string_view>
#include <vector>

namespace zrml::cli {

// The text as a JSON string literal, quotes included. Valid UTF-8 passes
// through; every byte that is not part of a valid UTF-8 sequence becomes
// U+FFFD, so that the document stays valid whatever the mission holds.
std::string jsonString(std::string_view bytes);

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Inside an object, names the next value.
    void key(std::string_view name);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(long long number);
    void value(bool flag);
    void null();

    const std::string& text() const { return out_; }

private:
    void separate();

    std::string out_;
    std::vector<bool> hasItems_; // one level per open object or array
    bool afterKey_ = false;
};

} // namespace zrml::cli
