/*
 * Makes or finds the binaries that the version-reader tests read. An ELF file is put together in
 * memory from a block of data, a PE file is looked up among those the build left behind, and the
 * running program is found through the system. Off Windows, a block's bytes are fetched in two
 * steps: the reader locates it, then a plain read copies it out.
 */
#include "tests/verinfo/VersionFiles.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include "verinfo/ExecutableResources.h"
#endif

namespace zrml::test {

namespace {

// Writes the low `width` bytes of v, lowest first, and grows the string when they lie past its
// end: 62 in two bytes becomes 3E 00.
void put(std::string& out, std::size_t at, std::uint64_t v, int width)
{
    if (out.size() < at + std::size_t(width))
        out.resize(at + std::size_t(width), '\0');
    for (int i = 0; i < width; ++i)
        out[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

std::string elfWithSection(const std::string& sectionName, const std::vector<unsigned char>& data)
{
    // The leading null makes offset 0 the empty name, so the section's name starts at 1 and
    // .shstrtab one null after it ends.
    const std::string names = std::string(1, '\0') + sectionName + '\0' + ".shstrtab" + '\0';
    const std::size_t dataAt = 64, namesAt = dataAt + data.size();
    // Rounded up to a multiple of 8: names that end at 91 put the headers at 96.
    const std::size_t headersAt = (namesAt + names.size() + 7) / 8 * 8;
    std::string f(64, '\0');
    f.replace(0, 7,
              "\x7f"
              "ELF\x02\x01\x01");
    put(f, 16, 2, 2);  // e_type: executable
    put(f, 18, 62, 2); // e_machine: x86-64
    put(f, 20, 1, 4);
    put(f, 40, headersAt, 8);
    put(f, 52, 64, 2);
    put(f, 58, 64, 2); // e_shentsize
    put(f, 60, 3, 2);  // e_shnum
    put(f, 62, 2, 2);  // e_shstrndx
    f.append(data.begin(), data.end());
    f += names;
    f.resize(headersAt + 64, '\0'); // section 0 is empty
    auto header = [&](std::size_t i, std::uint64_t name, std::uint64_t type, std::uint64_t off,
                      std::uint64_t size) {
        const std::size_t at = headersAt + 64 * i;
        put(f, at, name, 4);
        put(f, at + 4, type, 4);
        put(f, at + 24, off, 8);
        put(f, at + 32, size, 8);
        // Writing the last byte extends the file to a full 64-byte header, though the fields after
        // the size stay zero.
        put(f, at + 63, 0, 1);
    };
    header(1, 1, 1, dataAt, data.size());
    header(2, 1 + sectionName.size() + 1, 3, namesAt, names.size());
    return f;
}

std::optional<std::string> peFile(const std::string& name)
{
#ifdef ZRML_TEST_PE_DIR
    const std::string path = std::string(ZRML_TEST_PE_DIR) + "/" + name;
    if (std::filesystem::exists(path))
        return path;
#endif
    (void)name;
    return std::nullopt;
}

std::string selfExecutable()
{
#ifdef _WIN32
    char name[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameA(nullptr, name, DWORD(sizeof name));
    return std::string(name, n);
#else
    return std::filesystem::read_symlink("/proc/self/exe").string();
#endif
}

#ifndef _WIN32
std::optional<std::string> versionBlockOf(const std::string& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto where = verinfo::locateVersionBlock(fd);
    std::string bytes(where.size, '\0');
    // A short read counts as a failure, so a partial block is not returned.
    const bool ok =
        !where.error && pread(fd, bytes.data(), bytes.size(), off_t(where.offset)) == ssize_t(bytes.size());
    close(fd);
    return ok ? std::optional<std::string>(bytes) : std::nullopt;
}
#endif

} // namespace zrml::test
