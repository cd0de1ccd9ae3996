/*
 * Reads the required-modules entries of one archive and prints them as text. processArchive sets
 * up a RunState, has the chosen engine extract the mission into it, and passes the loaded text to
 * rmlEntries. The built-in engine works on the archive itself, while another engine gets a copy in
 * a ScratchDir that lives as long as the call. printText later works from the finished report
 * alone.
 */
#include "cli/List.h"

#include <cstdio>
#include <memory>
#include <ostream>

#include "cli/ScratchDir.h"
#include "mission/RmlScan.h"
#include "platform/FileSystem.h"
#include "run/MissionRun.h"
#include "text/Ascii.h"
#include "text/Paths.h"
#include "work/Causes.h"

namespace zrml::cli {

std::string List::description() const
{
    return "Shows the required-modules entries of every archive: the 1-based line\n"
           "number in `mission`, whether the entry is active or neutralised, and the\n"
           "module name. Nothing is changed: the built-in engine reads the archive\n"
           "in place, only as far as the end of its list; 7-Zip reads a copy in a\n"
           "private temporary folder.\n";
}

ArchiveReport List::processArchive(const std::string& path, const Options& options, Context& context)
{
    ArchiveReport report;
    report.path = path;
    // Failure is the starting outcome, so an early return needs to add only the reason; "listed"
    // is set once the entries are in.
    report.outcome = "failed";
    if (text::asciiLower(ExtractFileExt(path)) != ".miz") {
        report.reason = withCause("not a .miz archive", notMizCause(ExtractFileName(path)));
        return report;
    }

    RunState state;
    state.sevenZipExe = context.sevenZipExe;
    state.sevenZipSearchCause = context.sevenZipCause;
    state.sevenZipTimeLimit = context.timeLimit;
    state.missionSizeLimit = options.missionSizeLimit;
    state.scanWindow = LineWindow{rml::kStartMarker, rml::kEndMarker};
    CliHost host({}, context.exeName, context.user, context.err);
    // The built-in engine reads the archive where it lies, and only up to
    // the list's end: no working folder, no copy.
    const bool builtIn = options.engine == ArchiveEngine::BuiltIn;
    std::unique_ptr<ScratchDir> scratch;
    if (!builtIn)
        scratch = std::make_unique<ScratchDir>();
    // Declared after scratch and so destroyed before it: the current directory is back at startDir
    // when the scratch folder is deleted. Windows does not delete a folder that is a process's
    // current directory.
    CurrentDirRestorer restorer(context.startDir);
    std::string copy;
    if (scratch) {
        copy = scratch->folder() + ExtractFileName(path);
        platform::copyFileNew(path, copy, platform::CopyKind::Scratch);
    }
    const ExtractionResult result = builtIn ? ReadMissionInPlace(state, host, path)
                                            : makeEngine(options.engine)->extractMission(state, host, copy);
    // An engine may leave the mission as a file in workDir instead of loading it; rmlEntries below
    // needs it in slMission either way.
    if (result.extraction == MissionExtraction::Extracted && !state.missionLoaded)
        state.slMission.loadFromFile(state.workDir + "mission");
    // Taken before the result is checked, so that a failed archive keeps its log too.
    report.log = host.takeLog();
    if (result.extraction != MissionExtraction::Extracted) {
        report.reason = result.reason;
        return report;
    }
    report.entries = rmlEntries(state.slMission);
    report.outcome = "listed";
    return report;
}

void List::printText(const ArchiveReport& report, const Options&, std::ostream& out) const
{
    if (report.failed())
        return;
    out << report.path << '\n';
    if (report.entries.empty())
        out << "  no required-modules entries\n";
    for (const EntryInfo& e : report.entries) {
        char number[32];
        std::snprintf(number, sizeof number, "%8zu", e.line);
        // Asked for active entries only; an empty answer prints no remark.
        const std::string_view why = e.active ? rml::whyNotRemovable(e.text) : std::string_view();
        // "active" is padded to the eleven letters of "neutralised", so the module names line up.
        out << number << "  " << (e.active ? "active     " : "neutralised") << "  " << e.module
            << (why.empty() ? "" : "  (not removable: " + std::string(why) + ")") << '\n';
    }
}

} // namespace zrml::cli
