#pragma once
// The order in which a batch's archives run when several run at once. Items
// of one group (the runs of one archive, named twice) never overlap: they run
// one after another, in the order given; different groups run side by side,
// at most `jobs` at a time. Among the groups free to start, the one with the
// most work left (by weight) goes first, so that a large archive does not
// start last.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zrml::cli {

struct BatchItem {
    std::string folder;        // the group: items with the same one never run at once
    std::uintmax_t weight = 1; // the work it stands for, e.g. its size
};

// Calls run(i) for every item on threads of its own and done(i) on the
// calling thread as each one finishes, in the order they finish. An
// exception from run is passed on by runBatch once the runs under way have
// ended; no new run starts after it, and so it is for one from done.
void runBatch(const std::vector<BatchItem>& items, unsigned jobs, const std::function<void(std::size_t)>& run,
              const std::function<void(std::size_t)>& done);

// The default number of runs at once: one a core.
unsigned defaultJobs();

} // namespace zrml::cli
