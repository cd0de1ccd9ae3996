#include "mission/RestoreMods.h"

#include <string>

#include "core/Paths.h"
#include "mission/RmlScan.h"

namespace zrml {

bool RestoreMods(RunState& state, RunHost& host)
{
    MissionText& mission = state.slMission;
    if (mission.empty()) {
        host.addLogLine("Ooops :( empty mission?!");
        host.setStatusText("Ooops :( empty mission?!");
        return false;
    }

    state.slRmlLineIndex.clear();
    host.clearModItems();
    host.addLogLine("");
    host.addLogLine("Neutralized required modules list entries:");
    host.addLogLine(std::string(67, '-'));

    // Line indices are kept apart from the entries: the entries' views die
    // with the first rewritten line.
    std::vector<std::size_t> lines;
    for (const rml::Entry& entry : rml::neutralisedEntries(mission)) {
        host.addLogLine("Found '" + std::string(entry.trimmed) + "' on line " +
                        std::to_string(entry.line + 1));
        state.slRmlLineIndex.push_back(std::to_string(entry.line));
        host.addModItem(std::string(entry.name));
        lines.push_back(entry.line);
    }

    if (host.modItemCount() == 0) {
        host.addLogLine("");
        host.addLogLine("No neutralized required module(s) found!");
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

    bool result = false;
    host.addLogLine("");
    const int items = host.modItemCount();
    for (int j = 0; j < items && std::size_t(j) < lines.size(); ++j) {
        if (!host.modItemChecked(j))
            continue;
        const std::size_t k = lines[std::size_t(j)];
        mission.setLine(k, rml::restore(mission.line(k)));
        host.addLogLine("Restored: " + std::string(rml::trim(mission.line(k))));
        result = true;
    }

    mission.saveToFile(target);

    host.addLogLine("");
    host.addLogLine("New mission file with changes: '" + ExtractFileName(target) + "'");
    host.addLogLine("");
    return result;
}

} // namespace zrml
