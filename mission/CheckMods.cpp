#include "mission/CheckMods.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "core/Paths.h"
#include "mission/RmlScan.h"

namespace zrml {

namespace {

std::size_t lineIndexOf(const std::string& text)
{
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("'" + text + "' is not a valid line index");
    return value;
}

} // namespace

bool CheckMods(RunState& state, RunHost& host)
{
    MissionText& mission = state.slMission;
    if (mission.empty()) {
        host.addLogLine("Ooops :( empty mission?!");
        host.setStatusText("Ooops :( empty mission?!");
        return false;
    }

    const rml::RmlRange range = rml::findRml(mission);

    state.slRmlLineIndex.clear();
    host.clearModItems();
    host.addLogLine("");
    host.addLogLine("Required modules list entries:");
    host.addLogLine(std::string(67, '-'));

    for (std::size_t i = range.first; i < range.last; ++i) {
        const std::string_view t = rml::trimLeft(mission.line(i));
        if (!rml::isActiveEntry(t))
            continue;
        host.addLogLine("Found '" + std::string(t) + "' on line " + std::to_string(i + 1));
        state.slRmlLineIndex.push_back(std::to_string(i));
        host.addModItem(std::string(rml::moduleName(t)));
    }

    if (host.modItemCount() == 0) {
        host.addLogLine("");
        host.addLogLine("No active required module(s) found!");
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
    // The dialog may have dropped its items; only items that still pair with an
    // index are read.
    const int items = host.modItemCount();
    for (int j = 0; j < items && std::size_t(j) < state.slRmlLineIndex.size(); ++j) {
        if (!host.modItemChecked(j))
            continue;
        const std::size_t k = lineIndexOf(state.slRmlLineIndex[std::size_t(j)]);
        mission.setLine(k, rml::neutralise(mission.line(k)));
        host.addLogLine("Neutralized: " + std::string(rml::trim(mission.line(k))));
        result = true;
    }

    mission.saveToFile(target);

    host.addLogLine("");
    host.addLogLine("New mission file with changes: '" + ExtractFileName(target) + "'");
    host.addLogLine("");
    return result;
}

} // namespace zrml
