/*
 * Declares the read-only command that reads an archive's entries into a report and prints them,
 * and serves as the base for a command that summarises the same entries.
 */
#pragma once
#include "cli/Command.h"

namespace zrml::cli {

// Shows each archive's RML entries; changes nothing.
class List : public Command {
public:
    std::string name() const override { return "list"; }
    std::string summary() const override { return "show each archive's required-modules entries"; }
    std::string synopsis() const override
    {
        return "[--json] [--jobs N] [--engine NAME] [--7z EXE] [--timeout SECONDS] [--max-mission-size SIZE] "
               "PATH...";
    }
    std::string description() const override;
    bool changesArchives() const override { return false; }

protected:
    // Report inherits this, so a change to the reading affects both commands.
    ArchiveReport processArchive(const std::string& path, const Options& options, Context& context) override;
    void printText(const ArchiveReport& report, const Options& options, std::ostream& out) const override;
};

} // namespace zrml::cli
