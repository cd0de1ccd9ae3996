#include "cli/Watch.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>

#include "cli/ArchivePaths.h"
#include "cli/Json.h"
#include "mission/CheckMods.h"
#include "platform/ArchiveFile.h"
#include "platform/FileSystem.h"
#include "platform/FileWatch.h"
#include "platform/Interrupt.h"
#include "text/Ascii.h"
#include "text/Paths.h"
#include "work/WorkFolder.h"
#include "zip/ZipArchive.h"

namespace zrml::cli {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the system gives no events, the archives are looked at this often.
constexpr int kFallbackPollSeconds = 10;
// How often a wait looks whether the tool was asked to stop.
constexpr long long kInterruptCheckMs = 200;

struct Root {
    std::string folder; // with no trailing separator
    std::string file;   // a single archive; empty for a folder
    bool polled = false;
};

// What the watch knows of one archive.
struct Tracked {
    std::optional<platform::FileIdentity> seen;    // as last looked at
    Clock::time_point since;                       // when it was last seen to change
    bool pending = false;                          // written since it was last handled
    std::optional<platform::FileIdentity> handled; // the state last run on (or found at the start)
    std::optional<platform::FileIdentity> ours;    // the state our own update left
    bool saidHeld = false;
};

std::string timeStamp(bool utc)
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    utc ? gmtime_s(&parts, &now) : localtime_s(&parts, &now);
#else
    utc ? gmtime_r(&now, &parts) : localtime_r(&now, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, utc ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// The file read at offsets as the ZIP reader asks. It is opened without
// blocking and without following a FIFO's writer: whatever stands at the
// name, the watch must never wait on it for ever.
class ArchiveSource : public zip::Source {
public:
    explicit ArchiveSource(const platform::ReadOnlyFile& file) : file_(file), size_(file.size()) {}
    std::uint64_t size() const override { return size_; }
    void read(std::uint64_t offset, std::size_t n, std::string& out) const override
    {
        out.assign(n, '\0');
        if (offset > size_ || n > size_ - offset || file_.readAt(offset, out.data(), n) != n)
            throw zip::ZipError("the archive ends early");
    }

private:
    const platform::ReadOnlyFile& file_;
    std::uint64_t size_ = 0;
};

// Whether the archive's writer has finished: its end record is there and
// its comment reaches exactly to the end. Anything but a regular file is
// never finished.
bool endRecordComplete(const std::string& path)
{
    if (!platform::plainFileExists(path))
        return false;
    try {
        const platform::ReadOnlyFile file(path);
        return zip::findEndRecord(ArchiveSource(file)).has_value();
    } catch (const zip::ZipError&) {
        return false;
    } catch (const platform::FileError&) {
        return false;
    }
}

bool isArchiveName(const std::string& path)
{
    return text::asciiLower(ExtractFileExt(path)) == ".miz";
}

class Loop {
public:
    Loop(const Options& options, Context& context, platform::FileWatch& watch, std::vector<Root> roots,
         const std::function<ArchiveReport(const std::string&)>& runOne,
         const std::function<std::vector<std::string>(const ArchiveReport&)>& notesOf)
        : options_(options), context_(context), watch_(watch), roots_(std::move(roots)), runOne_(runOne),
          notesOf_(notesOf)
    {
    }

    void start()
    {
        for (const Root& root : roots_)
            for (const std::string& path : archivesOf(root)) {
                Tracked& t = files_[path];
                t.seen = t.handled = platform::fileIdentity(path);
            }
    }

    // Gives the exit status.
    int loop()
    {
        const int pollSeconds = options_.pollSeconds ? options_.pollSeconds : kFallbackPollSeconds;
        const auto settle = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(options_.settleSeconds));
        bool anyPolled = false;
        for (const Root& r : roots_)
            anyPolled = anyPolled || r.polled;
        Clock::time_point nextPoll = Clock::now() + std::chrono::seconds(pollSeconds);
        for (;;) {
            Clock::time_point wake = Clock::now() + std::chrono::seconds(5);
            if (anyPolled)
                wake = std::min(wake, nextPoll);
            for (const auto& [path, t] : files_)
                if (t.pending)
                    wake = std::min(wake, t.since + settle);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
            // In short waits: a Ctrl+C is only marked (platform/Interrupt.h).
            const platform::FileWatch::Events events =
                watch_.wait(int(std::clamp<long long>(left.count() + 1, 0, kInterruptCheckMs)));
            if (events.stopped || platform::interrupted())
                break;
            for (const platform::FileWatch::Unwatched& u : events.unwatched)
                anyPolled = pollRootOf(u, pollSeconds) || anyPolled;
            for (const std::string& path : events.paths) {
                std::error_code ec;
                if (fs::is_directory(fs::symlink_status(toFsPath(path), ec))) {
                    // A folder moved in brings its archives along; a working
                    // folder holds none of the user's.
                    for (const Root& root : roots_)
                        if (root.file.empty() && below(root, path) &&
                            !isWorkFolderName(ExtractFileName(path)))
                            for (const ArchivePath& a : expandArchivePaths({path}))
                                touch(a.path);
                } else if (const auto archive = wanted(path)) {
                    touch(*archive);
                }
            }
            if (events.overflow)
                lookAtAll(false);
            if (anyPolled && Clock::now() >= nextPoll) {
                lookAtAll(true);
                nextPoll = Clock::now() + std::chrono::seconds(pollSeconds);
            }
            const Clock::time_point now = Clock::now();
            for (auto& [path, t] : files_)
                if (t.pending && now - t.since >= settle && !platform::interrupted())
                    decide(path, t);
        }
        return failed_ ? 1 : 0;
    }

    // Whether a run was cut short by Ctrl+C or the like.
    bool runStopped() const { return runStopped_; }
    // The archive of the stopped run, when it was updated before the stop.
    const std::string& updatedBeforeStop() const { return updatedBeforeStop_; }

private:
    // A folder below a root that gets no events: the root is looked at on
    // every poll from now on, which one line says. Gives whether it is.
    bool pollRootOf(const platform::FileWatch::Unwatched& u, int pollSeconds)
    {
        for (Root& root : roots_) {
            if (!root.file.empty() || (u.folder != root.folder && !below(root, u.folder)))
                continue;
            if (!root.polled)
                context_.err << context_.exeName << ": watching '" << root.folder
                             << "' also by looking every " << pollSeconds << " s (no events for '" << u.folder
                             << "': " << u.why << ")\n";
            root.polled = true;
            return true;
        }
        return false;
    }

    std::vector<std::string> archivesOf(const Root& root) const
    {
        std::vector<std::string> out;
        if (!root.file.empty()) {
            if (platform::fileExists(root.file))
                out.push_back(root.file);
            return out;
        }
        for (const ArchivePath& a : expandArchivePaths({root.folder}))
            if (a.error.empty())
                out.push_back(a.path);
        return out;
    }

    // Whether path lies below the root's folder, through no working folder.
    static bool below(const Root& root, const std::string& path)
    {
        const std::string prefix = root.folder + kPathSep;
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
            return false;
        const std::string rest = path.substr(prefix.size());
        std::size_t start = 0;
        for (std::size_t end; (end = rest.find(kPathSep, start)) != std::string::npos; start = end + 1)
            if (isWorkFolderName(rest.substr(start, end - start)))
                return false;
        return true;
    }

    // The archive an event's path stands for, if the watch wants it: a
    // single archive under the name it was given.
    std::optional<std::string> wanted(const std::string& path) const
    {
        for (const Root& root : roots_) {
            if (root.file.empty() && isArchiveName(path) && below(root, path))
                return path;
            if (!root.file.empty() && sameName(path, root.file))
                return root.file;
        }
        return std::nullopt;
    }

    // Windows names a file in any letter case: the event gives the file's
    // own, the command line the one typed.
    static bool sameName(const std::string& a, const std::string& b)
    {
#ifdef _WIN32
        return text::asciiLower(a) == text::asciiLower(b);
#else
        return a == b;
#endif
    }

    void touch(const std::string& path)
    {
        Tracked& t = files_[path];
        t.pending = true;
        t.since = Clock::now();
        t.seen = platform::fileIdentity(path);
    }

    // After lost events, or on a poll: every archive that is new or not as
    // last seen.
    void lookAtAll(bool polledOnly)
    {
        for (const Root& root : roots_) {
            if (polledOnly && !root.polled)
                continue;
            for (const std::string& path : archivesOf(root)) {
                const auto it = files_.find(path);
                if (it == files_.end() ||
                    (!it->second.pending && platform::fileIdentity(path) != it->second.seen))
                    touch(path);
            }
        }
    }

    void decide(const std::string& path, Tracked& t)
    {
        // A regular file only (links followed): a FIFO named like an archive
        // would block the first read.
        std::error_code ec;
        const auto now =
            fs::is_regular_file(fs::status(toFsPath(path), ec)) ? platform::fileIdentity(path) : std::nullopt;
        if (!now) {
            t.pending = false; // gone (it may come back by a rename)
            return;
        }
        if (now != t.seen) {
            // Still being written.
            t.seen = now;
            t.since = Clock::now();
            return;
        }
        if ((t.ours && *now == *t.ours) || (t.handled && *now == *t.handled)) {
            // Our own update, or a save already run on.
            t.pending = false;
            return;
        }
        // First: on Windows a held file cannot even be read.
        if (platform::fileHeldElsewhere(path)) {
            if (!t.saidHeld)
                context_.err << context_.exeName << ": " << path
                             << ": in use by another program; trying again once it lets go\n";
            t.saidHeld = true;
            t.since = Clock::now();
            return;
        }
        if (!endRecordComplete(path)) {
            t.since = Clock::now();
            return;
        }

        const std::string stamp = timeStamp(false), utc = timeStamp(true);
        ArchiveReport report = runOne_(path);
        if (platform::interrupted()) {
            // The run unwound through its closing steps; the watch ends. A
            // run that replaced the archive before it saw the stop is
            // reported as any other.
            runStopped_ = true;
            if (report.outcome == "changed") {
                updatedBeforeStop_ = report.path;
                print(report, stamp, utc, false);
            }
            return;
        }
        const auto after = platform::fileIdentity(path);
        // A run that failed because the file changed or was taken meanwhile
        // (the editor saved again) is tried again on the new state.
        const bool retry = report.failed() && (after != now || platform::fileHeldElsewhere(path));
        print(report, stamp, utc, retry);
        t.saidHeld = false;
        if (retry) {
            t.seen = after;
            t.since = Clock::now();
            return;
        }
        t.pending = false;
        t.handled = now;
        if (report.outcome == "changed")
            t.ours = after;
        if (report.failed())
            failed_ = true;
    }

    void print(const ArchiveReport& report, const std::string& stamp, const std::string& utc, bool retry)
    {
        std::ostream& out = context_.out;
        const std::vector<std::string> notes = notesOf_(report);
        if (options_.json) {
            JsonWriter w;
            writeArchiveJson(w, report, {.time = &utc, .retry = retry, .changes = true, .notes = &notes});
            out << w.text() << '\n';
        } else if (!options_.quiet) {
            out << "[" << stamp << "] " << report.path << '\n';
            for (const std::string& line : report.log)
                out << line << '\n';
        }
        out.flush();
        if (report.failed())
            context_.err << context_.exeName << ": " << report.path << ": " << report.reason
                         << (retry ? " (trying again)" : "") << '\n';
        for (const std::string& note : notes)
            context_.err << context_.exeName << ": " << report.path << ": " << note << '\n';
    }

    const Options& options_;
    Context& context_;
    platform::FileWatch& watch_;
    std::vector<Root> roots_;
    std::function<ArchiveReport(const std::string&)> runOne_;
    std::function<std::vector<std::string>(const ArchiveReport&)> notesOf_;
    std::map<std::string, Tracked> files_;
    bool failed_ = false;
    bool runStopped_ = false;
    std::string updatedBeforeStop_;
};

} // namespace

