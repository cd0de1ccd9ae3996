// The two ends of a batch's child run: the parent starts this program again
// on one archive, in the archive's folder; the child runs it as the parent
// would and hands its report back on standard output.
#include <filesystem>
#include <ostream>

#include "cli/Command.h"
#include "cli/WorkerReport.h"
#include "platform/Console.h"
#include "platform/Interrupt.h"
#include "platform/UserInfo.h"
#include "platform/WorkerProcess.h"
#include "sevenzip/Run7Zip.h"
#include "text/Paths.h"

namespace zrml::cli {

ArchiveReport Command::runInChild(const std::string& self, const std::string& path, const Options& options,
                                  const Context& context, std::string& messages) const
{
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
    args.push_back(path);

    const platform::WorkerResult child = platform::runWorker(self, args, ExtractFilePath(path));
    messages = child.errors;
    if (auto report = decodeWorkerReport(child.output))
        return std::move(*report);
    ArchiveReport report;
    report.path = path;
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
    return report;
}

int Command::runAsChild(const Options& options, std::ostream& out, std::ostream& err)
{
    if (options.paths.size() != 1)
        throw UsageError("a child run takes one archive");
    std::error_code ec;
    Context context{options.sevenZip.empty() ? std::string() : "\"" + options.sevenZip + "\"",
                    {},
                    options.timeLimit,
                    options.parentExeName,
                    platform::userAtComputer(),
                    fromFsPath(std::filesystem::current_path(ec)),
                    out,
                    err};
    const ArchiveReport report = runHere(options.paths.front(), {}, options, context);
    // A run that the stop found with the archive replaced already still
    // hands its report over: the parent says that this archive changed.
    const bool stopped = platform::interrupted();
    if (stopped && (report.outcome != "changed" || options.dryRun))
        return platform::interruptExitStatus();
    out.flush();
    platform::setBinaryStandardOutput();
    out << encodeWorkerReport(report);
    out.flush();
    return stopped ? platform::interruptExitStatus() : report.failed() ? 1 : 0;
}

} // namespace zrml::cli
