// The two ends of a batch's child run: the parent starts this program again
// on one archive, in the archive's folder; the child runs it as the parent
// would and hands its report back on standard output.
#include <filesystem>
#include <ostream>
#include <sstream>

#include "cli/Command.h"
#include "cli/WorkerReport.h"
#include "platform/Console.h"
#include "platform/Interrupt.h"
#include "platform/UserInfo.h"
#include "platform/WorkerProcess.h"
#include "sevenzip/Run7Zip.h"
#include "text/Paths.h"

namespace zrml::cli {

std::vector<ArchiveReport> Command::runInChild(const std::string& self, const std::vector<std::string>& paths,
                                               const Options& options, const Context& context,
                                               std::vector<std::string>& messages) const
{
    messages.assign(paths.size(), {});
    // The child starts in the archive's folder: a 7-Zip named by a relative
    // path goes over resolved against this process's folder.
    std::string program = sevenZipProgram(context.sevenZipExe);
    if (program.find_first_of(kPathSep) != std::string::npos && !toFsPath(program).is_absolute())
        program = fromFsPath((toFsPath(context.startDir) / toFsPath(program)).lexically_normal());
    std::vector<std::string> args{name(), "--batch-child=" + context.exeName, "--jobs=1",
                                  "--timeout=" + std::to_string(context.timeLimit)};
    if (options.engine == ArchiveEngine::SevenZip) {
        args.push_back("--7z");
        args.push_back(program);
    } else {
        args.push_back("--engine=builtin");
    }
    if (changesArchives()) {
        if (options.selection.all)
            args.push_back("--all");
        for (const std::string& module : options.selection.modules)
            args.push_back("--module=" + module);
        if (options.dryRun)
            args.push_back("--dry-run");
        if (options.level >= 0)
            args.push_back("--level=" + std::to_string(options.level));
        if (options.keepBackups > 0)
            args.push_back("--keep-backups=" + std::to_string(options.keepBackups));
    }
    if (options.missionSizeLimit != kMissionSizeLimit)
        args.push_back("--max-mission-size=" + std::to_string(options.missionSizeLimit));
    if (options.workFolderSlot != 0)
        args.push_back("--batch-slot=" + std::to_string(options.workFolderSlot));
    args.push_back("--");
    args.insert(args.end(), paths.begin(), paths.end());

    const platform::WorkerResult child = platform::runWorker(self, args, ExtractFilePath(paths.front()));
    std::vector<ArchiveReport> reports;
    if (paths.size() == 1) {
        messages[0] = child.errors;
        if (auto report = decodeWorkerReport(child.output))
            return {std::move(*report)};
    } else {
        // Each run's messages came with its report; what else the child
        // wrote goes with the last.
        std::vector<WorkerReport> got = decodeWorkerReports(child.output);
        got.resize(std::min(got.size(), paths.size()));
        for (std::size_t k = 0; k < got.size(); ++k) {
            reports.push_back(std::move(got[k].report));
            messages[k] = std::move(got[k].messages);
        }
        messages[paths.size() - 1] += child.errors;
        if (reports.size() == paths.size())
            return reports;
    }
    // The archives the child gave no report of.
    ArchiveReport report;
    report.outcome = "failed";
    switch (child.end.kind) {
    case platform::ChildResult::Kind::NotStarted:
        report.reason = "the child run could not be started";
        break;
    case platform::ChildResult::Kind::NoExitCode:
    case platform::ChildResult::Kind::TimedOut:
        report.reason = "the child run was ended before its report";
        break;
    case platform::ChildResult::Kind::Exited:
        report.reason =
            "the child run ended with status " + std::to_string(child.end.exitCode) + " and no report";
        break;
    }
    for (std::size_t i = reports.size(); i < paths.size(); ++i) {
        report.path = paths[i];
        reports.push_back(report);
    }
    return reports;
}

int Command::runAsChild(const Options& options, std::ostream& out, std::ostream& err)
{
    if (options.paths.empty())
        throw UsageError("a child run takes an archive");
    std::error_code ec;
    Context context{options.sevenZip.empty() ? std::string() : "\"" + options.sevenZip + "\"",
                    {},
                    options.timeLimit,
                    options.parentExeName,
                    platform::userAtComputer(),
                    fromFsPath(std::filesystem::current_path(ec)),
                    out,
                    err};
    // Each report goes out as soon as its run is over; several go each with
    // what its run wrote on standard error.
    const bool several = options.paths.size() > 1;
    bool failed = false;
    for (std::size_t k = 0; k < options.paths.size(); ++k) {
        Options one = options;
        one.workFolderSlot = options.workFolderSlot + unsigned(k);
        std::ostringstream messages;
        Context own{context.sevenZipExe,
                    context.sevenZipCause,
                    context.timeLimit,
                    context.exeName,
                    context.user,
                    context.startDir,
                    out,
                    several ? messages : err};
        const ArchiveReport report = runHere(options.paths[k], {}, one, own);
        // A run that the stop found with the archive replaced already still
        // hands its report over: the parent says that this archive changed.
        const bool stopped = platform::interrupted();
        if (stopped && (report.outcome != "changed" || options.dryRun))
            return platform::interruptExitStatus();
        out.flush();
        platform::setBinaryStandardOutput();
        out << encodeWorkerReport(report);
        if (several)
            out << encodeWorkerMessages(messages.str());
        out.flush();
        if (stopped)
            return platform::interruptExitStatus();
        failed = failed || report.failed();
    }
    return failed ? 1 : 0;
}

} // namespace zrml::cli
