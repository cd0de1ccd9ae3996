#include "builtin/BuiltInEngine.h"

#include <algorithm>
#include <ctime>
#include <future>

#include "platform/ArchiveFile.h"
#include "platform/FileSystem.h"
#include "platform/FileTimes.h"
#include "platform/Interrupt.h"
#include "text/Paths.h"
#include "work/Backup.h"
#include "work/Causes.h"
#include "work/WorkFolder.h"
#include "zip/Deflate.h"
#include "zip/ZipArchive.h"

namespace zrml {

namespace {

constexpr const char* kMissionName = "mission";

class FileSource : public zip::Source {
public:
    explicit FileSource(const platform::ReadOnlyFile& file) : file_(file), size_(file.size()) {}
    std::uint64_t size() const override { return size_; }
    void read(std::uint64_t offset, std::size_t n, std::string& out) const override
    {
        if (offset > size_ || n > size_ - offset)
            throw zip::ZipError("the archive ends early");
        out.resize(n);
        if (file_.readAt(offset, out.data(), n) != n)
            throw zip::ZipError("the archive ends early");
    }

private:
    const platform::ReadOnlyFile& file_;
    std::uint64_t size_;
};

ExtractionResult failed(RunHost& host, const std::string& prefix, const std::string& why)
{
    return failExtraction(host, {prefix + why + " :(", {}}, "");
}

ExtractionResult cancelled(RunHost& host, const std::string& line)
{
    return cancelExtraction(host, {line, {}});
}

std::vector<std::string> sortedNames(const zip::Directory& dir)
{
    std::vector<std::string> names;
    names.reserve(dir.members.size());
    for (const zip::Member& m : dir.members)
        names.push_back(m.name);
    std::sort(names.begin(), names.end());
    return names;
}

// A member that a Unix archiver stored as a symbolic link: 7-Zip would
// extract a link, which the run never reads.
bool isLink(const zip::Member& m)
{
    constexpr unsigned kUnix = 3;
    return (m.versionMadeBy >> 8) == kUnix && ((m.externalAttributes >> 16) & 0170000) == 0120000;
}

// Now, as the member's DOS time and date.
std::pair<std::uint16_t, std::uint16_t> dosNow()
{
    const auto t = platform::toDosLocal(std::time(nullptr));
    if (!t)
        return {0, (0 << 9) | (1 << 5) | 1}; // 1980-01-01, the form's first day
    return {std::uint16_t(t->hour << 11 | t->minute << 5 | t->second / 2),
            std::uint16_t((t->year - 1980) << 9 | t->month << 5 | t->day)};
}

// Why the written copy must not replace the archive; empty when it may.
std::string writtenCopyFault(const std::string& copy, const zip::Directory& old, std::size_t index,
                             const zip::Replacement& r)
{
    try {
        const platform::ReadOnlyFile file(copy);
        const FileSource source(file);
        const zip::Directory now = zip::readDirectory(source);
        if (now.members.size() != old.members.size())
            return "its members differ from the original's";
        for (std::size_t i = 0; i < now.members.size(); ++i) {
            const zip::Member &a = now.members[i], &b = old.members[i];
            if (a.name != b.name)
                return "its members differ from the original's";
            zip::memberData(source, a);
            const bool same = i == index ? a.method == r.method && a.crc == r.crc && a.size == r.size &&
                                               a.compressedSize == r.compressedSize
                                         : a.method == b.method && a.crc == b.crc && a.size == b.size &&
                                               a.compressedSize == b.compressedSize && a.flags == b.flags;
            if (!same)
                return i == index ? "its mission is not the saved text"
                                  : "its member '" + a.name + "' is not the original's";
        }
    } catch (const std::exception&) {
        return "it cannot be opened";
    }
    return {};
}

} // namespace

ExtractionResult BuiltInEngine::extractMission(RunState& state, RunHost& host, const std::string& archivePath)
{
    if (auto end = EnterWorkFolder(state, host, archivePath))
        return *end;
    try {
        state.mizName = ExtractFileName(archivePath);
        const platform::ReadOnlyFile file(archivePath);
        const FileSource source(file);
        zip::Directory dir;
        std::optional<std::size_t> index;
        try {
            dir = zip::readDirectory(source);
            index = zip::findMember(dir, kMissionName);
        } catch (const zip::ZipError& e) {
            return failed(host, kUnreadableArchivePrefix, e.what());
        }
        if (!index || isLink(dir.members[*index]))
            return {MissionExtraction::Failed, "no mission member in the archive", {}, false};
        const zip::Member& m = dir.members[*index];
        // As listed, like 7-Zip's path: a small archive can claim gigabytes.
        if (m.size > state.missionSizeLimit)
            return cancelled(host, missionTooLargeLine(m.size, state.missionSizeLimit));
        std::string text;
        try {
            if (m.encrypted())
                throw zip::ZipError("it is encrypted");
            const zip::DataSpan span = zip::memberData(source, m);
            std::string stored;
            source.read(span.offset, std::size_t(span.size), stored);
            platform::throwIfInterrupted();
            text = zip::unpackMember(m.method, stored, m.size);
            platform::throwIfInterrupted();
            if (zip::crc32Of(text) != m.crc)
                throw zip::ZipError("its CRC is not the archive's");
        } catch (const zip::ZipError& e) {
            return failed(host, kUnreadableMissionPrefix, e.what());
        }
        state.archiveMembers = sortedNames(dir);
        state.slMission.loadFromBytes(std::move(text));
        state.missionInMemory = true;
        state.missionLoaded = true;
        state.FMissionExtracted = true;
        return {MissionExtraction::Extracted, {}, {}, false};
    } catch (const platform::Interrupted& e) {
        return cancelled(host, interruptedLine(e.what()));
    } catch (...) {
        return cancelled(host, kUnsolicitedErrorLine);
    }
}

bool BuiltInEngine::writeCopy(RunState& state, RunHost& host, const std::string& archivePath,
                              std::string* reason)
{
    if (!state.FMissionExtracted || !state.missionInMemory)
        return false;
    if (!ArchiveUnchanged(state, host, archivePath, reason))
        return false;

    zip::Directory dir;
    std::size_t index = 0;
    zip::Replacement r;
    try {
        const platform::ReadOnlyFile file(archivePath);
        const FileSource source(file);
        dir = zip::readDirectory(source);
        const auto found = zip::findMember(dir, kMissionName);
        if (!found || sortedNames(dir) != state.archiveMembers) {
            host.addLogLine(kArchiveChangedLine);
            if (reason)
                *reason = kArchiveChangedReason;
            return false;
        }
        index = *found;
        r.index = index;
        r.method = zip::kDeflated;
        std::tie(r.dosTime, r.dosDate) = dosNow();
        // The new data goes to the file as its blocks are done: the start
        // of the archive first, then a local header that gets its CRC and
        // sizes once they are known.
        const std::vector<zip::Piece> before = zip::layoutReplacement(source, dir, r);
        platform::NewFile out(state.mizName);
        out.copyFrom(file, before[0].offset, before[0].size);
        out.write(before[1].bytes);
        zip::ParallelDeflate deflate(state.deflateLevel, 0, zip::kDefaultBlockSize,
                                     [&](std::string_view piece) { out.write(piece); });
        state.slMission.writeTo([&](std::string_view piece) {
            platform::throwIfInterrupted();
            deflate.write(piece);
        });
        const zip::Deflated packed = deflate.finish();
        // The tool needs the text no more: the written archive holds it.
        if (state.releaseTextOnceSaved)
            state.slMission.clear();
        r.crc = packed.crc;
        r.size = packed.size;
        r.compressedSize = packed.compressedSize;
        const std::vector<zip::Piece> pieces = zip::layoutReplacement(source, dir, r);
        if (pieces[1].bytes.size() != before[1].bytes.size())
            throw zip::ZipError("a mission of 4 GiB or more is beyond the built-in engine (--engine 7zip)");
        for (std::size_t i = 3; i < pieces.size(); ++i) {
            platform::throwIfInterrupted();
            if (pieces[i].kind == zip::Piece::Kind::Copy)
                out.copyFrom(file, pieces[i].offset, pieces[i].size);
            else
                out.write(pieces[i].bytes);
        }
        out.writeAt(before[0].size, pieces[1].bytes);
        out.close();
    } catch (const platform::Interrupted&) {
        throw; // the run's own closing steps report it
    } catch (const std::exception& e) {
        host.addLogLine(kUnwrittenCopyPrefix + std::string(e.what()) + " :(");
        if (reason)
            *reason = std::string("the updated archive cannot be written: ") + e.what();
        return false;
    }

    dir_ = std::move(dir);
    written_ = r;
    return true;
}

bool BuiltInEngine::checkCopy(RunState& state, RunHost& host, const std::string&, std::string* reason)
{
    if (const std::string fault = writtenCopyFault(state.mizName, dir_, written_.index, written_);
        !fault.empty()) {
        LogCheckFault(host, fault, {}, reason);
        return false;
    }
    return true;
}

} // namespace zrml
