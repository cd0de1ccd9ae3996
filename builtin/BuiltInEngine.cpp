#include "builtin/BuiltInEngine.h"

#include <algorithm>
#include <ctime>
#include <future>

#include "platform/ArchiveFile.h"
#include "platform/CoreCount.h"
#include "platform/FileSystem.h"
#include "platform/FileTimes.h"
#include "platform/Interrupt.h"
#include "text/Paths.h"
#include "text/TextStream.h"
#include "text/Utf.h"
#include "work/Backup.h"
#include "work/Causes.h"
#include "work/WorkFolder.h"
#include "zip/Deflate.h"
#include "zip/ZipArchive.h"

namespace zrml {

// The text deflated unchanged during the extraction (see Speculation).
struct Predeflated {
    int level = 0;
    std::string path; // the stream, in the working folder
    std::vector<zip::ParallelDeflate::BlockInfo> blocks;
    std::uint64_t tableEnd = 0; // where the table's last line ends in the text written
    std::uint64_t size = 0;     // of the text written
    bool ready = false;
};

namespace {

constexpr const char* kMissionName = "mission";
// The text size from which the inflate runs on a thread of its own.
constexpr std::uint64_t kAheadFrom = 4 * zip::kInflateBlockSize;
// The text size from which the extraction deflates the text on the way, and
// how far into it the table must have ended for it to.
constexpr std::uint64_t kSpeculateFrom = 4 * zip::kDefaultBlockSize;
constexpr std::size_t kSpeculateWithin = std::size_t(8) << 20;

// The deflate's threads beside a streamed reading: where there are cores to
// spare, the inflate's thread and the line scan's keep one each, so that
// neither waits for a core while the deflate waits for them.
unsigned deflateThreadsBesideReading()
{
    const unsigned cores = platform::usableCores();
    return cores >= 6 ? cores - 2 : cores;
}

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

// The cause of a file error in the engine's steps, in the 7-Zip path's
// words: the system's message (without the path the file classes put before
// it), what was being done and to which file.
std::string fileErrorCause(const platform::FileError& e, const std::string& archive,
                           const std::string& copy = {})
{
    std::string message = e.what();
    for (const auto& [path, doing] :
         {std::pair{archive, "reading the archive"}, {copy, "writing the updated archive"}})
        if (!path.empty() && message.starts_with(path + ": "))
            return stepCause(message.substr(path.size() + 2), doing, path);
    return message;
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
std::string writtenCopyFault(const std::string& archive, const std::string& copy, const zip::Member& old,
                             const zip::Replacement& r)
{
    try {
        const platform::ReadOnlyFile before(archive), after(copy);
        return zip::replacementFault(FileSource(before), FileSource(after), old, r);
    } catch (const std::exception&) {
        return "it cannot be opened";
    }
}

// The text as the update would write it with no line changed, deflated
// while the scan reads it: the changes lie in the table's lines, and a
// change keeps its line's length, so that every block past the table's (and
// the one after it, whose dictionary may reach back into it) is the same in
// the update's stream. Started once the table has ended, from the text's
// start; any failure of its own only drops it.
class Speculation {
public:
    Speculation(Predeflated& p, std::size_t lineAfterTable)
        : p_(p), file_(p.path), deflate_(p.level, deflateThreadsBesideReading(), zip::kDefaultBlockSize,
                                         [this](std::string_view piece) { file_.write(piece); }),
          rewriter_(none_, [this](std::string_view piece) { deflate_.write(piece); })
    {
        deflate_.logBlocks(&p_.blocks);
        rewriter_.watchLine(lineAfterTable);
    }

    void feed(std::string_view block)
    {
        if (broken_)
            return;
        try {
            rewriter_.write(block);
        } catch (const std::exception&) {
            broken_ = true;
        }
    }

    void finish()
    {
        if (broken_)
            return;
        try {
            rewriter_.finish();
            p_.size = deflate_.finish().size;
            file_.close();
            if (const auto end = rewriter_.watchedStart()) {
                p_.tableEnd = *end;
                p_.ready = true;
            }
        } catch (const std::exception&) {
        }
    }

private:
    Predeflated& p_;
    const MissionText none_;
    platform::NewFile file_;
    zip::ParallelDeflate deflate_;
    LineRewriter rewriter_;
    bool broken_ = false;
};

// The mission's text through the window the scan reads: inflated block by
// block, never held whole. toEnd: every line counted and the CRC checked;
// otherwise the reading stops once the window is closed. With ahead, the
// unchanged text is deflated on the way (Speculation).
MissionText readMission(const zip::Source& source, const zip::Member& m, const LineWindow& window, bool toEnd,
                        Predeflated* ahead)
{
    if (m.encrypted())
        throw zip::ZipError("it is encrypted");
    const zip::DataSpan span = zip::memberData(source, m);
    // Read to the end, the inflate runs ahead of the line scan (unless the
    // text is a few blocks, not worth a thread).
    const auto inflate = toEnd && m.size > kAheadFrom ? zip::inflateMemberAhead : zip::inflateMember;
    WindowedLoad load(window);
    std::optional<Speculation> speculation;
    std::string early; // the text up to the table's end, until the speculation starts
    bool speculating = ahead && toEnd && m.size > kSpeculateFrom;
    inflate(source, span, m.method, m.size, m.crc, [&](std::string_view block) {
        platform::throwIfInterrupted();
        load.write(block);
        if (speculation) {
            speculation->feed(block);
        } else if (speculating) {
            early.append(block);
            if (load.windowClosed()) {
                speculation.emplace(*ahead, load.lastLine() + 1);
                speculation->feed(early);
                std::string().swap(early);
            } else if (early.size() > kSpeculateWithin) {
                speculating = false;
                std::string().swap(early);
            }
        }
        return toEnd || !load.windowClosed();
    });
    MissionText text = load.finish();
    if (!load.needsSecondPass()) {
        if (speculation)
            speculation->finish();
        return text;
    }
    speculation.reset();
    // A table too long to hold on the off chance: its lines again, now
    // that its range is known.
    WindowedLoad again(load.firstLine(), load.lastLine());
    inflate(source, span, m.method, m.size, m.crc, [&](std::string_view block) {
        platform::throwIfInterrupted();
        again.write(block);
        return toEnd || !again.windowClosed();
    });
    return again.finish();
}

// The size of a line as the text's encoding writes it.
std::size_t encodedSize(std::string_view line, TextEncoding encoding)
{
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE)
        return line.size();
    std::size_t units = 0;
    text::utf8ToUtf16Units(
        line, [&](char16_t) { ++units; }, true);
    return 2 * units;
}

ExtractionResult readArchiveMission(RunState& state, RunHost& host, const std::string& archivePath,
                                    bool toEnd, Predeflated* ahead)
{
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
        MissionText text;
        try {
            text = readMission(source, m, state.scanWindow.value_or(LineWindow{}), toEnd, ahead);
        } catch (const zip::ZipError& e) {
            return failed(host, kUnreadableMissionPrefix, e.what());
        }
        state.archiveMembers = sortedNames(dir);
        state.slMission = std::move(text);
        state.missionInMemory = true;
        state.missionLoaded = true;
        state.FMissionExtracted = true;
        return {MissionExtraction::Extracted, {}, {}, false};
    } catch (const platform::Interrupted& e) {
        return cancelled(host, interruptedLine(e.what()));
    } catch (const platform::FileError& e) {
        return cancelExtraction(host, {kUnsolicitedErrorLine, fileErrorCause(e, archivePath)});
    } catch (...) {
        return cancelExtraction(host, currentFailure(kUnsolicitedErrorLine));
    }
}

} // namespace

