#pragma once
#include "cli/Command.h"
#include "run/MissionRun.h"

namespace zrml::cli {

// A command that runs the processing run on every archive, with a scan step
// of its own and the selection dialog answered by --all or --module.
class ChangeCommand : public Command {
protected:
    explicit ChangeCommand(ScanStep scan) : scan_(std::move(scan)) {}

public:
    std::string synopsis() const override
    {
        return "(--all | --module NAME... | --modules-from FILE) [--dry-run] [--json] [--quiet] [--level N] "
               "[--keep-backups N] [--jobs N] [--engine NAME] [--7z EXE] [--timeout SECONDS] "
               "[--max-mission-size SIZE] "
               "PATH...";
    }
    bool changesArchives() const override { return true; }

protected:
    ArchiveReport processArchive(const std::string& path, const Options& options, Context& context) override;
    void printText(const ArchiveReport& report, const Options& options, std::ostream& out) const override;
    std::vector<std::string> notes(const ArchiveReport& report, const Options& options) const override;

private:
    ScanStep scan_;
};

// Neutralises the entries picked, as the window's run does.
class Remove : public ChangeCommand {
public:
    Remove();
    std::string name() const override { return "remove"; }
    std::string summary() const override
    {
        return "neutralise required-modules entries (with a dated backup)";
    }
    std::string description() const override;
};

// Makes neutralised entries active again.
class Restore : public ChangeCommand {
public:
    Restore();
    std::string name() const override { return "restore"; }
    std::string summary() const override
    {
        return "make neutralised entries active again (with a dated backup)";
    }
    std::string description() const override;
};

} // namespace zrml::cli
