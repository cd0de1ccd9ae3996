#include "sevenzip/UpdateArchive.h"

#include <cstdio>
#include <stdexcept>

#include "platform/FileSystem.h"
#include "sevenzip/Run7Zip.h"
#include "text/Paths.h"

namespace zrml {
namespace {

void logExitCodeBlock(RunHost& host, std::uint32_t code)
{
    host.addLogLine(std::string(60, 'v'));
    host.addLogLine(exitCodeLine(code));
    host.addLogLine(" - ? .miz archive open in 7-Zip");
    host.addLogLine(" - ? readonly .miz archive");
    host.addLogLine(" - ? locked files");
    host.addLogLine(std::string(60, '^'));
}

} // namespace

std::string backupStamp(const std::string& archivePath)
{
    const auto t = platform::lastWriteTimeDos(archivePath);
    if (!t)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, ".%04d%02d%02d_%02d%02d%02d", t->year, t->month, t->day, t->hour,
                  t->minute, t->second);
    return text;
}

bool UpdateArchive(RunState& state, RunHost& host, const std::string& archivePath)
{
    if (!state.FMissionExtracted)
        return false;

    const RunOutcome run = Run7Zip(state, updateArgs(state.mizName));
    switch (run.kind) {
    case RunOutcome::Kind::NotStarted:
        host.addLogLine("Error CreateProcess : could not start 7-Zip archiving :(");
        return false;
    case RunOutcome::Kind::NoExitCode:
        host.addLogLine(":( GetExitCodeProcess failure :(");
        return false;
    case RunOutcome::Kind::Exited:
        if (run.exitCode != 0) {
            logExitCodeBlock(host, run.exitCode);
            return false;
        }
        break;
    }

    try {
        const std::string stamp = backupStamp(archivePath);
        if (stamp.empty())
            throw std::runtime_error("The archive's last-write time cannot be read");
        state.backupPath = ChangeFileExt(archivePath, stamp);

        if (platform::fileExists(state.backupPath)) {
            try {
                platform::deleteFile(state.backupPath);
            } catch (const platform::FileError& e) {
                host.addLogLine("Error deleting existing backup file :(");
                host.addLogLine(" - ReadOnly file ? ");
                host.showErrorBox("Error deleting existing backup file :(\n'" +
                                  ExtractFileName(state.backupPath) + "'\n - ? ReadOnly attribute\n" +
                                  e.what());
                return false;
            }
        }
        platform::copyFileNew(archivePath, state.backupPath);
        platform::replaceFile(state.mizName, state.FLastPath + state.mizName);
        return true;
    } catch (...) {
        host.addLogLine("Error during archive update :(");
        logExitCodeBlock(host, run.exitCode);
        return false;
    }
}

} // namespace zrml
