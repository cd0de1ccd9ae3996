#pragma once
// One class per command of the tool. The base class parses the options that
// the commands share, finds 7-Zip, expands the PATH arguments and reports
// every archive as text or as one JSON document.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CliHost.h"
#include "cli/Usage.h"
#include "core/RunState.h"
#include "text/MissionText.h"

namespace zrml::cli {

// A bad command line; what() names the bad argument.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An RML entry as the report shows it.
struct EntryInfo {
    std::size_t line = 0; // 1-based
    std::string module;
    bool active = false;
    std::string text; // the left-trimmed line
};

// The module names of a list file: one a line, blanks at either end aside;
// blank lines and comments (from a '#' at the start or after a blank) are
// skipped. Throws UsageError when the file cannot be read.
std::vector<std::string> readModuleList(const std::string& file);

// Active and neutralised entries of the text's RML, in file order.
std::vector<EntryInfo> rmlEntries(const MissionText& text);

class JsonWriter;
// Entries as the JSON reports list them under key: each with its state, or,
// for changed ones, with the line as it is now.
void writeEntries(JsonWriter& w, const char* key, const std::vector<EntryInfo>& entries, bool changed);

struct ArchiveReport;
// What an archive's JSON object holds beside its path, outcome, reason and
// entries, which every report gives.
struct ArchiveJsonFields {
    const std::string* time = nullptr;               // watch: the run's time (UTC), first of all
    std::optional<bool> retry;                       // watch: whether it is tried again, after the reason
    bool changes = true;                             // the changed entries, the backup and the log
    const std::vector<std::string>* notes = nullptr; // watch: its notes, before the log
};
// One archive's report as a JSON object, the same in every report.
void writeArchiveJson(JsonWriter& w, const ArchiveReport& report, const ArchiveJsonFields& fields = {});

struct ArchiveReport {
    std::string path;
    std::string outcome; // "listed", "changed", "unchanged" or "failed"
    std::string reason;  // why it failed
    std::vector<EntryInfo> entries;
    std::vector<EntryInfo> changed; // text holds the line as it is now
    std::string backup;
    std::vector<std::string> log;

    bool failed() const { return outcome == "failed"; }
};

struct Options {
    bool json = false;
    bool quiet = false;
    bool dryRun = false;
    bool help = false;
    Selection selection;
    std::string sevenZip;
    // --engine, or 7-Zip's when --7z names one: the built-in engine by default.
    ArchiveEngine engine = ArchiveEngine::BuiltIn;
    int level = -1;                          // --level; -1: none given
    std::vector<std::string> updateSwitches; // from --level; empty: the window's update
    unsigned jobs = 0;                       // --jobs; 0: one a core
    // A child run of a batch (a hidden option that names the parent's
    // program): one archive, its report on standard output.
    bool batchChild = false;
    std::string parentExeName;
    // The run's working folder beside the archive (RunState::workFolderSlot):
    // a batch numbers the archives of each folder (a hidden option hands the
    // number to a child run).
    unsigned workFolderSlot = 0;
    int timeLimit = kSevenZipTimeLimit;                 // seconds for one 7-Zip run
    std::uint64_t missionSizeLimit = kMissionSizeLimit; // --max-mission-size, in bytes
    // --keep-backups: how many backups this program made of an archive stay
    // after an update; 0 keeps them all.
    unsigned keepBackups = 0;
    std::string format;       // report: "table", "csv" or "json"
    double settleSeconds = 2; // watch: how long a written archive must stay the same
    int pollSeconds = 0;      // watch --poll; 0: events where the system gives them
    std::vector<std::string> paths;
};

// What every archive of one invocation shares.
struct Context {
    std::string sevenZipExe;   // quoted, as the engine expects it
    std::string sevenZipCause; // why the search found no usable 7-Zip (RunState::sevenZipSearchCause)
    int timeLimit = kSevenZipTimeLimit;
    std::string exeName;
    std::string user;
    std::string startDir; // restored after every archive
    std::ostream& out;
    std::ostream& err;
};

class Command {
public:
    virtual ~Command() = default;

    virtual std::string name() const = 0;
    virtual std::string summary() const = 0;
    // The arguments after the command's name, as the usage line shows them.
    virtual std::string synopsis() const = 0;
    // What the command does, in lines of up to 75 characters.
    virtual std::string description() const = 0;

    // The usage line, the description and the option block (see Usage.h).
    std::string help() const;

    // Runs the command on its arguments (those after the command's name) and
    // gives the exit status: 0 all handled, 1 some archive failed. Throws
    // UsageError for a bad command line.
    virtual int execute(const std::vector<std::string>& args, const std::string& exeName, std::ostream& out,
                        std::ostream& err);

    // Whether --all, --module, --dry-run and --quiet apply.
    virtual bool changesArchives() const = 0;
    // Which options of the usage table the command takes.
    virtual bool takes(OptionScope scope) const;

protected:
    virtual ArchiveReport processArchive(const std::string& path, const Options& options,
                                         Context& context) = 0;
    virtual void printText(const ArchiveReport& report, const Options& options, std::ostream& out) const = 0;
    // What the command prints once every archive is done: by default the
    // JSON document when --json is given.
    virtual void printEnd(const std::vector<ArchiveReport>& reports, const Options& options, int status,
                          std::ostream& out) const;
    // Lines for standard error about an archive that did not fail (a module
    // name that matches no entry of it, say).
    virtual std::vector<std::string> notes(const ArchiveReport&, const Options&) const { return {}; }

    Options parse(const std::vector<std::string>& args) const;
    std::string find7Zip(const Options& options, std::ostream& err, std::string& cause) const;
    // What every archive of the invocation shares; 7-Zip is looked for
    // only when the options choose it.
    Context makeContext(const Options& options, const std::string& exeName, std::ostream& out,
                        std::ostream& err) const;
    ArchiveReport runHere(const std::string& path, const std::string& error, const Options& options,
                          Context& context);

private:
    // One archive in a child run of this program in the archive's folder;
    // messages receives what the child wrote on standard error.
    ArchiveReport runInChild(const std::string& self, const std::string& path, const Options& options,
                             const Context& context, std::string& messages) const;
    int runAsChild(const Options& options, std::ostream& out, std::ostream& err);
    // The end of a run of archives that the user stopped: the reports of
    // the archives done, the line that says what became of the others, and
    // the exit status of the signal.
    int stopped(std::vector<std::optional<ArchiveReport>>& reports, const std::vector<std::string>& messages,
                std::size_t printed, const Options& options, const std::string& exeName, std::ostream& out,
                std::ostream& err) const;

    void printJson(const std::vector<ArchiveReport>& reports, const Options& options, int status,
                   std::ostream& out) const;
};

} // namespace zrml::cli
