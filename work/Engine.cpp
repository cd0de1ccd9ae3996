#include "work/Engine.h"

#include <future>

#include "platform/FileSystem.h"
#include "work/Backup.h"

namespace zrml {

bool Engine::updateArchive(RunState& state, RunHost& host, const std::string& archivePath,
                           std::string* reason)
{
    if (!writeCopy(state, host, archivePath, reason))
        return false;
    // The updated copy goes to disk while it is checked and the backup made,
    // so that its sync before it replaces the archive is short.
    const std::string updated = state.mizName;
    auto flushing = std::async(std::launch::async, [updated] { platform::flushFile(updated); });
    if (!checkCopy(state, host, archivePath, reason))
        return false;
    return BackupAndReplace(state, host, archivePath, updateErrorLines(), reason);
}

} // namespace zrml
