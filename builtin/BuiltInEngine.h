#pragma once
// The built-in archive engine: the run's extraction and update without
// 7-Zip. It reads the archive once, inflates `mission` straight into the
// run's text, and writes the updated copy from the new text, deflated on all
// cores, and the other members' stored bytes as they are; the backup and the
// replacement of the archive are the run's own, as for the 7-Zip path.
#include <string>
#include <vector>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "work/Engine.h"
#include "zip/ZipArchive.h"

namespace zrml {

// Reads the archive itself: the same working folder and checks of the name
// as the 7-Zip path, then the root `mission` read from the archive into
// state.slMission (state.missionInMemory); the update writes the copy
// state.mizName into the working folder and checks it (the directory read
// back, the new member's CRC and sizes those deflated, every other member
// as it was).
class BuiltInEngine : public Engine {
public:
    // Failed, with a line, when the archive or its `mission` cannot be read
    // (damaged, encrypted, packed with another method than deflate); Failed
    // without one when there is no `mission`, as 7-Zip's extraction gives.
    ExtractionResult extractMission(RunState& state, RunHost& host, const std::string& archivePath) override;
    bool writeCopy(RunState& state, RunHost& host, const std::string& archivePath,
                   std::string* reason) override;
    bool checkCopy(RunState& state, RunHost& host, const std::string& archivePath,
                   std::string* reason) override;
    // None: no 7-Zip ran, and its guesses would mislead.
    std::vector<std::string> updateErrorLines() const override { return {}; }

private:
    zip::Directory dir_;       // the archive's directory, as the copy was written from it
    zip::Replacement written_; // the new `mission` as it was written
};

// The lines of the failures only this engine has.
inline constexpr const char* kUnreadableArchivePrefix = ":( The archive cannot be read: ";
inline constexpr const char* kUnreadableMissionPrefix = ":( The archive's 'mission' cannot be read: ";
inline constexpr const char* kUnwrittenCopyPrefix = ":( The updated archive cannot be written: ";

} // namespace zrml
