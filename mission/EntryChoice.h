#pragma once
// The course that the scan and its reverse share: list the entries found in
// the log and the selection dialog, ask the user, rewrite the chosen lines and
// write the text back over the file it came from.
#include <string>
#include <string_view>
#include <vector>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "mission/RmlScan.h"

namespace zrml {

struct EntryChoice {
    std::string listHeader;   // the line above the rule
    std::string noneFound;    // logged when no entry was found
    std::string rewriteLabel; // put before each rewritten line in the log
    std::string (*rewrite)(std::string_view line);
    // Why an entry found must stay as it is (empty when it may be rewritten):
    // such an entry is listed with a line saying why, and not offered.
    std::string_view (*whyKept)(std::string_view trimmed) = nullptr;
    std::string noneRewritable; // logged when every entry found must stay
};

// The steps after the empty-text check: true when at least one line was
// rewritten and the text saved. A failing save throws std::runtime_error.
bool chooseAndRewrite(RunState& state, RunHost& host, const std::vector<rml::Entry>& entries,
                      const EntryChoice& choice);

// Logs the empty-text outcome and gives true when the mission has no line.
bool reportEmptyMission(const RunState& state, RunHost& host);

} // namespace zrml
