#include <iostream>

#include "cli/Commands.h"
#include "cli/Version.h"
#include "text/Paths.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    std::string exeName = argc > 0 && argv[0] ? zrml::ExtractFileName(argv[0]) : "";
    if (exeName.empty())
        exeName = zrml::cli::kProgramName;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return zrml::cli::runCli(exeName, args, std::cout, std::cerr);
}
