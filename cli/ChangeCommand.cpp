/*
 * Runs ProcessMission on one archive and turns its result into a report. The command's own scan
 * step is wrapped, so that the entries are noted before it and the altered lines after it. A dry
 * run works on a scratch copy, whose folder is then replaced by the real one in the texts. notes
 * and printText read only the finished report and the options.
 */
#include "cli/ChangeCommand.h"

#include <memory>
#include <ostream>

#include "cli/BackupList.h"
#include "cli/ScratchDir.h"
#include "mission/CheckMods.h"
#include "mission/RestoreMods.h"
#include "mission/RmlScan.h"
#include "platform/FileSystem.h"
#include "text/Ascii.h"
#include "text/Paths.h"

namespace zrml::cli {

namespace {

// Replaces every occurrence in place. The search resumes behind the inserted text, so a
// replacement that contains the searched text is not matched again: "a" to "ba" turns "aa" into
// "baba". from must not be empty, or the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

ArchiveReport ChangeCommand::processArchive(const std::string& path, const Options& options, Context& context)
{
    ArchiveReport report;
    report.path = path;

    // A dry run is a real run on a copy in a private folder; its log is then
    // made to read as if it had run beside the archive.
    std::unique_ptr<ScratchDir> scratch;
    std::string runPath = path;
    if (options.dryRun && text::asciiLower(ExtractFileExt(path)) == ".miz") {
        scratch = std::make_unique<ScratchDir>();
        // The copy keeps the archive's file name, so only the folder part of its path has to be
        // put right in the log.
        runPath = scratch->folder() + ExtractFileName(path);
        platform::copyFileNew(path, runPath, platform::CopyKind::Scratch);
    }
    // Declared after scratch, so it is destroyed before the scratch folder's owner.
    CurrentDirRestorer restorer(context.startDir);

    RunState state;
    state.sevenZipExe = context.sevenZipExe;
    state.sevenZipSearchCause = context.sevenZipCause;
    state.updateSwitches = options.updateSwitches;
    state.archiveEngine = options.engine;
    // A negative level means that none was given, and the state's own default stays.
    if (options.engine == ArchiveEngine::BuiltIn && options.level >= 0)
        state.deflateLevel = options.level;
    state.releaseTextOnceSaved = true;
    state.workFolderSlot = options.workFolderSlot;
    state.sevenZipTimeLimit = context.timeLimit;
    state.missionSizeLimit = options.missionSizeLimit;
    state.mizPath = runPath;
    state.FLastPath = ExtractFilePath(runPath);
    CliHost host(options.selection, context.exeName, context.user, context.err);

    const ScanStep scan = [&](RunState& s, RunHost& h) {
        report.entries = rmlEntries(s.slMission);
        const bool scanChanged = scan_(s, h);
        for (const EntryInfo& e : report.entries) {
            const std::string_view now = rml::trimLeft(s.slMission.line(e.line - 1));
            if (now != e.text)
                report.changed.push_back(EntryInfo{e.line, e.module, !e.active, std::string(now)});
        }
        return scanChanged;
    };
    const RunResult result = ProcessMission(state, host, runPath, scan);

    report.log = host.takeLog();
    report.reason = result.reason;
    report.backup = result.backupPath;
    if (scratch) {
        // Both folders end with a separator: with scratch folder /tmp/x/ and archive /m/a.miz, the
        // text /tmp/x/a.miz becomes /m/a.miz.
        const std::string real = ExtractFilePath(path);
        for (std::string& line : report.log)
            replaceAll(line, scratch->folder(), real);
        replaceAll(report.reason, scratch->folder(), real);
        replaceAll(report.backup, scratch->folder(), real);
    }
    // Failure is tested first; whatever neither failed nor updated the archive counts as
    // unchanged.
    report.outcome = result.failed()                                 ? "failed"
                     : result.outcome == RunResult::Outcome::Updated ? "changed"
                                                                     : "unchanged";
    // A dry run's backup lies in the scratch folder and must not enter the real archive's list.
    if (options.keepBackups > 0 && !scratch && result.outcome == RunResult::Outcome::Updated &&
        !result.backupPath.empty()) {
        const KeptBackups pruned = keepNewestBackups(path, result.backupPath, options.keepBackups);
        // Before the empty line that closes the run's log.
        auto at = !report.log.empty() && report.log.back().empty() ? report.log.end() - 1 : report.log.end();
        // Inserting invalidates iterators, so the position is taken anew from each insert; the + 1
        // keeps the lines in order.
        for (const std::string& removed : pruned.removed)
            at = report.log.insert(at, "Old backup removed: '" + removed + "'") + 1;
        for (const std::string& kept : pruned.kept)
            at = report.log.insert(at, "Old backup kept: '" + kept + "'") + 1;
        for (const std::string& note : pruned.notes)
            at = report.log.insert(at, note) + 1;
    }
    return report;
}

std::vector<std::string> ChangeCommand::notes(const ArchiveReport& report, const Options& options) const
{
    // A name that matches no entry may be a typing error; it is said once
    // for each archive, and is no failure.
    std::vector<std::string> out;
    // A failed run may have stopped before its entries were read, which would make every name look
    // unmatched; with --all there are no names to look for.
    if (report.failed() || options.selection.all)
        return out;
    for (const std::string& module : options.selection.modules) {
        bool found = false;
        // Names are compared exactly, letter case included.
        for (const EntryInfo& e : report.entries)
            found = found || e.module == module;
        if (!found)
            out.push_back("no entry of module '" + module + "'");
    }
    return out;
}

void ChangeCommand::printText(const ArchiveReport& report, const Options& options, std::ostream& out) const
{
    // Quiet also drops the dry run line below.
    if (options.quiet)
        return;
    for (const std::string& line : report.log)
        out << line << '\n';
    if (options.dryRun)
        out << "Dry run: '" << report.path << "' was not changed.\n\n";
}

// CheckMods is the scan step that processArchive wraps; the rest of the run comes from the base
// class.
Remove::Remove() : ChangeCommand(CheckMods)
{
}

std::string Remove::description() const
{
    return "Neutralises the picked active entries of every archive: each entry line\n"
           "becomes a Lua comment, the archive is backed up beside itself as\n"
           "NAME.yyyymmdd_hhmmss (its last-write time) and then updated. An archive\n"
           "where no active entry is picked is left as it is. Standard output carries\n"
           "the activity log of every run, as the window shows it. A picked module\n"
           "that has no entry in an archive is named on standard error.\n";
}

// Differs from Remove in the scan step alone, so dry runs, backup pruning and reporting work alike
// for both.
Restore::Restore() : ChangeCommand(RestoreMods)
{
}

std::string Restore::description() const
{
    return "Makes the picked neutralised entries of every archive active again, with\n"
           "the same dated backup and update as remove.\n";
}

} // namespace zrml::cli
