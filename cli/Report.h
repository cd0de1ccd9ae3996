#pragma once
#include "cli/List.h"

namespace zrml::cli {

// Every mission's entries under the paths, then every module with the
// missions that require it; changes nothing.
class Report : public List {
public:
    std::string name() const override { return "report"; }
    std::string summary() const override { return "show which missions require which modules"; }
    std::string synopsis() const override
    {
        return "[--format table|csv|json] [--jobs N] [--engine NAME] [--7z EXE] [--timeout SECONDS] "
               "[--max-mission-size "
               "SIZE] PATH...";
    }
    std::string description() const override;
    bool takes(OptionScope scope) const override;

protected:
    void printText(const ArchiveReport&, const Options&, std::ostream&) const override {}
    void printEnd(const std::vector<ArchiveReport>& reports, const Options& options, int status,
                  std::ostream& out) const override;
};

// One module across the missions of a report.
struct ModuleUse {
    std::string module;
    std::vector<std::string> requiredBy;    // missions with an active entry of it
    std::vector<std::string> neutralisedIn; // missions with only neutralised entries of it
};
// Every module named by an entry of the reports, sorted by name.
std::vector<ModuleUse> moduleUses(const std::vector<ArchiveReport>& reports);

// A CSV field: quoted when it holds a comma, a quote, a line break or a
// blank at either end.
std::string csvField(const std::string& text);

} // namespace zrml::cli
