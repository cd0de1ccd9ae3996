#pragma once
// The state that a processing run shares between its steps: the main
// window's two fields and the globals of its unit, gathered in one object so
// that every window, tool and test owns its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "text/MissionText.h"
#include "text/TextStream.h"

namespace zrml {

// The default time limit of one 7-Zip run: far above the slowest real case
// that bench/bench.py measures (a large mission at the highest level), so
// that a much slower machine stays well within it.
inline constexpr int kSevenZipTimeLimit = 600;

// The largest `mission` a run extracts, as the archive lists it: the largest
// real missions are a few hundred megabytes, and the run holds the whole
// text in memory.
inline constexpr std::uint64_t kMissionSizeLimit = std::uint64_t(1) << 30;
enum class ArchiveEngine { SevenZip, BuiltIn };
// zlib's level 6: on real missions the new `mission` keeps its size.
inline constexpr int kDefaultDeflateLevel = 6;

struct RunState {
    bool FMissionExtracted = false; // `mission` was extracted and is present
    std::string FLastPath;          // folder of the last archive, with trailing separator

    MissionText slMission;                   // the lines of the `mission` text
    std::vector<std::string> slRmlLineIndex; // 0-based line index of each active entry, as decimal text
    std::string mizPath;                     // full path of the archive last chosen or dropped
    std::string backupPath;                  // the dated backup's full path
    std::string missionFile;                 // the extraction's result: "invalid", "" or "mission"
    std::string workDir;                     // the working folder, with trailing separator
    std::string sevenZipExe;                 // the quoted 7-Zip executable, or empty
    std::string mizName;                     // the archive's file name without folder
    std::string sevenZipArgs;                // the argument text of the latest 7-Zip run
    // Switches of the update before its "--" (the tool's --level); the
    // window leaves them empty and keeps 7-Zip's default.
    std::vector<std::string> updateSwitches;
    // Empties slMission once the scan has saved it, before the update (the
    // tool); the window keeps the text until the next Clear.
    bool releaseTextOnceSaved = false;
    // Which engine reads and writes the archive: 7-Zip (the window's, the
    // design's way) or the built-in one (the tool's default).
    ArchiveEngine archiveEngine = ArchiveEngine::SevenZip;
    // The built-in engine's zlib level for the new `mission`.
    int deflateLevel = kDefaultDeflateLevel;
    // slMission holds the extracted text already (loaded by the extraction,
    // which summed it on the way): the run does not load it again.
    bool missionLoaded = false;
    // What the scan's save wrote to missionFile, summed as it was written;
    // the 7-Zip update checks 7-Zip's listing of the copy against it.
    std::optional<ByteSum> missionSavedSum;
    // The text came from the archive straight into slMission (the built-in
    // engine): the scan's save and the update use slMission, not a file.
    bool missionInMemory = false;
    // The lines the scan reads. The built-in engine streams the mission and
    // holds only these (slMission is then partial), counting the rest, and
    // the update inflates the archive's text again and rewrites it on its
    // way to the new copy. Empty: the run sets the table's window; an empty
    // window: the whole text is held.
    std::optional<LineWindow> scanWindow;
    // Which working folder beside the archive the run takes: 0 is
    // tmp-rml-7z (the window's), n the numbered tmp-rml-7z-(n+1), so that
    // a batch's runs in one folder can work side by side.
    unsigned workFolderSlot = 0;
    // The working folder this run's extraction made (its identity); empty
    // when it made none, so that the run's end removes only its own.
    std::optional<platform::FileIdentity> workFolderMade;
    // The run's lock on its archive (see platform/FileLock.h), held from the
    // extraction to the run's end; empty outside a run.
    std::shared_ptr<platform::FileLock> archiveLock;

    // sevenZipExe's program as an absolute path (empty: not found), resolved
    // for the text in sevenZipPathOf before the run enters the working folder,
    // whose files must never be taken for 7-Zip.
    std::string sevenZipPath;
    std::string sevenZipPathOf;
    // Why the start-up's search found no usable 7-Zip (Find7Zip's cause
    // line), so that a run that cannot start it says so again: a run begun
    // at once with the program's file argument clears the start-up's lines.
    std::string sevenZipSearchCause;

    // What the extraction saw: the archive's identity before the copy-in, and
    // the sorted member names of the copy, which the updated copy must keep.
    std::optional<platform::FileIdentity> archiveIdentity;
    std::vector<std::string> archiveMembers;

    // Bytes the listed `mission` may have; a larger one cancels the run.
    std::uint64_t missionSizeLimit = kMissionSizeLimit;

    // Seconds a 7-Zip run may take before it is killed and counts as failed.
    int sevenZipTimeLimit = kSevenZipTimeLimit;

    // True from the start to the end of a processing run; the intakes refuse
    // a second archive meanwhile (it would change FLastPath under the run).
    bool runActive = false;
};

} // namespace zrml
