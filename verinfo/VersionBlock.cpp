#include "verinfo/VersionBlock.h"

#include <algorithm>
#include <stdexcept>

#include "text/Ascii.h"

namespace zrml::verinfo {

namespace {

constexpr std::size_t kHeaderSize = 6; // wLength, wValueLength, wType

std::size_t align4(std::size_t v)
{
    return (v + 3) & ~std::size_t(3);
}

std::uint16_t read16(std::span<const unsigned char> b, std::size_t at)
{
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}

struct Node {
    std::size_t end = 0;
    std::size_t keyStart = 0;
    std::size_t keyEnd = 0; // at the key's NUL
    std::size_t valueStart = 0;
    std::size_t childrenStart = 0;
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
};

// Reads the node at start, which must lie wholly before limit.
std::optional<Node> readNode(std::span<const unsigned char> b, std::size_t start, std::size_t limit)
{
    if (start > limit || limit - start < kHeaderSize)
        return std::nullopt;
    const std::size_t length = read16(b, start);
    if (length < kHeaderSize || length > limit - start)
        return std::nullopt;
    Node n;
    n.end = start + length;
    n.valueLength = read16(b, start + 2);
    n.type = read16(b, start + 4);
    n.keyStart = start + kHeaderSize;
    std::size_t p = n.keyStart;
    while (p + 2 <= n.end && read16(b, p) != 0)
        p += 2;
    if (p + 2 > n.end)
        return std::nullopt; // the key runs past its node
    n.keyEnd = p;
    n.valueStart = std::min(align4(p + 2), n.end);
    std::size_t valueBytes = n.type == 1 ? std::size_t(n.valueLength) * 2 : n.valueLength;
    if (valueBytes > n.end - n.valueStart) {
        // A text node is a leaf: a text that overstates its length still ends
        // with its node. A binary value must fit as declared.
        if (n.type != 1)
            return std::nullopt;
        valueBytes = n.end - n.valueStart;
    }
    n.childrenStart = std::min(align4(n.valueStart + valueBytes), n.end);
    return n;
}

bool keyEquals(std::span<const unsigned char> b, const Node& n, std::u16string_view key)
{
    if ((n.keyEnd - n.keyStart) / 2 != key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (text::asciiLowerChar(char16_t(read16(b, n.keyStart + 2 * i))) != text::asciiLowerChar(key[i]))
            return false;
    }
    return true;
}

std::optional<Node> findChild(std::span<const unsigned char> b, const Node& parent, std::u16string_view key)
{
    std::size_t at = parent.childrenStart;
    while (at < parent.end) {
        const auto child = readNode(b, at, parent.end);
        if (!child)
            return std::nullopt;
        if (keyEquals(b, *child, key))
            return child;
        at = align4(child->end);
    }
    return std::nullopt;
}

void put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
}

void pad4(std::vector<unsigned char>& out)
{
    out.resize(align4(out.size()), 0);
}

} // namespace

std::optional<FoundValue> queryValue(std::span<const unsigned char> block, std::u16string_view path)
{
    auto node = readNode(block, 0, block.size());
    std::size_t pos = 0;
    while (node && pos < path.size()) {
        std::size_t next = path.find(u'\\', pos);
        if (next == std::u16string_view::npos)
            next = path.size();
        if (next > pos)
            node = findChild(block, *node, path.substr(pos, next - pos));
        pos = next + 1;
    }
    if (!node)
        return std::nullopt;
    return FoundValue{node->valueStart, node->valueLength, node->end - node->valueStart, node->type == 1};
}

VersionNode textNode(std::u16string key, std::u16string_view text)
{
    VersionNode n;
    n.key = std::move(key);
    n.type = 1;
    for (char16_t c : text)
        put16(n.value, c);
    put16(n.value, 0);
    n.valueLength = std::uint16_t(text.size() + 1);
    return n;
}

VersionNode binaryNode(std::u16string key, std::vector<unsigned char> bytes)
{
    VersionNode n;
    n.key = std::move(key);
    n.type = 0;
    n.valueLength = std::uint16_t(bytes.size());
    n.value = std::move(bytes);
    return n;
}

std::vector<unsigned char> writeNode(const VersionNode& node)
{
    std::vector<unsigned char> out;
    put16(out, 0); // wLength, filled in below
    put16(out, node.valueLength);
    put16(out, node.type);
    for (char16_t c : node.key)
        put16(out, c);
    put16(out, 0);
    pad4(out);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const VersionNode& child : node.children) {
        pad4(out);
        const auto bytes = writeNode(child);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    if (out.size() > 0xFFFF)
        throw std::length_error("version resource node larger than 64 KiB");
    // The length leaves out the padding after the last part, as compilers write it.
    out[0] = static_cast<unsigned char>(out.size() & 0xFF);
    out[1] = static_cast<unsigned char>((out.size() >> 8) & 0xFF);
    return out;
}

std::vector<unsigned char> writeVersionResource(const VersionResource& r)
{
    std::vector<unsigned char> fixed;
    put32(fixed, 0xFEEF04BD); // dwSignature
    put32(fixed, 0x00010000); // dwStrucVersion
    put32(fixed, std::uint32_t(r.fileVersion[0]) << 16 | r.fileVersion[1]);
    put32(fixed, std::uint32_t(r.fileVersion[2]) << 16 | r.fileVersion[3]);
    put32(fixed, std::uint32_t(r.productVersion[0]) << 16 | r.productVersion[1]);
    put32(fixed, std::uint32_t(r.productVersion[2]) << 16 | r.productVersion[3]);
    put32(fixed, kFileFlagsMask);
    put32(fixed, 0); // dwFileFlags
    put32(fixed, kFileOs);
    put32(fixed, kFileType);
    put32(fixed, 0); // dwFileSubtype
    put32(fixed, 0); // dwFileDateMS
    put32(fixed, 0); // dwFileDateLS

    VersionNode root = binaryNode(u"VS_VERSION_INFO", fixed);
    VersionNode stringInfo;
    stringInfo.key = u"StringFileInfo";
    for (const StringTable& t : r.tables) {
        VersionNode table;
        table.key = t.name;
        for (const auto& [key, value] : t.strings)
            table.children.push_back(textNode(key, value));
        stringInfo.children.push_back(std::move(table));
    }
    std::vector<unsigned char> translations;
    for (const auto& [language, codePage] : r.translations) {
        put16(translations, language);
        put16(translations, codePage);
    }
    VersionNode varInfo;
    varInfo.key = u"VarFileInfo";
    varInfo.children.push_back(binaryNode(u"Translation", translations));
    root.children.push_back(std::move(stringInfo));
    root.children.push_back(std::move(varInfo));
    return writeNode(root);
}

} // namespace zrml::verinfo
