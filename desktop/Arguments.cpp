/*
 * Sorts out the program's arguments in two steps. withoutToolkitOptions drops the Qt options it
 * knows, and parseProgramArguments turns a list into one of four results: an archive path, an
 * error line, an answer to print, or nothing at all. The second step looks for options in the
 * first position only, so Qt's own must be gone before it runs.
 */
#include "desktop/Arguments.h"

#include <filesystem>
#include <set>

#include "text/Paths.h"

namespace zrml::desktop {

namespace {

ProgramArguments usageError(const std::string& why)
{
    return {{}, "zorvelt-rml: " + why + " (usage: zorvelt-rml [FILE.miz])", {}};
}

} // namespace

std::string programHelp()
{
    return "Usage: zorvelt-rml [FILE.miz]\n"
           "Lists the required-modules entries of a DCS World mission archive and\n"
           "neutralises those picked, after a dated backup. FILE.miz, when given, is\n"
           "taken in at start-up as if it had been dropped on the window. Qt's own\n"
           "options (-platform NAME, -style NAME, ...) are taken too.\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

std::vector<std::string> withoutToolkitOptions(const std::vector<std::string>& args)
{
    // Qt's documented options, with one dash or two; those of the first list
    // take a value, as the next argument or after "=".
    static const std::set<std::string> withValue = {
        "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
        "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
        "style",       "stylesheet",         "qmljsdebugger"};
    static const std::set<std::string> flags = {"reverse", "widgetcount"};
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The "--" itself is copied too, because parseProgramArguments needs it to accept a file
        // name that begins with a dash.
        if (a == "--") {
            rest.insert(rest.end(), args.begin() + long(i), args.end());
            break;
        }
        std::string name = a.starts_with("--")  ? a.substr(2)
                           : a.starts_with("-") ? a.substr(1)
                                                : std::string();
        const auto eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue)
            name.erase(eq);
        // With "-platform offscreen a.miz" the extra step skips "offscreen" and only "a.miz" is
        // left; "-platform=offscreen" carries its value and skips nothing more. As the last
        // argument, such an option just ends the loop.
        if (withValue.count(name)) {
            if (!inlineValue)
                ++i;
            continue;
        }
        if (flags.count(name) && !inlineValue)
            continue;
        rest.push_back(a);
    }
    return rest;
}

ProgramArguments parseProgramArguments(const std::vector<std::string>& args,
                                       const std::function<std::string()>& version)
{
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h"))
        return {{}, {}, programHelp()};
    if (!args.empty() && args[0] == "--version")
        return {{}, {}, "zorvelt-rml " + (version ? version() : std::string("unknown")) + "\n"};
    std::size_t first = 0;
    // For "-- -x.miz" first becomes 1 and "-x.miz" is taken as the file. A lone "-" passes the
    // option test below, so that it gets its own message further down.
    if (!args.empty() && args[0] == "--")
        first = 1;
    else if (!args.empty() && args[0].size() > 1 && args[0][0] == '-')
        return usageError("unknown option '" + args[0] + "'");
    if (args.size() - first > 1)
        return usageError("one file at most, got " + std::to_string(args.size() - first));
    // No arguments, or "--" alone: all three fields stay empty, which is not an error.
    if (args.size() == first)
        return {};
    const std::string& file = args[first];
    if (file.empty())
        return usageError("empty file name");
    if (file == "-")
        return usageError("standard input cannot be a mission file");
    // With the error code, a failure becomes a usage line instead of an exception. The file's
    // existence is not checked here.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(toFsPath(file), ec);
    if (ec)
        return usageError("cannot make '" + file + "' an absolute path: " + ec.message());
    return {fromFsPath(absolute), {}, {}};
}

} // namespace zrml::desktop
