#include "sevenzip/ArchiveCheck.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "sevenzip/Causes.h"
#include "sevenzip/Run7Zip.h"
#include "text/Ascii.h"
#include "text/Paths.h"

namespace zrml {

namespace {

constexpr const char* kListingFile = "~7z-listing.txt";

std::string_view trimEnd(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' '))
        s.remove_suffix(1);
    return s;
}

std::optional<std::uint64_t> decimal(std::string_view s)
{
    if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s)
        v = v * 10 + std::uint64_t(c - '0');
    return v;
}

std::optional<std::uint32_t> hex32(std::string_view s)
{
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
        if (d < 0)
            return std::nullopt;
        v = v << 4 | std::uint32_t(d);
    }
    return v;
}

// Eight tables: t[k][b] is the CRC of byte b followed by k zero bytes, so that
// eight bytes go in one step (the run sums the whole mission text twice: a
// byte at a time that cost as much as 7-Zip's own test of it).
const std::array<std::array<std::uint32_t, 256>, 8>& crcTables()
{
    static const auto tables = [] {
        std::array<std::array<std::uint32_t, 256>, 8> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (std::size_t k = 1; k < 8; ++k)
                t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
        return t;
    }();
    return tables;
}

} // namespace

std::uint32_t crc32(std::uint32_t crc, std::string_view bytes)
{
    const auto& t = crcTables();
    crc = ~crc;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint32_t lo = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                        std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; ++p, --n)
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

namespace {

// a * b in CRC-32's field (polynomials mod the ZIP polynomial, bit-reversed as
// the register holds them: bit 31 is the constant term).
std::uint32_t multiplyMod(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t product = 0;
    for (std::uint32_t term = 1u << 31; term != 0; term >>= 1) {
        if (a & term)
            product ^= b;
        b = b & 1 ? (b >> 1) ^ 0xEDB88320u : b >> 1; // b * x
    }
    return product;
}

// What `bytes` zero bytes do to a register: multiply it by x^(8 * bytes).
std::uint32_t zeroBytesFactor(std::uint64_t bytes)
{
    std::uint32_t factor = 1u << 31; // 1
    std::uint32_t square = 1u << 23; // x^8
    for (; bytes != 0; bytes >>= 1) {
        if (bytes & 1)
            factor = multiplyMod(factor, square);
        square = multiplyMod(square, square);
    }
    return factor;
}

// The sum of [from, from + length) of the file; empty when it cannot be read whole.
std::optional<std::uint32_t> partSum(const std::string& path, std::uint64_t from, std::uint64_t length)
{
    std::ifstream in(toStreamPath(path), std::ios::binary);
    if (!in || !in.seekg(std::streamoff(from)))
        return std::nullopt;
    std::vector<char> buffer(1 << 18);
    std::uint32_t crc = 0;
    while (length > 0) {
        const auto want = std::size_t(std::min<std::uint64_t>(length, buffer.size()));
        in.read(buffer.data(), std::streamsize(want));
        if (std::size_t(in.gcount()) != want)
            return std::nullopt;
        crc = crc32(crc, std::string_view(buffer.data(), want));
        length -= want;
    }
    return crc;
}

std::optional<FileSum> sequentialSum(const std::string& path)
{
    std::ifstream in(toStreamPath(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    FileSum sum;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        const auto n = std::size_t(in.gcount());
        sum.crc = crc32(sum.crc, std::string_view(buffer.data(), n));
        sum.size += n;
    }
    if (!in.eof())
        return std::nullopt;
    return sum;
}

} // namespace

std::uint32_t crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB)
{
    // The register after A, run on through B's bytes, is B's own register
    // plus A's times x^(8 * |B|); the start and end inversions cancel out.
    return crcB ^ multiplyMod(crcA, zeroBytesFactor(lengthB));
}

std::optional<FileSum> fileSum(const std::string& path)
{
    // Parts of at least 8 MB: below that a thread costs more than it saves.
    constexpr std::uint64_t kPart = 8u << 20;
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(toFsPath(path), ec);
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const auto parts = ec ? 1u : unsigned(std::min<std::uint64_t>({size / kPart, cores, 32}));
    if (parts < 2)
        return sequentialSum(path);

    // Equal parts; the last one takes the rest.
    const std::uint64_t step = size / parts;
    const auto lengthOf = [&](unsigned i) { return i + 1 == parts ? size - i * step : step; };
    std::vector<std::optional<std::uint32_t>> sums(parts);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < parts; ++i)
        threads.emplace_back([&, i] { sums[i] = partSum(path, i * step, lengthOf(i)); });
    for (std::thread& t : threads)
        t.join();
    FileSum sum{0, size};
    for (unsigned i = 0; i < parts; ++i) {
        if (!sums[i])
            return std::nullopt;
        sum.crc = crc32Combine(sum.crc, *sums[i], lengthOf(i));
    }
    // The file must end where its size said: one that grew is no sum.
    std::ifstream in(toStreamPath(path), std::ios::binary);
    char extra;
    if (!in || !in.seekg(std::streamoff(size)) || in.read(&extra, 1) || in.gcount() != 0)
        return std::nullopt;
    return sum;
}

