#include "work/WorkFolder.h"

#include <cstdio>

#include "platform/FileSystem.h"
#include "text/Ascii.h"
#include "text/Paths.h"

namespace zrml {

std::string workFolderName(unsigned slot)
{
    return slot == 0 ? std::string(kWorkDirName)
                     : std::string(kWorkDirName) + "-" + std::to_string(slot + 1ull);
}

bool isWorkFolderName(std::string_view name)
{
    const std::string_view base = kWorkDirName;
    if (!name.starts_with(base))
        return false;
    name.remove_prefix(base.size());
    if (name.empty())
        return true;
    // "-2" on: the numbers workFolderName gives, and no other spelling.
    return name.size() >= 2 && name.size() <= 11 && name[0] == '-' && name[1] >= '1' && name[1] <= '9' &&
           name.substr(1).find_first_not_of("0123456789") == std::string_view::npos && name != "-1";
}

std::optional<ExtractionResult> EnterWorkFolder(RunState& state, RunHost& host,
                                                const std::string& archivePath,
                                                const std::function<void()>& beforeEntering)
{
    const std::string folder = ExtractFilePath(archivePath);
    const std::string name = ExtractFileName(archivePath);
    const std::string ext = ExtractFileExt(archivePath);

    state.FMissionExtracted = false;
    state.missionLoaded = false;
    state.missionInMemory = false;
    state.missionSavedSum.reset();
    state.workFolderMade.reset();
    if (text::asciiLower(ext) != ".miz") {
        const std::string cause = notMizCause(name);
        return ExtractionResult{MissionExtraction::Invalid, withCause("not a .miz archive", cause), cause,
                                false};
    }

    state.workDir = folder + workFolderName(state.workFolderSlot) + kPathSep;
    // Which refusals log: a path that cannot name the folder (a file further
    // up, too long a name, a missing drive) and a folder that appeared at the
    // name after the delete give "Error: Working directory creation failure".
    // A creation that the file system refuses (rights, a read-only medium, a
    // file or other non-folder already named tmp-rml-7z) cancels the run
    // without a line of its own. Either way nothing at the name is touched.
    std::string systemSays; // why the file system refused, where it said
    const auto refused = [&] {
        const std::string cause = "the working folder cannot be made: '" + state.workDir + "'" +
                                  (systemSays.empty() ? "" : " (" + systemSays + ")");
        return ExtractionResult{MissionExtraction::Invalid,
                                withCause("processing cancelled: the working folder cannot be made", cause),
                                cause, false};
    };
    std::optional<platform::FileIdentity> made;
    try {
#ifdef _WIN32
        // Windows removes no folder that is a process's current directory,
        // and a cancelled run before this one stayed in its working folder.
        if (!folder.empty() && platform::directoryExists(state.workDir))
            platform::setCurrentDirectory(folder);
#endif
        if (platform::directoryExists(state.workDir)) {
            // A numbered name is no name of the design's: a folder there
            // that this program did not make is the user's.
            if (state.workFolderSlot != 0 && !platform::plainFileExists(state.workDir + kWorkFolderMark))
                return cancelExtraction(host,
                                        {foreignWorkFolderLine(workFolderName(state.workFolderSlot)), {}});
            platform::deleteTree(state.workDir);
        }
        // Whatever stands at the name now appeared after the delete: it is
        // not ours, and the run never works in it.
        made = platform::createNewDirectory(state.workDir, &systemSays);
    } catch (...) {
        if (platform::fileExists(state.workDir.substr(0, state.workDir.size() - 1)))
            return refused();
        StepNote making;
        making("making the working folder", state.workDir);
        return cancelExtraction(host, currentFailure(kWorkFolderFailureLine, &making, StopLine::AsError));
    }
    if (!made || !platform::directoryExists(state.workDir))
        return refused();
    state.workFolderMade = made;

    StepNote step;
    try {
        if (beforeEntering)
            beforeEntering();
        // Entered by handle first, so that the copy and every later step
        // work in this folder even if its name is taken over meanwhile.
        step("entering the working folder", state.workDir);
        platform::enterOwnDirectory(state.workDir, *made);
        // What tells the folder as this program's to a later run, after a
        // run that was killed left it.
        if (std::FILE* mark = std::fopen(kWorkFolderMark, "wb"))
            (void)std::fclose(mark);
        // Taken before the copy, so that an edit during the copy shows too.
        state.archiveIdentity = platform::fileIdentity(archivePath);
        state.archiveMembers.clear();
    } catch (...) {
        return cancelExtraction(host, currentFailure(kUnsolicitedErrorLine, &step));
    }
    return std::nullopt;
}

void RemoveWorkFolder(const RunState& state, const std::string& archivePath)
{
    try {
        platform::setCurrentDirectory(ExtractFilePath(archivePath));
        if (platform::directoryExists(state.workDir))
            platform::deleteTree(state.workDir);
    } catch (const std::exception&) {
    }
}

} // namespace zrml
