/*
 * Turns the reports of all archives into one closing document: a table, CSV or JSON. The entries
 * come from the processArchive inherited from List; nothing is printed per archive, so the output
 * waits for printEnd. That method has moduleUses regroup the entries by module, then hands the
 * archive reports and the regrouped list to the printer for the chosen format. The printers only
 * read both, so the formats rest on the same counts.
 */
#include "cli/Report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>

#include "cli/Json.h"
#include "cli/Version.h"

namespace zrml::cli {

namespace {

const char* stateName(const EntryInfo& e)
{
    return e.active ? "active" : "neutralised";
}

void printTable(const std::vector<ArchiveReport>& reports, const std::vector<ModuleUse>& uses,
                std::ostream& out)
{
    for (const ArchiveReport& r : reports) {
        out << r.path << '\n';
        if (r.failed())
            out << "  failed: " << r.reason << '\n';
        else if (r.entries.empty())
            out << "  no required-modules entries\n";
        for (const EntryInfo& e : r.entries) {
            char number[32];
            std::snprintf(number, sizeof number, "%8zu", e.line);
            out << number << "  " << (e.active ? "active     " : "neutralised") << "  " << e.module << '\n';
        }
    }
    out << '\n';
    if (uses.empty()) {
        out << "No mission names a module.\n";
        return;
    }
    // The column is as wide as the longest module name, but at least as wide as its heading, which
    // keeps the padding count in row from going below zero.
    std::size_t width = std::string("module").size();
    for (const ModuleUse& u : uses)
        width = std::max(width, u.module.size());
    // Counts are right-aligned in eight columns, the length of "missions". With a width of 6,
    // module "abc" gets five blanks, and a count of 12 gets six before it. Trailing blanks are
    // cut, as a module that no mission requires has an empty last column.
    const auto row = [&](const std::string& module, const std::string& count, const std::string& mission) {
        std::string line = module + std::string(width - module.size() + 2, ' ');
        line += std::string(count.size() < 8 ? 8 - count.size() : 0, ' ') + count + "  " + mission;
        out << line.substr(0, line.find_last_not_of(' ') + 1) << '\n';
    };
    row("module", "missions", "required by");
    for (const ModuleUse& u : uses) {
        row(u.module, std::to_string(u.requiredBy.size()), u.requiredBy.empty() ? "" : u.requiredBy.front());
        // Further missions go under the first, with module and count left blank.
        for (std::size_t i = 1; i < u.requiredBy.size(); ++i)
            row("", "", u.requiredBy[i]);
    }
}

// Three kinds of row share the seven columns of the header, and the first column tells them apart.
// Each row must keep its six separating commas, even where fields are empty.
void printCsv(const std::vector<ArchiveReport>& reports, const std::vector<ModuleUse>& uses,
              std::ostream& out)
{
    out << "record,mission,line,state,module,missions,reason\n";
    for (const ArchiveReport& r : reports) {
        if (r.failed())
            out << "failed," << csvField(r.path) << ",,,,," << csvField(r.reason) << '\n';
        for (const EntryInfo& e : r.entries)
            out << "entry," << csvField(r.path) << ',' << e.line << ',' << stateName(e) << ','
                << csvField(e.module) << ",,\n";
    }
    // One row for each mission that requires the module, each with the
    // count; a module that no mission requires gets one row without one.
    for (const ModuleUse& u : uses) {
        // Fills the last four columns' worth of separators after state: module X required by a.miz
        // and b.miz gives "module,a.miz,,active,X,2," and the same row for b.miz. The count is
        // repeated, so adding it up over rows would overstate it.
        const std::string tail = "," + csvField(u.module) + "," + std::to_string(u.requiredBy.size()) + ",\n";
        if (u.requiredBy.empty())
            out << "module,,," << tail;
        for (const std::string& mission : u.requiredBy)
            out << "module," << csvField(mission) << ",,active" << tail;
    }
}

void printJsonReport(const std::vector<ArchiveReport>& reports, const std::vector<ModuleUse>& uses,
                     int status, std::ostream& out)
{
    JsonWriter w;
    w.beginObject();
    w.key("program");
    w.value(kProgramName);
    w.key("version");
    w.value(programVersion());
    w.key("command");
    w.value("report");
    w.key("missions");
    w.beginArray();
    // Leaves out the changed entries, the backup and the log, which have no place in a command
    // that only reads.
    ArchiveJsonFields whatWasRead;
    whatWasRead.changes = false;
    for (const ArchiveReport& r : reports)
        writeArchiveJson(w, r, whatWasRead);
    w.endArray();
    w.key("modules");
    w.beginArray();
    for (const ModuleUse& u : uses) {
        w.beginObject();
        w.key("module");
        w.value(u.module);
        w.key("missions");
        // The cast is needed: a size_t or int converts equally well to long long and to bool, so
        // the call to value would be ambiguous.
        w.value(static_cast<long long>(u.requiredBy.size()));
        for (const auto& [key, list] :
             {std::pair{"requiredBy", &u.requiredBy}, {"neutralisedIn", &u.neutralisedIn}}) {
            w.key(key);
            w.beginArray();
            for (const std::string& mission : *list)
                w.value(mission);
            w.endArray();
        }
        w.endObject();
    }
    w.endArray();
    w.key("exitStatus");
    w.value(static_cast<long long>(status));
    w.endObject();
    out << w.text() << '\n';
}

} // namespace

std::string Report::description() const
{
    return "Lists every mission under the paths with its active and neutralised\n"
           "entries, then every module with the number of missions that require it\n"
           "(an active entry) and which. Each archive is read once, through a copy in\n"
           "a private temporary folder; nothing is changed.\n";
}

// Replaces the inherited answer, so an option scope not named here is not taken by this command.
bool Report::takes(OptionScope scope) const
{
    return scope == OptionScope::All || scope == OptionScope::Jobs || scope == OptionScope::Report;
}

// A format other than "csv" or "json", the empty one included, gives the table. Only the JSON
// document carries the status.
void Report::printEnd(const std::vector<ArchiveReport>& reports, const Options& options, int status,
                      std::ostream& out) const
{
    const std::vector<ModuleUse> uses = moduleUses(reports);
    if (options.format == "csv")
        printCsv(reports, uses, out);
    else if (options.format == "json")
        printJsonReport(reports, uses, status, out);
    else
        printTable(reports, uses, out);
}

// Works in two steps so that an archive counts once per module. If a.miz has one active and one
// neutralised entry of X, activeIn holds true for X and a.miz goes into requiredBy alone. The maps
// sort the modules by name, while the missions of a module keep the order of the reports.
std::vector<ModuleUse> moduleUses(const std::vector<ArchiveReport>& reports)
{
    std::map<std::string, ModuleUse> byName;
    for (const ArchiveReport& r : reports) {
        std::map<std::string, bool> activeIn; // module: whether an entry of it is active here
        // A name seen for the first time starts as false, and one active entry is enough to make
        // it true, whatever the order.
        for (const EntryInfo& e : r.entries)
            activeIn[e.module] = activeIn[e.module] || e.active;
        for (const auto& [module, active] : activeIn) {
            ModuleUse& use = byName[module];
            use.module = module;
            (active ? use.requiredBy : use.neutralisedIn).push_back(r.path);
        }
    }
    std::vector<ModuleUse> out;
    for (auto& [name, use] : byName)
        out.push_back(std::move(use));
    return out;
}

// Inner quotes are doubled: say "hi" becomes "say ""hi""". Empty text stays unquoted, and the
// check for it must come before front and back, which need at least one character.
std::string csvField(const std::string& text)
{
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

} // namespace zrml::cli
