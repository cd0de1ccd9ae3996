#pragma once
// Files for the version-reader tests: a minimal ELF file around a block, the
// PE files that the build made with the resource compiler, and our own block.
#include <optional>
#include <string>
#include <vector>

namespace zrml::test {

// A little-endian 64-bit ELF file whose only data section has the given name.
std::string elfWithSection(const std::string& sectionName, const std::vector<unsigned char>& data);

// A PE file built from tests/help/data (or own.dll from the program's table);
// empty when the resource compiler was not found at build time.
std::optional<std::string> peFile(const std::string& name);

// The running test program's file.
std::string selfExecutable();

#ifndef _WIN32
// The bytes of the version block in a file, as the reader locates it (on
// Windows the system's version API finds it).
std::optional<std::string> versionBlockOf(const std::string& file);
#endif

} // namespace zrml::test