BuiltInEngine::BuiltInEngine() = default;
BuiltInEngine::~BuiltInEngine() = default;

ExtractionResult ReadMissionBuiltIn(RunState& state, RunHost& host, const std::string& archivePath,
                                    bool toEnd)
{
    return readArchiveMission(state, host, archivePath, toEnd, nullptr);
}

ExtractionResult BuiltInEngine::extractMission(RunState& state, RunHost& host, const std::string& archivePath)
{
    if (auto end = EnterWorkFolder(state, host, archivePath))
        return *end;
    predeflated_ = std::make_unique<Predeflated>();
    predeflated_->level = state.deflateLevel;
    predeflated_->path = state.workDir + "mission.deflated";
    return readArchiveMission(state, host, archivePath, true, predeflated_.get());
}

std::optional<BuiltInEngine::Part> BuiltInEngine::predeflatedPart(const RunState& state) const
{
    const Predeflated* p = predeflated_.get();
    if (!p || !p->ready || p->level != state.deflateLevel || !state.slMission.partial())
        return std::nullopt;
    // Every change keeps its line's length in the text written.
    for (const auto& [i, now] : state.slMission.changedLines())
        if (encodedSize(now, state.slMission.encoding()) !=
            encodedSize(state.slMission.loadedLine(i), state.slMission.encoding()))
            return std::nullopt;
    // The blocks up to the table's end, and the one after where its
    // dictionary reaches back into the table's lines.
    const std::uint64_t blockSize = zip::kDefaultBlockSize;
    const std::uint64_t reached = p->tableEnd == 0 ? 1 : (p->tableEnd - 1) / blockSize + 1;
    const std::size_t blocks =
        std::size_t(reached + (p->tableEnd + zip::kDictionarySize > reached * blockSize ? 1 : 0));
    if (blocks >= p->blocks.size())
        return std::nullopt;
    return Part{blocks, blocks * blockSize};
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
        zip::ParallelDeflate deflate(state.deflateLevel, deflateThreadsBesideReading(),
                                     zip::kDefaultBlockSize,
                                     [&](std::string_view piece) { out.write(piece); });
        zip::Deflated packed;
        const zip::Member& m = dir.members[index];
        if (const auto part = predeflatedPart(state); part) {
            // The blocks the changes reach anew, the rest as the extraction
            // deflated them.
            const Predeflated& p = *predeflated_;
            std::uint64_t fed = 0;
            LineRewriter rewriter(state.slMission, [&](std::string_view piece) {
                const auto take = std::size_t(std::min<std::uint64_t>(piece.size(), part->textSize - fed));
                deflate.write(piece.substr(0, take));
                fed += take;
            });
            zip::inflateMember(source, zip::memberData(source, m), m.method, m.size, m.crc,
                               [&](std::string_view block) {
                                   platform::throwIfInterrupted();
                                   rewriter.write(block);
                                   rewriter.flush();
                                   return fed < part->textSize;
                               });
            if (fed != part->textSize)
                throw zip::ZipError("its mission is not the text the run read");
            const zip::Deflated head = deflate.finishPart();
            std::uint64_t offset = 0, rest = 0;
            std::uint32_t tailCrc = 0;
            for (std::size_t i = 0; i < p.blocks.size(); ++i) {
                if (i < part->blocks) {
                    offset += p.blocks[i].compressedSize;
                } else {
                    rest += p.blocks[i].compressedSize;
                    tailCrc = zip::crc32Combine(tailCrc, p.blocks[i].crc, p.blocks[i].size);
                }
            }
            const platform::ReadOnlyFile stream(p.path);
            out.copyFrom(stream, offset, rest);
            packed.size = p.size;
            packed.crc = zip::crc32Combine(head.crc, tailCrc, p.size - part->textSize);
            packed.compressedSize = head.compressedSize + rest;
        } else if (state.slMission.partial()) {
            // The text as the archive holds it, rewritten on its way through.
            if (m.encrypted())
                throw zip::ZipError("its mission is encrypted");
            LineRewriter rewriter(state.slMission, [&](std::string_view piece) { deflate.write(piece); });
            (m.size > kAheadFrom ? zip::inflateMemberAhead : zip::inflateMember)(
                source, zip::memberData(source, m), m.method, m.size, m.crc, [&](std::string_view block) {
                    platform::throwIfInterrupted();
                    rewriter.write(block);
                    return true;
                });
            rewriter.finish();
            if (rewriter.count() != state.slMission.count())
                throw zip::ZipError("its mission is not the text the run read");
            packed = deflate.finish();
        } else {
            state.slMission.writeTo([&](std::string_view piece) {
                platform::throwIfInterrupted();
                deflate.write(piece);
            });
            packed = deflate.finish();
        }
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
    } catch (const platform::FileError& e) {
        // The system's reason as the 7-Zip path gives it, on a line of its own.
        host.addLogLine(kUnwrittenCopyPrefix + std::string(e.what()) + " :(");
        const std::string cause = fileErrorCause(e, archivePath, state.mizName);
        logCause(host, cause, nullptr);
        if (reason)
            *reason = withCause(std::string("the updated archive cannot be written: ") + e.what(), cause);
        return false;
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

bool BuiltInEngine::checkCopy(RunState& state, RunHost& host, const std::string& archivePath,
                              std::string* reason)
{
    if (const std::string fault =
            writtenCopyFault(archivePath, state.mizName, dir_.members[written_.index], written_);
        !fault.empty()) {
        LogCheckFault(host, fault, {}, reason);
        return false;
    }
    return true;
}

} // namespace zrml
