// Build tool: turns the version table into the program's version resource, as
// a resource script for Windows builds, as a C++ source that embeds the binary
// block in an ELF section, or as the bare block.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "verinfo/ExecutableResources.h"
#include "verinfo/VersionBlock.h"

namespace {

using zrml::verinfo::VersionResource;

struct Table {
    VersionResource resource;
    std::vector<std::pair<std::string, std::string>> strings;
};

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "zrml_make_version_resource: " << message << "\n";
    std::exit(1);
}

std::u16string widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// "2.1.0.61" -> {2, 1, 0, 61}; missing parts are 0.
void parseVersion(const std::string& text, std::uint16_t out[4])
{
    std::istringstream in(text);
    std::string part;
    for (int i = 0; i < 4 && std::getline(in, part, '.'); ++i) {
        try {
            const unsigned long v = std::stoul(part);
            if (v > 0xFFFF)
                fail("version part out of range: " + text);
            out[i] = std::uint16_t(v);
        } catch (const std::logic_error&) {
            fail("not a version number: " + text);
        }
    }
}

Table readTable(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    Table t;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        for (char ch : line) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c > 0x7E)
                fail("only printable ASCII is allowed: " + line);
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            fail("expected Key=Value: " + line);
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "Translation") {
            unsigned language = 0, codePage = 0;
            if (std::sscanf(value.c_str(), "%x,%x", &language, &codePage) != 2 || language > 0xFFFF ||
                codePage > 0xFFFF)
                fail("expected Translation=LLLL,CCCC: " + line);
            t.resource.translations.emplace_back(std::uint16_t(language), std::uint16_t(codePage));
            continue;
        }
        if (key == "FileVersion")
            parseVersion(value, t.resource.fileVersion);
        if (key == "ProductVersion")
            parseVersion(value, t.resource.productVersion);
        t.strings.emplace_back(key, value);
    }
    if (t.resource.translations.size() != 1)
        fail("the table needs exactly one Translation line");
    char name[9];
    std::snprintf(name, sizeof name, "%04X%04X", t.resource.translations[0].first,
                  t.resource.translations[0].second);
    zrml::verinfo::StringTable table{widen(name), {}};
    for (const auto& [key, value] : t.strings)
        table.strings.emplace_back(widen(key), widen(value));
    t.resource.tables.push_back(std::move(table));
    return t;
}

std::string rcString(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += "\"\"";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out + "\"";
}

std::string resourceScript(const Table& t)
{
    const VersionResource& r = t.resource;
    std::ostringstream rc;
    char hex[16];
    rc << "// Generated from the version table; do not edit.\n";
    rc << "1 VERSIONINFO\n";
    rc << "FILEVERSION " << r.fileVersion[0] << "," << r.fileVersion[1] << "," << r.fileVersion[2] << ","
       << r.fileVersion[3] << "\n";
    rc << "PRODUCTVERSION " << r.productVersion[0] << "," << r.productVersion[1] << "," << r.productVersion[2]
       << "," << r.productVersion[3] << "\n";
    std::snprintf(hex, sizeof hex, "0x%X", zrml::verinfo::kFileFlagsMask);
    rc << "FILEFLAGSMASK " << hex << "\nFILEFLAGS 0x0\n";
    std::snprintf(hex, sizeof hex, "0x%X", zrml::verinfo::kFileOs);
    rc << "FILEOS " << hex << "\n";
    std::snprintf(hex, sizeof hex, "0x%X", zrml::verinfo::kFileType);
    rc << "FILETYPE " << hex << "\nFILESUBTYPE 0x0\n";
    rc << "BEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n";
    rc << "    BLOCK \"" << std::string(r.tables[0].name.begin(), r.tables[0].name.end())
       << "\"\n    BEGIN\n";
    for (const auto& [key, value] : t.strings)
        rc << "      VALUE " << rcString(key) << ", " << rcString(value) << "\n";
    rc << "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n";
    std::snprintf(hex, sizeof hex, "0x%X", r.translations[0].first);
    rc << "    VALUE \"Translation\", " << hex << ", " << r.translations[0].second << "\n";
    rc << "  END\nEND\n";
    return rc.str();
}

std::string embeddingSource(const std::vector<unsigned char>& block)
{
    std::ostringstream cpp;
    cpp << "// Generated from the version table; do not edit.\n";
    cpp << "// The version resource in its binary form, found by the reader in this section.\n";
    cpp << "__attribute__((used, aligned(4), section(\"" << zrml::verinfo::kElfSectionName
        << "\"))) static const unsigned char zrmlVersionResource[" << block.size() << "] = {";
    for (std::size_t i = 0; i < block.size(); ++i)
        cpp << (i % 16 == 0 ? "\n    " : " ") << unsigned(block[i]) << ",";
    cpp << "\n};\n";
    return cpp.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        fail("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::cerr << "usage: zrml_make_version_resource TABLE [--rc FILE] [--cpp FILE] [--bin FILE]\n";
        return 2;
    }
    const Table table = readTable(argv[1]);
    const auto block = zrml::verinfo::writeVersionResource(table.resource);
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i], path = argv[i + 1];
        if (option == "--rc")
            writeFile(path, resourceScript(table));
        else if (option == "--cpp")
            writeFile(path, embeddingSource(block));
        else if (option == "--bin")
            writeFile(path, std::string(block.begin(), block.end()));
        else
            fail("unknown option " + option);
    }
    return 0;
}