Watch::Watch() : ChangeCommand(CheckMods)
{
}

std::string Watch::description() const
{
    return "Watches folders (and single archives) and runs remove on every .miz in\n"
           "them each time it has been written: once the writer has finished (size\n"
           "and time unchanged for the settle time, the archive's end record\n"
           "complete), once for each save, never on its own update or a backup. An\n"
           "archive held open by another program is tried again once it lets go.\n"
           "Events come from the system; where it gives none (network drives), the\n"
           "archives are looked at every 10 s. Each run prints its log after a line\n"
           "with the time; Ctrl+C ends the watch (status 0 between runs).\n";
}

bool Watch::takes(OptionScope scope) const
{
    return scope == OptionScope::All || scope == OptionScope::Change || scope == OptionScope::Watch;
}

int Watch::execute(const std::vector<std::string>& args, const std::string& exeName, std::ostream& out,
                   std::ostream& err)
{
    platform::FileWatch watch(isWorkFolderName);
    return run(args, exeName, out, err, watch);
}

int Watch::run(const std::vector<std::string>& args, const std::string& exeName, std::ostream& out,
               std::ostream& err, platform::FileWatch& watch, const std::function<void()>& ready)
{
    const Options options = parse(args);
    if (options.help) {
        out << help();
        return 0;
    }
    Context context = makeContext(options, exeName, out, err);
    if (options.engine == ArchiveEngine::SevenZip && context.sevenZipExe.empty())
        return 1;

    std::error_code ec;

    std::vector<Root> roots;
    for (const std::string& arg : options.paths) {
        const fs::path path = fs::absolute(toFsPath(arg)).lexically_normal();
        const fs::file_status status = fs::status(path, ec);
        Root root;
        if (fs::is_directory(status)) {
            root.folder = fromFsPath(path);
            while (root.folder.size() > 1 && root.folder.back() == kPathSep && !root.folder.ends_with(":\\"))
                root.folder.pop_back();
        } else if (fs::exists(status) && isArchiveName(fromFsPath(path))) {
            root.file = fromFsPath(path);
            root.folder = fromFsPath(path.parent_path());
        } else {
            err << exeName << ": " << fromFsPath(path) << ": "
                << (fs::exists(status) ? "not a .miz archive" : "no such file or folder") << '\n';
            return 1;
        }
        std::string why;
        const bool events = options.pollSeconds == 0 && watch.add(root.folder, root.file.empty(), why);
        root.polled = !events;
        err << exeName << ": watching '" << (root.file.empty() ? root.folder : root.file) << "'";
        if (root.polled)
            err << " by looking every " << (options.pollSeconds ? options.pollSeconds : kFallbackPollSeconds)
                << " s" << (why.empty() ? "" : " (" + why + ")");
        err << '\n';
        roots.push_back(std::move(root));
    }

    Options each = options;
    each.workFolderSlot = 0;
    Loop loop(
        options, context, watch, roots,
        [&](const std::string& path) { return runHere(path, {}, each, context); },
        [&](const ArchiveReport& report) { return notes(report, options); });
    loop.start();
    err << exeName << ": Ctrl+C ends the watch.\n";
    err.flush();
    if (ready)
        ready();
    const int status = loop.loop();
    out.flush();
    if (loop.runStopped()) {
        if (!loop.updatedBeforeStop().empty())
            err << exeName << ": " << platform::interruptName() << ": stopped; '" << loop.updatedBeforeStop()
                << "' was updated before the stop (reported above)\n";
        else
            err << exeName << ": " << platform::interruptName()
                << ": stopped; the archive in progress keeps its bytes and its working files are removed\n";
        return platform::interruptExitStatus();
    }
    // Ctrl+C between runs is the watch's own way to end.
    err << exeName << ": watch ended\n";
    return status;
}

} // namespace zrml::cli
