#pragma once
// A child run of this program that does one part of a batch and reports on
// its standard output: started in a folder of its own, its output gathered
// whole, then waited for. Its standard input is the null device; what it
// writes on standard error is kept apart too, so that the caller can print
// it in its place.
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

namespace zrml::platform {

struct WorkerResult {
    ChildResult end;
    std::string output; // everything the child wrote on its standard output
    std::string errors; // and on its standard error
};

// Runs program with args (those after the program's own name) in folder and
// waits without a time limit. Safe to call from several threads at once.
WorkerResult runWorker(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder);

} // namespace zrml::platform
