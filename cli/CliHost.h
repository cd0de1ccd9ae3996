#pragma once
// The run host of the command-line tool: it collects the activity log,
// answers the selection dialog from the command's options and shows message
// boxes as lines on standard error.
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "core/RunHost.h"

namespace zrml::cli {

// Which dialog entries a command picks: all of them, or those named.
struct Selection {
    bool all = false;
    std::set<std::string> modules;

    bool picks(const std::string& name) const { return all || modules.count(name) > 0; }
};

class CliHost : public RunHost {
public:
    CliHost(Selection selection, std::string exeName, std::string user, std::ostream& err);

    const std::vector<std::string>& log() const { return log_; }
    // The log, handed over once the run is done (a large table's log is
    // not held twice).
    std::vector<std::string> takeLog() { return std::move(log_); }

    void addLogLine(const std::string& line) override { log_.push_back(line); }
    void clearLog() override { log_.clear(); }
    int logLineCount() const override { return int(log_.size()); }
    std::string statusText() const override { return status_; }
    void setStatusText(const std::string& text) override { status_ = text; }

    void clearModItems() override;
    void addModItem(const std::string& name) override;
    int modItemCount() const override { return int(items_.size()); }
    bool modItemChecked(int index) const override;
    // "Remove Selected" when the options name at least one item, else "Do Not Change".
    int showModDialog() override;

    void showMessage(const std::string& text) override;
    void showErrorBox(const std::string& text) override;

    std::string exeFileName() const override { return exeName_; }
    std::string versionText() const override;
    std::string userAtComputer() const override { return user_; }

private:
    struct Item {
        std::string name;
        bool checked = false;
    };
    Selection selection_;
    std::string exeName_;
    std::string user_;
    std::ostream& err_;
    std::vector<std::string> log_;
    std::string status_;
    std::vector<Item> items_;
};

} // namespace zrml::cli
