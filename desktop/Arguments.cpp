#include "desktop/Arguments.h"

#include <filesystem>

namespace zrml::desktop {

namespace {

ProgramArguments usageError(const std::string& why)
{
    return {{}, "zorvelt-rml: " + why + " (usage: zorvelt-rml [FILE.miz])"};
}

} // namespace

ProgramArguments parseProgramArguments(const std::vector<std::string>& args)
{
    std::size_t first = 0;
    if (!args.empty() && args[0] == "--")
        first = 1;
    else if (!args.empty() && args[0].size() > 1 && args[0][0] == '-')
        return usageError("unknown option '" + args[0] + "'");
    if (args.size() - first > 1)
        return usageError("one file at most, got " + std::to_string(args.size() - first));
    if (args.size() == first)
        return {};
    const std::string& file = args[first];
    if (file.empty())
        return usageError("empty file name");
    if (file == "-")
        return usageError("standard input cannot be a mission file");
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec)
        return usageError("cannot make '" + file + "' an absolute path: " + ec.message());
    return {absolute.string(), {}};
}

} // namespace zrml::desktop
