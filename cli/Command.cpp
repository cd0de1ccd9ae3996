/*
 * Turns a subcommand's arguments into Options, runs the command over the archives they name and
 * reports the results as text or JSON. Command::execute is the main path: parse, makeContext,
 * expansion of the paths, then runHere for one archive at a time in this process, or runInChild
 * for groups of them under runBatch. Reports land in a vector indexed like the archives, and a
 * counter of those already printed keeps the text in that order. After an interrupt, stopped
 * replaces the normal ending. Wrong usage that parse finds is thrown as UsageError before an
 * archive is looked at.
 */
#include "cli/Command.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "cli/ArchivePaths.h"
#include "cli/Batch.h"
#include "cli/Json.h"
#include "cli/Usage.h"
#include "cli/Version.h"
#include "mission/RmlScan.h"
#include "platform/AnsiText.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/ProgramFile.h"
#include "platform/Registry.h"
#include "platform/UserInfo.h"
#include "sevenzip/Locator.h"
#include "sevenzip/UpdateLevel.h"
#include "text/Paths.h"

namespace zrml::cli {

namespace {

constexpr unsigned kMaxJobs = 256;
// More archives than any folder holds; the working folder's name stays short.
constexpr unsigned kMaxSlot = 9999999;
// Archives up to this size run in a child with their small neighbours (a
// 20 KB mission takes a few milliseconds, about what a child's start costs),
// at most this many to a child.
constexpr std::uintmax_t kSmallArchive = std::uintmax_t(1) << 20;
constexpr std::size_t kMaxGroup = 16;
constexpr unsigned kMaxKeptBackups = 1000000;

// The row of the option table that arg names among the options the command
// takes (the hidden ones it always does), or nullptr. A value option takes
// "--name=value" or, unless hidden, "--name value"; its value goes to value.
const OptionDoc* findOption(const Command& command, const std::vector<std::string>& args, std::size_t& i,
                            std::string& value)
{
    const std::string& arg = args[i];
    for (const OptionDoc& o : optionTable()) {
        const bool hidden = o.scope == OptionScope::Hidden;
        // Command::takes answers false for the Hidden scope, so hidden rows have to bypass this
        // test to be found at all.
        if (!hidden && !command.takes(o.scope))
            continue;
        if (!o.value) {
            if (spelledAs(o, arg))
                return &o;
            continue;
        }
        const std::string name = o.name;
        // The separate form takes the next argument whatever it looks like, so "--module --json"
        // asks for a module called "--json". Moving i on through the reference keeps parse from
        // reading the value again as a path or an option.
        if (arg == name && !hidden) {
            if (i + 1 >= args.size())
                throw UsageError("option '" + name + "' needs a value");
            value = args[++i];
            return &o;
        }
        // The '=' belongs to the comparison, otherwise "--module" would also match the start of
        // "--modules-from=x". The value may be empty here; parse decides whether that is allowed.
        if (arg.starts_with(name + "=")) {
            value = arg.substr(name.size() + 1);
            return &o;
        }
    }
    return nullptr;
}

// Bytes, or KiB, MiB, GiB with K, M, G; at least 1 byte, at most 1 TiB.
std::uint64_t parseSize(const std::string& option, const std::string& text)
{
    std::uint64_t number = 0;
    // from_chars stops at the first character that is no digit and the rest becomes the unit:
    // "64M" gives number 64, unit "M" and shift 20, thus 64 << 20 = 67108864 bytes. Units are
    // upper case only, and a longer tail such as "MB" gives shift -1.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    const std::string unit(end, text.data() + text.size());
    const int shift = unit.empty() ? 0 : unit == "K" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : -1;
    constexpr std::uint64_t most = std::uint64_t(1) << 40;
    // The sign of shift is tested before it is used, since a shift by -1 is undefined. The limit
    // is shifted down (to 1024 for G) instead of the number up, so a huge number is refused before
    // it can overflow.
    if (ec != std::errc() || end == text.data() || shift < 0 || number < 1 || number > (most >> shift))
        throw UsageError("option '" + option +
                         "' takes a size from 1 byte to 1024G (bytes, or with K, M or G), not '" + text +
                         "'");
    return number << shift;
}

// A whole number of seconds, 1 to a week.
int parseSeconds(const std::string& option, const std::string& text)
{
    int seconds = 0;
    // At most six digits keep std::stoi within an int, and 604800, the largest value accepted, has
    // six itself. The digit test also refuses signs, blanks and fractions, which stoi would skip
    // or cut off.
    const bool digits =
        !text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
    if (digits)
        seconds = std::stoi(text);
    if (!digits || seconds < 1 || seconds > 7 * 24 * 3600)
        throw UsageError("option '" + option + "' needs a whole number of seconds from 1 to 604800: '" +
                         text + "'");
    return seconds;
}

// A whole number from low to high.
unsigned parseCount(const std::string& option, const std::string& value, unsigned low, unsigned high)
{
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // Parsing has to reach the end of the text, so "8x" is refused. For an unsigned number
    // from_chars accepts no sign, and it reports an empty text or an overflow through ec.
    if (ec != std::errc() || end != value.data() + value.size() || n < low || n > high)
        throw UsageError("option '" + option + "' takes a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + value + "'");
    return n;
}

// Seconds with an optional fraction ("2", "0.5"), 0.1 to 600.
double parseSettle(const std::string& option, const std::string& value)
{
    double seconds = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The range is written as a negated "inside" test because from_chars can also read "nan": each
    // comparison with it is false, so the negation refuses it, where a test for "below or above"
    // would let it pass.
    if (ec != std::errc() || end != value.data() + value.size() || !(seconds >= 0.1 && seconds <= 600))
        throw UsageError("option '" + option + "' takes seconds from 0.1 to 600, not '" + value + "'");
    return seconds;
}

} // namespace

// Gives the names in file order, one to a line, with blanks around them, comments and empty lines
// dropped. A name may hold blanks and '#' inside: the line "  Foo#2 # old" gives "Foo#2".
// Duplicates stay in the result; parse loses them when it puts the names into a set. An empty file
// gives an empty list, not an error.
std::vector<std::string> readModuleList(const std::string& file)
{
    std::string bytes;
    // Only a regular file (or a link to one) is opened: a FIFO would block.
    std::error_code ec;
    // With an error code passed, a failed lookup does not throw. The code itself needs no test,
    // because the two checks below refuse whatever is not known to be a regular file.
    const auto status = std::filesystem::status(toFsPath(file), ec);
    if (!std::filesystem::exists(status))
        throw UsageError("module list '" + file + "' does not exist");
    if (!std::filesystem::is_regular_file(status))
        throw UsageError("module list '" + file + "' is not a regular file");
    std::ifstream in(toStreamPath(file), std::ios::binary);
    if (!in)
        throw UsageError("cannot read the module list '" + file + "'");
    // A list of names is small; anything larger is not one.
    constexpr std::size_t kMaxListBytes = 4 << 20;
    // One byte more than the limit is asked for, so a file that is too large shows itself by
    // filling the buffer. A shorter file ends the read early, and gcount cuts the buffer down to
    // what arrived.
    bytes.resize(kMaxListBytes + 1);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    if (bytes.size() > kMaxListBytes)
        throw UsageError("module list '" + file + "' is larger than 4 MiB");
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // start moves on before the line is examined, so the continue for a blank line cannot
        // stall the loop. When the last line has no newline, start ends one past the size and the
        // loop stops.
        start = end + 1;
        // A '#' at the start or after a blank begins a comment.
        for (std::size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
            if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') {
                line.erase(at);
                break;
            }
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        // '\r' is among the trimmed characters, so a list with Windows line ends gives the same
        // names. The search from the back must succeed, as first has already found a character to
        // keep.
        names.push_back(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
    }
    return names;
}

// Writes one array in either of two shapes. With changed set, an entry carries its text; otherwise
// it carries its state and, for an active entry that cannot be removed, the reason. The key
// notRemovable is left out when there is no reason, so its presence alone tells a reader
// something.
void writeEntries(JsonWriter& w, const char* key, const std::vector<EntryInfo>& entries, bool changed)
{
    w.key(key);
    w.beginArray();
    for (const EntryInfo& e : entries) {
        w.beginObject();
        w.key("line");
        w.value(static_cast<long long>(e.line));
        w.key("module");
        w.value(e.module);
        if (changed) {
            w.key("text");
            w.value(e.text);
        } else {
            w.key("state");
            w.value(e.active ? "active" : "neutralised");
            if (const std::string_view why = e.active ? rml::whyNotRemovable(e.text) : std::string_view();
                !why.empty()) {
                w.key("notRemovable");
                w.value(std::string(why));
            }
        }
        w.endObject();
    }
    w.endArray();
}

// Writes the object of one archive. The keys time, retry and notes appear only when the caller
// supplies them, while fields.changes governs three at once: changed, backup and log. The
// remaining keys are written in all cases.
void writeArchiveJson(JsonWriter& w, const ArchiveReport& report, const ArchiveJsonFields& fields)
{
    // An empty string stands for "none" in a report, and the JSON says so with null. The key has
    // to be written before this is called.
    const auto textOrNull = [&w](const std::string& text) { text.empty() ? w.null() : w.value(text); };
    const auto lines = [&w](const char* key, const std::vector<std::string>& list) {
        w.key(key);
        w.beginArray();
        for (const std::string& line : list)
            w.value(line);
        w.endArray();
    };
    w.beginObject();
    if (fields.time) {
        w.key("time");
        w.value(*fields.time);
    }
    w.key("path");
    w.value(report.path);
    w.key("outcome");
    w.value(report.outcome);
    w.key("reason");
    textOrNull(report.reason);
    if (fields.retry) {
        w.key("retry");
        w.value(*fields.retry);
    }
    writeEntries(w, "entries", report.entries, false);
    if (fields.changes) {
        writeEntries(w, "changed", report.changed, true);
        w.key("backup");
        textOrNull(report.backup);
    }
    if (fields.notes)
        lines("notes", *fields.notes);
    if (fields.changes)
        lines("log", report.log);
    w.endObject();
}

// Lists the active and the neutralised entries within the range that findRml gives, whose last
// index is excluded; an empty range gives an empty list. The strings are copied, so the result may
// outlive the mission text.
std::vector<EntryInfo> rmlEntries(const MissionText& text)
{
    std::vector<EntryInfo> out;
    const rml::RmlRange range = rml::findRml(text);
    for (std::size_t i = range.first; i < range.last; ++i) {
        const std::string_view t = rml::trimLeft(text.line(i));
        const bool active = rml::isActiveEntry(t);
        if (active || rml::isNeutralisedEntry(t))
            out.push_back(EntryInfo{i + 1, std::string(rml::moduleName(t)), active, std::string(t)});
    }
    return out;
}

// One answer serves findOption, help and parse, so what the help lists and what the command line
// accepts stay in step. List and Change options exclude each other, as both depend on
// changesArchives. The default covers the hidden options, which thereby stay out of the help.
bool Command::takes(OptionScope scope) const
{
    switch (scope) {
    case OptionScope::All:
    case OptionScope::Jobs:
        return true;
    case OptionScope::List:
        return !changesArchives();
    case OptionScope::Change:
    case OptionScope::OneShot:
        return changesArchives();
    default:
        return false;
    }
}

std::string Command::help() const
{
    std::string text = usageLine(name(), synopsis()) + "\n" + description() + "\n" +
                       optionHelp([this](OptionScope scope) { return takes(scope); });
    if (changesArchives()) {
        text += '\n';
        text += levelHelp();
    }
    return text;
}

// Reads the arguments from left to right, then checks the combinations that need the whole line.
// Of a single-valued option given twice the last one counts, while --module and --modules-from add
// to one set. With --help the checks of selection and paths are skipped, so it needs no PATH, but
// a malformed option before or after it still throws.
Options Command::parse(const std::vector<std::string>& args) const
{
    Options o;
    // An empty set of modules cannot tell "not asked for" from "asked for with a list that names
    // nothing", and the two get different messages below. This flag keeps them apart.
    bool moduleGiven = false;
    std::vector<std::string> listsWithoutNames;
    bool endOfOptions = false;
    std::string engineGiven;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as paths. After "--" the rest does too, which is
        // how a file whose name begins with '-' can be given.
        if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
            o.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            endOfOptions = true;
            continue;
        }
        std::string value;
        // This may move i on to a separate value. arg still refers to the option itself, so the
        // messages below name the right argument.
        const OptionDoc* option = findOption(*this, args, i, value);
        if (!option)
            throw UsageError("unknown option '" + arg + "' for " + name());
        const std::string optionName = option->name;
        switch (option->id) {
        case OptionId::Help:
            o.help = true;
            break;
        case OptionId::Json:
            o.json = true;
            break;
        case OptionId::SevenZip:
            if (value.empty())
                throw UsageError("option '" + optionName + "' needs a value");
            o.sevenZip = value;
            break;
        case OptionId::Engine:
            if (value != "builtin" && value != "7zip")
                throw UsageError("option '" + optionName + "' takes 'builtin' or '7zip', not '" + value +
                                 "'");
            engineGiven = value;
            break;
        case OptionId::Timeout:
            o.timeLimit = parseSeconds(optionName, value);
            break;
        case OptionId::MaxMissionSize:
            o.missionSizeLimit = parseSize(optionName, value);
            break;
        case OptionId::Quiet:
            o.quiet = true;
            break;
        case OptionId::DryRun:
            o.dryRun = true;
            break;
        case OptionId::All:
            o.selection.all = true;
            break;
        case OptionId::Level: {
            // Whatever is not a single digit, "10" and the empty value included, is passed on as
            // -1, and a level without switches becomes the usage error.
            const int level = value.size() == 1 && value[0] >= '0' && value[0] <= '9' ? value[0] - '0' : -1;
            const auto switches = updateLevelSwitches(level);
            if (!switches)
                throw UsageError("option '" + optionName + "' takes a number from 0 to 9, not '" + value +
                                 "'");
            o.level = level;
            o.updateSwitches = *switches;
            break;
        }
        case OptionId::Jobs:
            o.jobs = parseCount(optionName, value, 1, kMaxJobs);
            break;
        case OptionId::BatchSlot: {
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), o.workFolderSlot);
            if (ec != std::errc() || end != value.data() + value.size() || o.workFolderSlot > kMaxSlot)
                throw UsageError("unknown option '" + arg + "' for " + name());
            break;
        }
        case OptionId::BatchChild:
            o.batchChild = true;
            o.parentExeName = value;
            break;
        case OptionId::Module:
            if (value.empty())
                throw UsageError("option '" + optionName + "' needs a module name");
            o.selection.modules.insert(value);
            moduleGiven = true;
            break;
        case OptionId::ModulesFrom: {
            if (value.empty())
                throw UsageError("option '" + optionName + "' needs a file");
            const std::vector<std::string> names = readModuleList(value);
            // A list without names is remembered rather than refused, because another list or a
            // --module may still supply some. Only when the set stays empty to the end does the
            // first such list appear in the error.
            if (names.empty())
                listsWithoutNames.push_back(value);
            o.selection.modules.insert(names.begin(), names.end());
            moduleGiven = true;
            break;
        }
        case OptionId::KeepBackups:
            o.keepBackups = parseCount(optionName, value, 1, kMaxKeptBackups);
            break;
        case OptionId::Format:
            if (value != "table" && value != "csv" && value != "json")
                throw UsageError("option '" + optionName + "' takes table, csv or json, not '" + value + "'");
            o.format = value;
            break;
        case OptionId::Settle:
            o.settleSeconds = parseSettle(optionName, value);
            break;
        case OptionId::Poll:
            o.pollSeconds = int(parseCount(optionName, value, 1, 3600));
            break;
        case OptionId::Version: // the tool's own, before any command (runCli)
            throw UsageError("unknown option '" + arg + "' for " + name());
        }
    }
    if (engineGiven == "builtin" && !o.sevenZip.empty())
        throw UsageError("options '--engine builtin' and '--7z' exclude each other");
    // Naming a program with --7z is enough to choose 7-Zip; --engine 7zip without it leaves the
    // program to the search in find7Zip. This is settled after the loop because the options may
    // come in any order.
    o.engine =
        engineGiven == "7zip" || !o.sevenZip.empty() ? ArchiveEngine::SevenZip : ArchiveEngine::BuiltIn;
    // --level is zlib's for the built-in engine, 7-Zip's switches for 7-Zip.
    if (o.engine == ArchiveEngine::BuiltIn)
        o.updateSwitches.clear();
    if (o.help)
        return o;
    // The order of these checks matters. Once the first two have passed without --all, a module
    // option was given, so an empty set means that it came from lists without names, and front()
    // has an element to return.
    if (takes(OptionScope::Change)) {
        if (o.selection.all && moduleGiven)
            throw UsageError("options '--all' and '--module' exclude each other");
        if (!o.selection.all && !moduleGiven)
            throw UsageError(name() + " needs '--all' or '--module NAME' (or '--modules-from FILE')");
        if (!o.selection.all && o.selection.modules.empty())
            throw UsageError("module list '" + listsWithoutNames.front() + "' names no module");
    }
    if (o.paths.empty())
        throw UsageError(name() + " needs at least one PATH");
    return o;
}