std::optional<std::vector<ListedMember>> parseTechnicalListing(std::string_view text)
{
    std::vector<ListedMember> members;
    bool inMembers = false;
    std::optional<ListedMember> current;
    auto finish = [&]() -> bool {
        if (!current)
            return true;
        if (current->path.empty())
            return false;
        members.push_back(std::move(*current));
        current.reset();
        return true;
    };
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimEnd(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!inMembers) {
            inMembers = line == "----------";
            continue;
        }
        if (line.empty()) {
            if (!finish())
                return std::nullopt;
            continue;
        }
        const auto eq = line.find(" = ");
        const std::string_view key = eq == std::string_view::npos ? line : line.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : line.substr(eq + 3);
        // Every block begins with its path; what follows the last one
        // ("Warnings: 1" and the like) is no member.
        if (!current) {
            if (key != "Path")
                break;
            current.emplace();
        }
        if (key == "Path") {
            if (!current->path.empty())
                return std::nullopt;
            current->path = std::string(value);
        } else if (key == "Folder") {
            current->folder = value == "+";
        } else if (key == "Size") {
            const auto size = decimal(value);
            if (!size && !value.empty())
                return std::nullopt;
            current->size = size.value_or(0);
        } else if (key == "CRC") {
            current->crc = hex32(value);
        }
    }
    if (!inMembers || !finish())
        return std::nullopt;
    return members;
}

namespace {

// Why a listing that 7-Zip ended cleanly cannot be read. 7-Zip exits with 0
// even when its output could not be written (a full disk): more bytes in the
// listing's file tell whether that is so, with the system's message.
std::string unreadableListingCause()
{
    std::FILE* f = std::fopen(kListingFile, "ab");
    if (!f)
        return std::string("the listing could not be written: ") + std::strerror(errno);
    const std::vector<char> probe(1 << 16, '\n');
    errno = 0;
    const bool written = std::fwrite(probe.data(), 1, probe.size(), f) == probe.size() && std::fflush(f) == 0;
    const int error = errno;
    (void)std::fclose(f); // the probe's bytes are flushed or reported above
    if (!written)
        return std::string("the listing could not be written: ") + std::strerror(error ? error : ENOSPC);
    return "7-Zip's listing could not be read";
}

std::string listingCause(const RunState& state, const RunOutcome& run, const std::string& reason)
{
    switch (run.kind) {
    case RunOutcome::Kind::NotStarted:
        return notStartedCause(state);
    case RunOutcome::Kind::NoExitCode:
        return "7-Zip's listing ended without an exit code";
    case RunOutcome::Kind::TimedOut:
        return timeLimitLine(state.sevenZipTimeLimit);
    case RunOutcome::Kind::Exited:
        break;
    }
    if (run.exitCode != 0)
        return "7-Zip's listing ended with exit code " + exitCodeText(run.exitCode) +
               (reason.empty() ? "" : ": " + reason);
    return unreadableListingCause();
}

} // namespace

std::optional<std::vector<ListedMember>> listArchive(const RunState& state, const std::string& name,
                                                     ListingProblem* problem)
{
    std::string reason;
    const RunOutcome run = Run7ZipCheck(state, listArgs(name), kListingFile, problem ? &reason : nullptr);
    std::optional<std::vector<ListedMember>> members;
    if (run.kind == RunOutcome::Kind::Exited && run.exitCode == 0) {
        std::ifstream in(kListingFile, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        members = parseTechnicalListing(text);
    }
    if (!members && problem)
        *problem = {run, listingCause(state, run, reason)};
    (void)std::remove(kListingFile);
    return members;
}

bool listedMissionMatches(const std::vector<ListedMember>& members, const std::optional<FileSum>& sum)
{
    // Windows' 7-Zip matches names without letter case: a root `Mission` is
    // what it extracts as `mission` when the archive has no `mission`.
    auto it = std::find_if(members.begin(), members.end(),
                           [](const ListedMember& m) { return m.path == "mission" && !m.folder; });
    if (it == members.end())
        it = std::find_if(members.begin(), members.end(), [](const ListedMember& m) {
            return text::asciiLower(m.path) == "mission" && !m.folder;
        });
    return it != members.end() && sum && it->size == sum->size && (!it->crc || *it->crc == sum->crc);
}

std::vector<std::string> memberNames(const std::vector<ListedMember>& members)
{
    std::vector<std::string> names;
    for (const ListedMember& m : members)
        names.push_back(m.path);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace zrml
