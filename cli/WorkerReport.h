#pragma once
// What a child run of a batch hands back to its parent on standard output:
// the archive's report. (Its standard error the parent keeps apart and
// prints with the report.)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Command.h"

namespace zrml::cli {

// Every text goes over with its length, so any bytes pass unchanged.
std::string encodeWorkerReport(const ArchiveReport& report);
// Nothing for a text that is not one whole encoded report (a child that
// ended early).
std::optional<ArchiveReport> decodeWorkerReport(std::string_view text);
// A child that runs several archives hands back, for each in turn, its
// report and then what its run wrote on standard error.
std::string encodeWorkerMessages(std::string_view messages);
struct WorkerReport {
    ArchiveReport report;
    std::string messages;
};
// As many whole reports, each with its messages, as the text begins with.
std::vector<WorkerReport> decodeWorkerReports(std::string_view text);

} // namespace zrml::cli