// Returns the program to run, or an empty string when the search finds none. A program named with
// --7z is returned in quotes without a search, and cause is then left as it was.
std::string Command::find7Zip(const Options& options, std::ostream& err, std::string& cause) const
{
    if (!options.sevenZip.empty())
        return "\"" + options.sevenZip + "\"";
    // Only the log of this host is wanted, so its selection and names stay empty. It lives no
    // longer than the search.
    CliHost search({}, {}, {}, err);
    std::string exe;
    try {
        exe = Find7Zip(search, &cause);
    } catch (const std::exception& e) {
        // The exception joins the log and exe stays empty, so the failure is printed together with
        // the lines of the search and the command goes on without a 7-Zip.
        search.addLogLine(std::string("Error: ") + e.what());
    }
    if (exe.empty()) {
        // The window shows these lines at start-up; here they explain why
        // every archive will fail.
        for (const std::string& line : search.log())
            if (!line.empty())
                err << line << '\n';
        err << "Name the 7-Zip program with --7z EXE.\n";
    }
    return exe;
}

Context Command::makeContext(const Options& options, const std::string& exeName, std::ostream& out,
                             std::ostream& err) const
{
    std::string cause;
    // The built-in engine skips the search, so a machine without 7-Zip sees none of its messages.
    std::string exe =
        options.engine == ArchiveEngine::SevenZip ? find7Zip(options, err, cause) : std::string();
    // With an error code, current_path gives an empty path instead of throwing, for instance when
    // the current folder has been deleted.
    std::error_code ec;
    return Context{std::move(exe),
                   std::move(cause),
                   options.timeLimit,
                   exeName,
                   platform::userAtComputer(),
                   fromFsPath(std::filesystem::current_path(ec)),
                   out,
                   err};
}

