#pragma once
#include <functional>

#include "cli/ChangeCommand.h"

namespace zrml::platform {
class FileWatch;
}

namespace zrml::cli {

// Runs remove on every .miz under the paths each time it has been written,
// until Ctrl+C.
class Watch : public ChangeCommand {
public:
    Watch();
    std::string name() const override { return "watch"; }
    std::string summary() const override { return "run remove on every archive each time it is saved"; }
    std::string synopsis() const override
    {
        return "(--all | --module NAME... | --modules-from FILE) [--json] [--quiet] [--level N] "
               "[--keep-backups N] [--settle SECONDS] [--poll SECONDS] [--engine NAME] [--7z EXE] [--timeout "
               "SECONDS] "
               "[--max-mission-size SIZE] PATH...";
    }
    std::string description() const override;
    bool takes(OptionScope scope) const override;

    int execute(const std::vector<std::string>& args, const std::string& exeName, std::ostream& out,
                std::ostream& err) override;

    // The watch on a FileWatch of the caller's, which ends it with stop();
    // ready is called once the paths are watched and their archives seen.
    int run(const std::vector<std::string>& args, const std::string& exeName, std::ostream& out,
            std::ostream& err, platform::FileWatch& watch, const std::function<void()>& ready = {});
};

} // namespace zrml::cli
