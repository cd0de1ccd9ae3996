#pragma once
// What a processing run did with its archive. Front ends decide exit
// statuses, reports and messages from this, never from the log's wording.
#include <string>

namespace zrml {

struct RunResult {
    enum class Outcome {
        Busy,            // another run was active: nothing was done
        Cancelled,       // the extraction had nothing to go on (not a .miz, no working folder, no 7-Zip)
        NotExtracted,    // 7-Zip ran but gave no `mission`
        NothingToChange, // the text offered no entry to pick (or was empty)
        LeftUnchanged,   // entries were offered and none was changed
        Updated,         // the archive was backed up and replaced
        UpdateFailed,    // the text was changed but the archive could not be updated
        Stopped,         // a step raised an error; the run closed early
    };

    Outcome outcome = Outcome::Busy;
    std::string reason;     // why it failed, in a report's words; empty otherwise
    std::string backupPath; // the dated backup, once the archive was updated
    // The first error's own text when a step raised one (Stopped): what a
    // window shows in its error box after the log line.
    std::string error;

    // True for every outcome that leaves the archive not handled as asked.
    bool failed() const
    {
        return outcome != Outcome::NothingToChange && outcome != Outcome::LeftUnchanged &&
               outcome != Outcome::Updated;
    }
};

} // namespace zrml
