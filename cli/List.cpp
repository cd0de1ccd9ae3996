#include "cli/List.h"

#include <cstdio>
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
           "module name. Nothing is changed; the archive is read through a copy in a\n"
           "private temporary folder.\n";
}

ArchiveReport List::processArchive(const std::string& path, const Options& options, Context& context)
{
    ArchiveReport report;
    report.path = path;
    report.outcome = "failed";
    if (text::asciiLower(ExtractFileExt(path)) != ".miz") {
        report.reason = withCause("not a .miz archive", notMizCause(ExtractFileName(path)));
        return report;
    }

    ScratchDir scratch;
    CurrentDirRestorer restorer(context.startDir);
    const std::string copy = scratch.folder() + ExtractFileName(path);
    platform::copyFileNew(path, copy, platform::CopyKind::Scratch);

    RunState state;
    state.sevenZipExe = context.sevenZipExe;
    state.sevenZipSearchCause = context.sevenZipCause;
    state.sevenZipTimeLimit = context.timeLimit;
    state.missionSizeLimit = options.missionSizeLimit;
    CliHost host({}, context.exeName, context.user, context.err);
    const ExtractionResult result = makeEngine(options.engine)->extractMission(state, host, copy);
    report.log = host.log();
    if (result.extraction != MissionExtraction::Extracted) {
        report.reason = result.reason;
        return report;
    }
    if (!state.missionLoaded)
        state.slMission.loadFromFile(state.workDir + "mission");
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
        const std::string_view why = e.active ? rml::whyNotRemovable(e.text) : std::string_view();
        out << number << "  " << (e.active ? "active     " : "neutralised") << "  " << e.module
            << (why.empty() ? "" : "  (not removable: " + std::string(why) + ")") << '\n';
    }
}

} // namespace zrml::cli