// Turns a failure into a report, so that one bad archive does not end the run over the others. An
// error found while the paths were expanded is passed on as the reason, without calling
// processArchive.
ArchiveReport Command::runHere(const std::string& path, const std::string& error, const Options& options,
                               Context& context)
{
    ArchiveReport report;
    if (!error.empty()) {
        report.path = path;
        report.outcome = "failed";
        report.reason = error;
        return report;
    }
    try {
        // The object lives only as long as the try block, so it is gone before the caller prints
        // the report.
        const platform::NullStdout quiet;
        report = processArchive(path, options, context);
    } catch (const std::exception& e) {
        // When processArchive throws, nothing has been assigned to report, so the path has to be
        // filled in here as well.
        report.path = path;
        report.outcome = "failed";
        report.reason = e.what();
    }
    return report;
}

// Returns 0 when no archive failed, 1 when at least one did, and the interrupt's own status after
// a stop. A folder without archives is mentioned on err but does not change the status. A
// UsageError from parse passes through to the caller.
int Command::execute(const std::vector<std::string>& args, const std::string& exeName, std::ostream& out,
                     std::ostream& err)
{
    const Options options = parse(args);
    if (options.help) {
        out << help();
        return 0;
    }
    if (options.batchChild)
        return runAsChild(options, out, err);

    const bool sevenZip = options.engine == ArchiveEngine::SevenZip;
    Context context = makeContext(options, exeName, out, err);
    std::vector<std::string> emptyFolders;
    const std::vector<ArchivePath> archives = expandArchivePaths(options.paths, &emptyFolders);
    // The counter lines are for someone watching: with a single archive, or with standard error
    // redirected, they are left out.
    const bool progress = archives.size() > 1 && platform::standardErrorIsTerminal();

    // Each archive's block is printed whole and in the archives' order,
    // whatever order they finish in; progress counts the finished ones.
    std::vector<std::optional<ArchiveReport>> reports(archives.size());
    // Holds what a child said about an archive, to be printed just before its report. For archives
    // run in this process it stays empty.
    std::vector<std::string> messages(archives.size());
    // printed is the length of the leading part already shown, finished the number of archives
    // done. If the second of three ends first, finished is 1 and printed stays 0; when the first
    // ends, the loop in finish prints both and printed becomes 2.
    std::size_t printed = 0, finished = 0;
    // reports[i] has to be filled before this is called. It changes both counters without a lock,
    // so two calls must not overlap.
    const auto finish = [&](std::size_t i) {
        // Once the tool is asked to stop, what is printed is said at the end.
        if (platform::interrupted())
            return;
        ++finished;
        if (progress)
            err << "[" << finished << "/" << archives.size() << "] " << archives[i].path << '\n';
        for (; printed < reports.size() && reports[printed]; ++printed) {
            const ArchiveReport& report = *reports[printed];
            err << messages[printed];
            if (!options.json)
                printText(report, options, out);
            if (report.failed())
                err << exeName << ": " << report.path << ": " << report.reason << '\n';
            for (const std::string& note : notes(report, options))
                err << exeName << ": " << report.path << ": " << note << '\n';
        }
    };

    // The runs beside one folder's archives each take a working folder of
    // their own, numbered in the archives' order, so that they can overlap
    // and print the same whatever --jobs is. Runs of one archive (named
    // twice) still go one after another.
    // Each run gets the options without the paths: a copy of them all for
    // every archive grew with the square of their number.
    Options shared = options;
    shared.paths.clear();
    shared.paths.shrink_to_fit();
    std::vector<unsigned> slots(archives.size(), options.workFolderSlot);
    if (changesArchives()) {
        // Counts the archives seen so far in each folder. The map starts a new folder at 0 and the
        // increment hands out the old count, so a/x, a/y, b/z get the slots 0, 1, 0.
        std::map<std::string, unsigned> taken;
        for (std::size_t i = 0; i < archives.size(); ++i)
            slots[i] = std::min(taken[ExtractFilePath(archives[i].path)]++, kMaxSlot);
    }
    const auto optionsFor = [&](std::size_t i) {
        Options one = shared;
        one.workFolderSlot = slots[i];
        return one;
    };
    // One file reached by two names (a link, a hard link) is one archive: its
    // runs go one after another like those of a name given twice.
    std::vector<std::string> fileKeys;
    for (const ArchivePath& archive : archives) {
        // An archive whose identity cannot be read, such as a missing one, is known by its path
        // instead. The ':' keeps device 1 with file 23 apart from device 12 with file 3.
        const auto identity = platform::fileIdentity(archive.path);
        fileKeys.push_back(identity ? std::to_string(identity->device) + ":" + std::to_string(identity->file)
                                    : archive.path);
    }
    const std::set<std::string> distinct(fileKeys.begin(), fileKeys.end());
    // parse refuses 0 for --jobs, so a zero here means that the option was not given.
    const unsigned jobs = options.jobs ? options.jobs : defaultJobs();
    // Child runs pay off for two archives or more; without a 7-Zip every
    // 7-Zip run fails at once, here.
    const std::string self = jobs > 1 && distinct.size() > 1 && (!sevenZip || !context.sevenZipExe.empty())
                                 ? platform::toAnsi(platform::programFile())
                                 : "";
    // An empty self chooses the plain loop in this process. The loop looks for an interrupt before
    // each archive; those not reached keep an empty report, which stopped passes over.
    if (self.empty()) {
        for (std::size_t i = 0; i < archives.size() && !platform::interrupted(); ++i) {
            reports[i] = runHere(archives[i].path, archives[i].error, optionsFor(i), context);
            finish(i);
        }
    } else {
        // A child's start costs more than the run of a mission of some
        // kilobytes: neighbours of one folder that are small go to one child
        // together, in groups that still keep every job busy. (Built-in runs
        // only: 7-Zip writes its messages straight to the child's standard
        // error, where they could not be told apart.)
        std::vector<std::uintmax_t> sizes(archives.size());
        std::map<std::string, std::size_t> named;
        std::size_t small = 0;
        for (std::size_t i = 0; i < archives.size(); ++i) {
            std::error_code sizeError;
            const auto size = std::filesystem::file_size(toFsPath(archives[i].path), sizeError);
            // One is added so that an empty archive still has some weight, and 1 also stands for a
            // size that could not be read. Since the sum is compared with kSmallArchive, the
            // largest small file has 1048575 bytes.
            sizes[i] = sizeError ? 1 : size + 1;
            ++named[fileKeys[i]];
            if (sizes[i] <= kSmallArchive)
                ++small;
        }
        // Spreads the small archives over the jobs, rounded up: 50 of them with 8 jobs make (50 +
        // 7) / 8 = 7 to a group. A thousand would make 125 and are held to 16, and none at all is
        // raised to 1.
        const std::size_t perGroup = std::clamp<std::size_t>((small + jobs - 1) / jobs, 1, kMaxGroup);
        std::vector<std::vector<std::size_t>> groups;
        for (std::size_t i = 0; i < archives.size(); ++i) {
            // Only the latest group can grow, and its last member is the archive just before i.
            // The slots must follow one another because a child is given the options of its first
            // archive alone. A command that leaves archives unchanged has the same slot for all,
            // so its groups hold one archive each.
            const bool joins = [&] {
                if (sevenZip || groups.empty() || sizes[i] > kSmallArchive || !archives[i].error.empty() ||
                    named[fileKeys[i]] > 1)
                    return false;
                const std::vector<std::size_t>& g = groups.back();
                const std::size_t last = g.back();
                return g.size() < perGroup && sizes[last] <= kSmallArchive && archives[last].error.empty() &&
                       named[fileKeys[last]] == 1 &&
                       ExtractFilePath(archives[last].path) == ExtractFilePath(archives[i].path) &&
                       slots[i] == slots[last] + 1;
            }();
            if (joins)
                groups.back().push_back(i);
            else
                groups.push_back({i});
        }
        std::vector<BatchItem> items;
        for (const std::vector<std::size_t>& g : groups) {
            std::uintmax_t weight = 0;
            for (const std::size_t i : g)
                weight += sizes[i];
            // A group of several holds no archive that is named twice, so the key of its first
            // member can stand for the whole group when runs of one file are kept in sequence.
            items.push_back({fileKeys[g.front()], weight});
        }
        // Fills the reports and messages of its own group and no others. Both vectors have their
        // full size from the start, so runs that overlap write to different elements and nothing
        // moves beneath them.
        const auto run = [&](std::size_t gi) {
            const std::vector<std::size_t>& g = groups[gi];
            const ArchivePath& archive = archives[g.front()];
            if (platform::interrupted())
                return;
            // joins keeps an archive with an error alone in its group, so handling the first
            // member here handles the group. No child is started for it.
            if (!archive.error.empty()) {
                reports[g.front()] = runHere(archive.path, archive.error, optionsFor(g.front()), context);
                return;
            }
            std::vector<std::string> paths;
            for (const std::size_t i : g)
                paths.push_back(archives[i].path);
            std::vector<std::string> said;
            // The loop below relies on one report and one message for each path, in the order of
            // the paths.
            std::vector<ArchiveReport> got = runInChild(self, paths, optionsFor(g.front()), context, said);
            for (std::size_t k = 0; k < g.size(); ++k) {
                reports[g[k]] = std::move(got[k]);
                messages[g[k]] = std::move(said[k]);
            }
        };
        const auto finishGroup = [&](std::size_t gi) {
            for (const std::size_t i : groups[gi])
                finish(i);
        };
        runBatch(items, jobs, run, finishGroup);
    }
    // This has to come before the reports are unwrapped: after a stop some may be empty, and the
    // loop further down dereferences each of them.
    if (platform::interrupted())
        return stopped(reports, messages, printed, options, exeName, out, err);
    for (const std::string& folder : emptyFolders)
        err << exeName << ": no .miz archive below '" << folder << "'\n";

    int status = 0;
    std::vector<ArchiveReport> all;
    for (std::optional<ArchiveReport>& r : reports) {
        if (r->failed())
            status = 1;
        all.push_back(std::move(*r));
    }
    printEnd(all, options, status, out);
    out.flush();
    return status;
}

