#include "platform/RegFile.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/AnsiText.h"
#include "text/Ascii.h"

namespace zrml::platform {
namespace {

constexpr std::string_view kLocalMachine = "hkey_local_machine";

using text::trim;

std::string normalizeKey(std::string_view key)
{
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return text::asciiLower(key);
}

// The file as UTF-8 text, whatever of the two accepted encodings it is in.
std::string decodeFile(std::string_view bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return toAnsi(wide);
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return std::string(bytes);
}

// A quoted text starting at s[pos] == '"'; pos ends past the closing quote.
std::optional<std::string> parseQuoted(std::string_view s, std::size_t& pos)
{
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            if (pos + 1 >= s.size() || (s[pos + 1] != '\\' && s[pos + 1] != '"'))
                return std::nullopt;
            out += s[++pos];
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool allHex(std::string_view s)
{
    for (char c : s)
        if (hexDigit(c) < 0)
            return false;
    return !s.empty();
}

std::optional<std::vector<unsigned char>> parseHexBytes(std::string_view list)
{
    std::vector<unsigned char> bytes;
    list = trim(list);
    if (list.empty())
        return bytes;
    while (true) {
        const auto comma = list.find(',');
        const auto item = trim(list.substr(0, comma));
        if (item.size() > 2 || !allHex(item))
            return std::nullopt;
        int v = 0;
        for (char c : item)
            v = v * 16 + hexDigit(c);
        bytes.push_back(static_cast<unsigned char>(v));
        if (comma == std::string_view::npos)
            return bytes;
        list.remove_prefix(comma + 1);
    }
}

// The data after '='; nullopt for bad data. `erase` is set for "=-".
std::optional<RegValue> parseData(std::string_view data, bool& erase)
{
    erase = false;
    data = trim(data);
    RegValue value;
    if (!data.empty() && data.front() == '"') {
        std::size_t pos = 0;
        auto text = parseQuoted(data, pos);
        if (!text || !trim(data.substr(pos)).empty())
            return std::nullopt;
        value.isText = true;
        value.text = fromAnsi(*text);
        return value;
    }
    if (data == "-") {
        erase = true;
        return value;
    }
    const std::string head = text::asciiLower(data.substr(0, data.find(':')));
    if (head.size() == data.size())
        return std::nullopt;
    const auto body = data.substr(head.size() + 1);
    if (head == "dword")
        return body.size() == 8 && allHex(body) ? std::optional(value) : std::nullopt;
    int type = 3; // plain hex: binary
    if (head != "hex") {
        if (head.size() < 6 || head.substr(0, 4) != "hex(" || head.back() != ')')
            return std::nullopt;
        const auto digits = std::string_view(head).substr(4, head.size() - 5);
        if (digits.size() > 8 || !allHex(digits))
            return std::nullopt;
        type = 0;
        for (char c : digits)
            type = type * 16 + hexDigit(c);
    }
    const auto bytes = parseHexBytes(body);
    if (!bytes)
        return std::nullopt;
    // REG_SZ and REG_EXPAND_SZ written as UTF-16LE bytes are texts too.
    if (type == 1 || type == 2) {
        value.isText = true;
        for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
            const char16_t c = char16_t((*bytes)[i] | ((*bytes)[i + 1] << 8));
            if (c == 0)
                break;
            value.text += c;
        }
    }
    return value;
}

class FileRegistry : public RegistryReader {
public:
    FileRegistry(RegHive hive, std::string path) : hive_(std::move(hive)), path_(std::move(path)) {}

    std::string source() const override { return path_; }

    bool keyExists(const std::string& key) override { return exists(fullKey(key)); }

    bool openKeyReadOnly(const std::string& key) override
    {
        const auto full = fullKey(key);
        if (!exists(full))
            return false;
        open_ = full;
        return true;
    }

    std::u16string readString(const std::string& name) override
    {
        if (!open_)
            throw RegistryError("No registry key is open");
        const auto key = hive_.keys.find(*open_);
        if (key == hive_.keys.end())
            return {};
        const auto value = key->second.find(text::asciiLower(name));
        if (value == key->second.end())
            return {};
        if (!value->second.isText)
            throw RegistryError("Invalid data type for '" + name + "'");
        return value->second.text;
    }

private:
    static std::string fullKey(const std::string& key)
    {
        const auto k = normalizeKey(key);
        return k.empty() ? std::string(kLocalMachine) : std::string(kLocalMachine) + "\\" + k;
    }

    // A key exists when it was named, or when a subkey of it was.
    bool exists(const std::string& full) const
    {
        const auto it = hive_.keys.lower_bound(full);
        if (it == hive_.keys.end())
            return false;
        return it->first == full || it->first.compare(0, full.size() + 1, full + "\\") == 0;
    }

    RegHive hive_;
    std::string path_;
    std::optional<std::string> open_;
};

} // namespace

std::optional<RegHive> parseRegFile(std::string_view bytes)
{
    const std::string text = decodeFile(bytes);
    std::vector<std::string> lines;
    {
        std::string current;
        std::istringstream in(text);
        std::string raw;
        bool continued = false;
        while (std::getline(in, raw)) {
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            std::string_view piece = raw;
            if (continued)
                piece = trim(piece);
            current += piece;
            const auto t = trim(current);
            continued = !t.empty() && t.back() == '\\' && t.front() != '[' && t.front() != ';';
            if (continued) {
                current.resize(current.find_last_of('\\'));
                continue;
            }
            lines.push_back(std::move(current));
            current.clear();
        }
        if (continued)
            return std::nullopt;
    }

    RegHive hive;
    bool sawHeader = false;
    std::optional<std::string> section;
    for (const auto& raw : lines) {
        const auto line = trim(raw);
        if (line.empty() || line.front() == ';')
            continue;
        if (!sawHeader) {
            if (line != "Windows Registry Editor Version 5.00" && line != "REGEDIT4")
                return std::nullopt;
            sawHeader = true;
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']')
                return std::nullopt;
            auto inner = line.substr(1, line.size() - 2);
            const bool remove = !inner.empty() && inner.front() == '-';
            if (remove)
                inner.remove_prefix(1);
            const auto key = normalizeKey(inner);
            if (key.empty())
                return std::nullopt;
            if (remove) {
                auto it = hive.keys.lower_bound(key);
                while (it != hive.keys.end() &&
                       (it->first == key || it->first.compare(0, key.size() + 1, key + "\\") == 0))
                    it = hive.keys.erase(it);
                section.reset();
            } else {
                hive.keys[key];
                section = key;
            }
            continue;
        }
        if (!section)
            return std::nullopt;
        std::string name;
        std::size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (line.front() == '"') {
            auto quoted = parseQuoted(line, pos);
            if (!quoted)
                return std::nullopt;
            name = text::asciiLower(*quoted);
        } else {
            return std::nullopt;
        }
        const auto rest = trim(line.substr(pos));
        if (rest.empty() || rest.front() != '=')
            return std::nullopt;
        bool erase = false;
        auto value = parseData(rest.substr(1), erase);
        if (!value)
            return std::nullopt;
        auto& values = hive.keys[*section];
        if (erase)
            values.erase(name);
        else
            values[name] = std::move(*value);
    }
    if (!sawHeader)
        return std::nullopt;
    return hive;
}

std::unique_ptr<RegistryReader> openRegistryFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::optional<RegHive> hive;
    if (in) {
        std::ostringstream ss;
        ss << in.rdbuf();
        if (in.good() || in.eof())
            hive = parseRegFile(ss.str());
    }
    return std::make_unique<FileRegistry>(hive ? std::move(*hive) : RegHive{}, path);
}

} // namespace zrml::platform
