#pragma once
// Runs the tool's commands inside the test program, with its streams caught.
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "tests/support/TestSupport.h"

namespace zrml::test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// --jobs 1 where a command takes it keeps the runs in this process (child
// runs would start the test program).
inline ToolRun runTool(std::vector<std::string> args)
{
    std::ostringstream out, err;
    CwdGuard cwd;
    ToolRun r;
    r.status = cli::runCli("zorvelt-rml-cli", args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// How often text occurs in where.
inline std::size_t occurrences(const std::string& where, const std::string& text)
{
    std::size_t n = 0;
    for (std::size_t at = where.find(text); at != std::string::npos; at = where.find(text, at + 1))
        ++n;
    return n;
}

} // namespace zrml::test
