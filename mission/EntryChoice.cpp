/*
 * Runs the list, ask, rewrite and save steps for both directions, with the differences passed in
 * as an EntryChoice. Line indexes go into state.slRmlLineIndex as decimal text while the names go
 * to the host's dialog, and the two are matched by position afterwards. The caller runs
 * reportEmptyMission first, then passes entries taken from the same mission text.
 */
#include "mission/EntryChoice.h"

#include <charconv>
#include <stdexcept>

#include "text/Paths.h"

namespace zrml {

namespace {

// The whole text must be a decimal number: "12" gives 12, while "", "-1" and "12x" throw.
std::size_t lineIndexOf(const std::string& text)
{
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("'" + text + "' is not a valid line index");
    return value;
}

} // namespace

bool reportEmptyMission(const RunState& state, RunHost& host)
{
    if (!state.slMission.empty())
        return false;
    host.addLogLine("Ooops :( empty mission?!");
    host.setStatusText("Ooops :( empty mission?!");
    return true;
}

bool chooseAndRewrite(RunState& state, RunHost& host, const std::vector<rml::Entry>& entries,
                      const EntryChoice& choice)
{
    MissionText& mission = state.slMission;
    state.slRmlLineIndex.clear();
    host.clearModItems();
    host.addLogLine("");
    host.addLogLine(choice.listHeader);
    host.addLogLine(std::string(67, '-'));

    for (const rml::Entry& entry : entries) {
        host.addLogLine("Found '" + std::string(entry.trimmed) + "' on line " +
                        std::to_string(entry.line + 1));
        const std::string_view why = choice.whyKept ? choice.whyKept(entry.trimmed) : std::string_view();
        // For example, '["A"] = "A", }' is logged with its reason and gets neither an index nor an
        // item.
        if (!why.empty()) {
            host.addLogLine(" - ? Not removable, left as it is: " + std::string(why));
            continue;
        }
        // Index and item are added together, so item j belongs to slRmlLineIndex[j]; adding one
        // without the other would rewrite the wrong line.
        state.slRmlLineIndex.push_back(std::to_string(entry.line));
        host.addModItem(std::string(entry.name));
    }

    if (host.modItemCount() == 0) {
        host.addLogLine("");
        // Entries that were found but all held back get noneRewritable, if the caller set it.
        host.addLogLine(entries.empty() || choice.noneRewritable.empty() ? choice.noneFound
                                                                         : choice.noneRewritable);
        host.addLogLine("");
        return false;
    }

    const std::string target = state.missionFile;
    if (host.showModDialog() != mrOk) {
        state.FMissionExtracted = false;
        host.addLogLine("");
        host.addLogLine("No changes made.");
        host.addLogLine("");
        return false;
    }

    // Stays false when the dialog is accepted with nothing checked, though the save step below
    // still runs.
    bool result = false;
    host.addLogLine("");
    // The dialog may have dropped its items; only items that still pair with an
    // index are read.
    const int items = host.modItemCount();
    for (int j = 0; j < items && std::size_t(j) < state.slRmlLineIndex.size(); ++j) {
        if (!host.modItemChecked(j))
            continue;
        const std::size_t k = lineIndexOf(state.slRmlLineIndex[std::size_t(j)]);
        // One line replaces one line, so the remaining indexes stay valid. The views in entries do
        // not outlive this change, so the log reads the line afresh.
        mission.setLine(k, choice.rewrite(mission.line(k)));
        host.addLogLine(choice.rewriteLabel + std::string(rml::trim(mission.line(k))));
        result = true;
    }

    // Text read straight from the archive goes back the same way: the
    // update deflates it from memory. A file's text read in part is that
    // file rewritten.
    if (!state.missionInMemory)
        state.missionSavedSum = mission.partial() ? mission.rewriteFile(target) : mission.saveToFile(target);

    host.addLogLine("");
    host.addLogLine("New mission file with changes: '" + ExtractFileName(target) + "'");
    host.addLogLine("");
    return result;
}

} // namespace zrml
