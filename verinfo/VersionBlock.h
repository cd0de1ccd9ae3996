#pragma once
// The version block of an executable in the published VS_VERSIONINFO layout:
// nodes of (wLength, wValueLength, wType, UTF-16 key, value, children), each
// part aligned to 32 bits from the start of the block. The block comes from
// outside the program, so every length and offset is checked against it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zrml::verinfo {

// A value found in a block: its bytes start at offset; reportedSize is what its
// node declares (bytes for binary values, characters for texts, as the version
// API reports it); availableSize is how many bytes the node holds from offset on.
struct FoundValue {
    std::size_t offset = 0;
    std::size_t reportedSize = 0;
    std::size_t availableSize = 0;
    bool text = false;
};

// Looks a value up by a path such as "\StringFileInfo\040904E4\FileVersion" or
// "\VarFileInfo\Translation". Keys match without regard to ASCII letter case;
// empty path parts are skipped; a damaged node answers nothing.
std::optional<FoundValue> queryValue(std::span<const unsigned char> block, std::u16string_view path);

// One node to write. For a text value, valueLength counts UTF-16 units with the
// NUL; for a binary one, bytes. Both are what the resource compiler writes.
struct VersionNode {
    std::u16string key;
    std::uint16_t type = 1; // 1 text, 0 binary
    std::vector<unsigned char> value;
    std::uint16_t valueLength = 0;
    std::vector<VersionNode> children;
};

VersionNode textNode(std::u16string key, std::u16string_view text);
VersionNode binaryNode(std::u16string key, std::vector<unsigned char> bytes);
// Lays a node and its children out in the binary form.
std::vector<unsigned char> writeNode(const VersionNode& node);

// The values of a whole version resource with one or more string tables.
struct StringTable {
    std::u16string name; // e.g. "040904E4"
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};
struct VersionResource {
    std::uint16_t fileVersion[4] = {};
    std::uint16_t productVersion[4] = {};
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations; // language, code page
    std::vector<StringTable> tables;
};

// The fixed part that the program's resource declares beside its strings.
inline constexpr std::uint32_t kFileFlagsMask = 0x3F;
inline constexpr std::uint32_t kFileOs = 0x40004; // VOS_NT_WINDOWS32
inline constexpr std::uint32_t kFileType = 1;     // VFT_APP

std::vector<unsigned char> writeVersionResource(const VersionResource& resource);

} // namespace zrml::verinfo
