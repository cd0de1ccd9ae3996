#pragma once
// The tool's entry: picks the command and turns usage errors into status 2.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace zrml::cli {

// args are the program's arguments without the program name. Gives the exit
// status: 0 every archive handled, 1 some archive failed, 2 usage error.
int runCli(const std::string& exeName, const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err);

std::string mainHelp();

class Command;
// Every command of the tool, in the order the help lists them.
std::vector<std::unique_ptr<Command>> allCommands();

} // namespace zrml::cli
