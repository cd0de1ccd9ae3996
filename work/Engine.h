#pragma once
// The archive engine that a processing run holds: what reads the archive's
// `mission` into the run and writes the changed text back into an updated
// copy, with its checks. The backup and the replacement of the archive that
// follow are the run's own (work/Backup.h), the same for every engine. The
// implementations: the 7-Zip path (sevenzip/SevenZipEngine.h) and the
// built-in engine (builtin/BuiltInEngine.h).
#include <string>
#include <vector>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "work/Extraction.h"

namespace zrml {

class Engine {
public:
    virtual ~Engine() = default;

    // Makes and enters the working folder (work/WorkFolder.h) and reads the
    // root `mission` of the archive at archivePath (a full path) into the
    // run: state.slMission loaded (state.missionLoaded), or the file
    // `mission` in the working folder, and state.FMissionExtracted set when
    // it is Extracted. Failures are logged.
    virtual ExtractionResult extractMission(RunState& state, RunHost& host,
                                            const std::string& archivePath) = 0;

    // Writes the updated copy state.mizName into the working folder from the
    // run's changed text. False after a logged failure (reason, when given,
    // gets why in a report's words); false without a line when there is no
    // extracted mission.
    virtual bool writeCopy(RunState& state, RunHost& host, const std::string& archivePath,
                           std::string* reason) = 0;

    // Whether the written copy may replace the archive: the archive is still
    // the file the extraction saw and the copy holds the original's members
    // with the changed text. False after a logged failure.
    virtual bool checkCopy(RunState& state, RunHost& host, const std::string& archivePath,
                           std::string* reason) = 0;

    // The engine's lines between "Error during archive update :(" and the
    // cause line, when the backup or the replacement fails.
    virtual std::vector<std::string> updateErrorLines() const = 0;

    // The whole update: writeCopy, checkCopy while the copy goes to disk,
    // then the backup and the replacement. True when the archive was
    // replaced.
    bool updateArchive(RunState& state, RunHost& host, const std::string& archivePath,
                       std::string* reason = nullptr);
};

} // namespace zrml
