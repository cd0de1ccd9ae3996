/*
 * Runs each item on a thread of its own while the calling thread picks the items, waits, joins and
 * calls done. The group table and the map of running threads belong to the calling thread alone.
 * The workers share only finished and failure with it, both under the mutex. After a failure the
 * loop starts nothing more, but still joins what is running before it rethrows.
 */
#include "cli/Batch.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/CoreCount.h"

namespace zrml::cli {

namespace {

// The waiting items of one group; weightLeft is the sum of the weights in pending, without the
// item now running.
struct Folder {
    std::deque<std::size_t> pending; // in the order given
    std::uintmax_t weightLeft = 0;
    bool busy = false;
};

} // namespace

void runBatch(const std::vector<BatchItem>& items, unsigned jobs, const std::function<void(std::size_t)>& run,
              const std::function<void(std::size_t)>& done)
{
    jobs = std::max(jobs, 1u);
    std::map<std::string, Folder> folders;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Folder& f = folders[items[i].folder];
        f.pending.push_back(i);
        f.weightLeft += items[i].weight;
    }

    std::mutex mutex;
    std::condition_variable finishedOne;
    std::deque<std::size_t> finished;
    std::exception_ptr failure;
    std::map<std::size_t, std::thread> running;

    // Picks the free group with the most weight left. With A holding 5 and 1, B holding 4, and two
    // jobs, A's 5 starts first, then B's 4; A's 1 waits until A is no longer busy. Equal weights
    // go to the first name in map order.
    const auto nextItem = [&]() -> std::optional<std::size_t> {
        Folder* best = nullptr;
        for (auto& [name, f] : folders)
            if (!f.busy && !f.pending.empty() && (!best || f.weightLeft > best->weightLeft))
                best = &f;
        if (!best)
            return std::nullopt;
        const std::size_t i = best->pending.front();
        best->pending.pop_front();
        best->weightLeft -= items[i].weight;
        best->busy = true;
        return i;
    };

    std::size_t left = items.size();
    while (left > 0) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!failure && running.size() < jobs) {
            const auto i = nextItem();
            if (!i)
                break;
            running.emplace(*i, std::thread([&, i = *i] {
                std::exception_ptr error;
                try {
                    run(i);
                } catch (...) {
                    error = std::current_exception();
                }
                const std::lock_guard<std::mutex> guard(mutex);
                // The first failure of a run is the one kept.
                if (error && !failure)
                    failure = error;
                finished.push_back(i);
                finishedOne.notify_one();
            }));
        }
        if (running.empty())
            break; // only after a failure: nothing runs and nothing may start
        // Waiting releases the mutex so that workers can report; the predicate covers a run that
        // finished before the wait began.
        finishedOne.wait(lock, [&] { return !finished.empty(); });
        const std::size_t i = finished.front();
        finished.pop_front();
        // The worker released the mutex after queueing its index, so joining with the lock held
        // cannot deadlock.
        running.at(i).join();
        running.erase(i);
        folders[items[i].folder].busy = false;
        --left;
        const bool failed = bool(failure);
        // done runs unlocked, so other workers can report meanwhile.
        lock.unlock();
        if (failed)
            continue;
        try {
            done(i);
        } catch (...) {
            const std::lock_guard<std::mutex> guard(mutex);
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

unsigned defaultJobs()
{
    // Each 7-Zip run packs on one thread, and a run waiting for its 7-Zip
    // holds little memory: one run a core, on Windows as on Linux.
    return platform::usableCores();
}

} // namespace zrml::cli
