#pragma once
// The working folder `tmp-rml-7z` beside the archive, and the extraction of
// the archive's copy there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/RunHost.h"
#include "core/RunState.h"

namespace zrml {

inline constexpr const char* kWorkDirName = "tmp-rml-7z";
// An empty file in every working folder the runs make: a numbered folder
// (a batch's) is removed by a later run only when it holds one.
inline constexpr const char* kWorkFolderMark = ".zorvelt-rml-work";

// The working folder's name for a slot (RunState::workFolderSlot):
// tmp-rml-7z for 0, then tmp-rml-7z-2, tmp-rml-7z-3, ...
std::string workFolderName(unsigned slot);
// Whether name is one of these: a folder the runs make and remove.
bool isWorkFolderName(std::string_view name);

// The extraction's line when 7-Zip ended with 0 but its `mission` is not the
// member its own listing shows (cut short, or no listing at all).
inline constexpr const char* kMissionMismatchLine = ":( 7-Zip's 'mission' is not the archive's member :(";

// The extraction's line when the archive lists a `mission` larger than
// RunState::missionSizeLimit; the run is then cancelled before extracting it.
std::string missionTooLargeLine(std::uint64_t size, std::uint64_t limit);

// The three ends of an extraction.
enum class MissionExtraction {
    Invalid,   // nothing to go on: the run is cancelled
    Failed,    // 7-Zip ran but gave no `mission`: the run goes on with an empty text
    Extracted, // `mission` is in the working folder
};

// The extraction's result as the run's state keeps it: "invalid", "" or "mission".
std::string missionFileText(MissionExtraction extraction);

struct ExtractionResult {
    MissionExtraction extraction = MissionExtraction::Invalid;
    std::string reason; // why it is not Extracted, in a report's words (with the cause); empty when it is
    // The cause in plain words, when one is known. The extraction logs its
    // cause line after its own failure line; where it writes no line (not a
    // .miz, a working folder the file system refused), causeLogged is false
    // and the run logs the cause after its "Processing cancelled" line.
    std::string cause;
    bool causeLogged = false;

    std::string missionFile() const { return missionFileText(extraction); }
};

// Makes the working folder afresh beside the archive (state.workDir), copies
// the archive into it, makes it the current directory, sets state.mizName and
// lets 7-Zip extract the copy there. Gives Extracted when 7-Zip ended with 0
// and the file `mission` is there (state.FMissionExtracted is then set),
// Failed after a non-zero exit code or without `mission`, and Invalid when
// the name does not end in .miz (any letter case), the folder could not be
// made, 7-Zip did not start or gave no exit code. Failures are logged. The
// archive itself is only read. archivePath must be a full path: later steps
// use it with the working folder as current directory.
ExtractionResult ExtractMission(RunState& state, RunHost& host, const std::string& archivePath);

// The steps every extraction begins with, whatever reads the archive: the
// name checked, the working folder made afresh and entered (7-Zip resolved
// first when needs7Zip), the archive's identity noted. Gives the extraction's
// end when the run cannot go on, with its lines logged; nothing otherwise.
std::optional<ExtractionResult> EnterWorkFolder(RunState& state, RunHost& host,
                                                const std::string& archivePath, bool needs7Zip);

} // namespace zrml