// Ends the run in place of the last part of execute. The first printed reports were already shown
// by finish, so they are only collected for the JSON. The reports are moved out, so the caller
// must not use them afterwards.
int Command::stopped(std::vector<std::optional<ArchiveReport>>& reports,
                     const std::vector<std::string>& messages, std::size_t printed, const Options& options,
                     const std::string& exeName, std::ostream& out, std::ostream& err) const
{
    // The reports printed before the stop stand. Of the others, an archive
    // whose update went through before its run saw the stop is said and
    // reported whole; every other one kept its bytes (a dry run's too).
    std::vector<ArchiveReport> shown;
    for (std::size_t i = 0; i < printed; ++i)
        shown.push_back(std::move(*reports[i]));
    std::size_t updated = 0;
    // Reports that are empty, failed or unchanged are passed over. In a dry run "changed" tells
    // what would happen, so it does not count as an update. With printed at 2 and only the fourth
    // of five archives updated, updated becomes 1 and shown holds three reports.
    for (std::size_t i = printed; i < reports.size(); ++i) {
        if (!reports[i] || reports[i]->outcome != "changed" || options.dryRun)
            continue;
        ++updated;
        err << messages[i];
        if (!options.json)
            printText(*reports[i], options, out);
        err << exeName << ": " << reports[i]->path << ": updated before the stop\n";
        shown.push_back(std::move(*reports[i]));
    }
    // Read once, so that the exit status in the JSON and the one returned are the same number.
    const int status = platform::interruptExitStatus();
    printEnd(shown, options, status, out);
    // Flushed first, so that the reports come before the closing message when both streams go to
    // one terminal.
    out.flush();
    err << exeName << ": " << platform::interruptName() << ": stopped; ";
    if (updated != 0)
        err << updated << (updated == 1 ? " archive was" : " archives were")
            << " updated before the stop (reported above); ";
    err << "the archives in progress keep their bytes and their working files are removed\n";
    return status;
}

// The text of the reports has been printed archive by archive by now. JSON has to wait until here
// because its single document needs the full list and the final status.
void Command::printEnd(const std::vector<ArchiveReport>& reports, const Options& options, int status,
                       std::ostream& out) const
{
    if (options.json)
        printJson(reports, options, status, out);
}

// Builds the whole document in memory and writes it in one go, so out receives nothing if building
// it throws. After a stop, the archives array holds just the reports that stopped has collected,
// which can be fewer than the archives named.
void Command::printJson(const std::vector<ArchiveReport>& reports, const Options& options, int status,
                        std::ostream& out) const
{
    JsonWriter w;
    w.beginObject();
    w.key("program");
    w.value(kProgramName);
    w.key("version");
    w.value(programVersion());
    w.key("command");
    w.value(name());
    w.key("dryRun");
    w.value(options.dryRun);
    w.key("archives");
    w.beginArray();
    for (const ArchiveReport& r : reports)
        writeArchiveJson(w, r);
    w.endArray();
    w.key("exitStatus");
    w.value(static_cast<long long>(status));
    w.endObject();
    out << w.text() << '\n';
}

} // namespace zrml::cli
