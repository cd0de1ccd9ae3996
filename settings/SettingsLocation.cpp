/*
 * Decides where a program's settings file lives and prepares its folder. One half is pure path
 * text: chooseSettingsFile works only from the facts handed to it, so either system's rules can be
 * asked anywhere. The other half, settingsFileOfProgram, gathers those facts from disk and
 * environment, asks for the choice and creates the folder chosen. An empty folder in the answer
 * means there is nothing to create.
 */
#include "settings/SettingsLocation.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/FileSystem.h"
#include "text/Paths.h"

namespace zrml {

namespace {

bool isSeparator(SettingsRules rules, char c)
{
    return c == '/' || (rules == SettingsRules::Windows && (c == '\\' || c == ':'));
}

// Index just past the last separator: 5 for "/opt/a", 0 for a bare name. Cutting there splits a
// path into folder, separator included, and name.
std::size_t nameStart(SettingsRules rules, const std::string& path)
{
    for (std::size_t i = path.size(); i > 0; --i)
        if (isSeparator(rules, path[i - 1]))
            return i;
    return 0;
}

// "zorvelt-rml" and "zorvelt-rml.exe" both give "zorvelt-rml.ini".
std::string iniNameOf(SettingsRules rules, const std::string& exePath)
{
    std::string name = exePath.substr(nameStart(rules, exePath));
    const auto dot = name.rfind('.');
    // A dot in first place begins the name rather than an extension, so ".tool" becomes
    // ".tool.ini".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + ".ini";
}

std::string besideExe(SettingsRules rules, const std::string& exePath)
{
    return exePath.substr(0, nameStart(rules, exePath)) + iniNameOf(rules, exePath);
}

std::string withSeparator(std::string folder, char sep)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != sep)
        folder += sep;
    return folder;
}

std::string environment(const char* name)
{
    // getenv gives null for an unset variable, which must not reach std::string; unset and empty
    // then read alike.
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

SettingsLocation chooseSettingsFile(SettingsRules rules, const SettingsFacts& facts)
{
    if (facts.exeFolderWritable && !facts.installedCopy)
        return {besideExe(rules, facts.exePath), {}};

    std::string folder;
    if (rules == SettingsRules::Linux) {
        if (!facts.xdgConfigHome.empty() && facts.xdgConfigHome.front() == '/')
            folder = withSeparator(facts.xdgConfigHome, '/') + "zorvelt-rml/";
        else if (!facts.home.empty() && facts.home.front() == '/')
            folder = withSeparator(facts.home, '/') + ".config/zorvelt-rml/";
    } else if (!facts.appData.empty()) {
        folder = withSeparator(facts.appData, '\\') + "Zorvelt RML\\";
    }
    // No usable base folder was found; the empty folder in the result keeps the caller from
    // creating any.
    if (folder.empty())
        return {besideExe(rules, facts.exePath), {}};
    return {folder + iniNameOf(rules, facts.exePath), folder};
}

std::string settingsFileOfProgram(const std::string& exePath)
{
#ifdef _WIN32
    constexpr SettingsRules rules = SettingsRules::Windows;
#else
    constexpr SettingsRules rules = SettingsRules::Linux;
#endif
    SettingsFacts facts;
    facts.exePath = exePath;
    const std::string exeFolder = exePath.substr(0, nameStart(rules, exePath));
    // A bare program name has no folder part, so the current directory is tested instead.
    facts.exeFolderWritable = platform::folderWritable(exeFolder.empty() ? "." : exeFolder);
#ifdef _WIN32
    // The setup puts its uninstaller beside the programs; the portable zip has none.
    facts.installedCopy = platform::plainFileExists(exeFolder + kWindowsUninstaller);
#elif defined(ZRML_INSTALLED_BINDIR)
    std::error_code canonicalError;
    const auto folder = std::filesystem::weakly_canonical(toFsPath(exePath).parent_path(), canonicalError);
    // The second call reuses the error variable, hence the two tests; a path that cannot be
    // resolved counts as not installed.
    facts.installedCopy =
        !canonicalError &&
        folder == std::filesystem::weakly_canonical(ZRML_INSTALLED_BINDIR, canonicalError) && !canonicalError;
#endif
    facts.xdgConfigHome = environment("XDG_CONFIG_HOME");
    facts.home = environment("HOME");
    facts.appData = environment("APPDATA");

    const SettingsLocation location = chooseSettingsFile(rules, facts);
    if (!location.folder.empty()) {
        // Folders made here are the user's alone, as XDG asks (~/.config included).
        std::vector<std::filesystem::path> made;
        std::error_code ec;
        // Must run before createDirectories, after which nothing would be missing. Walks upwards
        // to the first folder that exists, so folders already there keep their permissions; the
        // comparison with the parent ends the walk at a root.
        for (auto f = toFsPath(location.folder).parent_path();
             !f.empty() && !std::filesystem::exists(f, ec) && f != f.parent_path(); f = f.parent_path())
            made.push_back(f);
        try {
            platform::createDirectories(location.folder);
        } catch (const platform::FileError&) {
            // The write at closing names the file and says why it failed.
        }
#ifndef _WIN32
        // With ec passed, a folder that could not be created or changed raises no exception here.
        for (const auto& f : made)
            std::filesystem::permissions(f, std::filesystem::perms::owner_all, ec);
#endif
    }
    return location.file;
}

bool firstWriteFailureOf(const std::string& settingsFile)
{
    static std::set<std::string> reported;
    // insert reports true only when the name was not yet in the set.
    return reported.insert(settingsFile).second;
}

} // namespace zrml
