#pragma once
// What a child run of a batch hands back to its parent on standard output:
// the archive's report. (Its standard error the parent keeps apart and
// prints with the report.)
#include <optional>
#include <string>
#include <string_view>

#include "cli/Command.h"

namespace zrml::cli {

// Every text goes over with its length, so any bytes pass unchanged.
std::string encodeWorkerReport(const ArchiveReport& report);
// Nothing for a text that is not one whole encoded report (a child that
// ended early).
std::optional<ArchiveReport> decodeWorkerReport(std::string_view text);

} // namespace zrml::cli
