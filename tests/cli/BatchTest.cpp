/*
 * Checks how a batch spreads its runs over threads, and that worker reports survive being encoded
 * and decoded. The batch tests hand runBatch two callbacks, one for the run itself and one for its
 * completion, and judge the scheduler by what these saw. Recorder is shared by runs on several
 * threads and keeps its counts under one mutex. The report test needs no threads: it encodes a
 * report, decodes it, and then cuts or lengthens the text, which must be refused.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "cli/Batch.h"
#include "cli/WorkerReport.h"

namespace zrml::cli {
namespace {

// Records what a batch's runs did: how many ran at once, in all and per
// folder, and the order within each folder.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, int> activeIn;
    std::map<std::string, std::vector<std::size_t>> orderIn;
    int active = 0;
    int maxActive = 0;
    int maxInOneFolder = 0;

    // Holds the run until `together` runs are active at once (or a while has
    // passed, so that a scheduler that never overlaps fails instead of hanging).
    void run(const BatchItem& item, std::size_t i, int together)
    {
        // Held for the whole run except inside wait_for, which releases it while waiting. Without
        // that release no second run could enter and be counted.
        std::unique_lock<std::mutex> lock(mutex);
        ++active;
        maxActive = std::max(maxActive, active);
        maxInOneFolder = std::max(maxInOneFolder, ++activeIn[item.folder]);
        orderIn[item.folder].push_back(i);
        changed.notify_all();
        // The condition looks at the highest count, not the current one, so it stays true once
        // reached. With three jobs the first runs of /a/, /b/ and /c/ free one another, and the
        // later runs of /a/ pass without waiting for partners that no longer exist.
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return maxActive >= together; });
        --activeIn[item.folder];
        --active;
    }
};

TEST(Batch, FoldersRunSideBySideButNeverTwoRunsInOneFolder)
{
    const std::vector<BatchItem> items = {{"/a/", 5}, {"/a/", 5}, {"/a/", 5}, {"/a/", 5},
                                          {"/b/", 1}, {"/b/", 1}, {"/c/", 1}};
    for (const unsigned jobs : {1u, 2u, 8u}) {
        SCOPED_TRACE(jobs);
        Recorder rec;
        const auto caller = std::this_thread::get_id();
        std::vector<int> doneCount(items.size());
        // Eight jobs still overlap at most three runs, since each folder takes one at a time; two
        // jobs overlap two.
        const int together = int(std::min(jobs, 3u)); // three folders
        runBatch(
            items, jobs, [&](std::size_t i) { rec.run(items[i], i, together); },
            [&](std::size_t i) {
                // Completion is reported on the calling thread, which is why doneCount needs no
                // lock.
                EXPECT_EQ(std::this_thread::get_id(), caller);
                ++doneCount[i];
            });
        EXPECT_EQ(doneCount, std::vector<int>(items.size(), 1));
        EXPECT_EQ(rec.maxActive, together);
        EXPECT_EQ(rec.maxInOneFolder, 1);
        EXPECT_EQ(rec.orderIn["/a/"], (std::vector<std::size_t>{0, 1, 2, 3}));
        EXPECT_EQ(rec.orderIn["/b/"], (std::vector<std::size_t>{4, 5}));
    }
}

TEST(Batch, FailingRunIsPassedOnAndNothingStartsAfterIt)
{
    // One folder for all six items makes the runs follow one another despite four jobs, so the
    // failing index 2 has a definite before and after.
    const std::vector<BatchItem> items(6, BatchItem{"/one/", 1});
    std::vector<std::size_t> ran, done;
    EXPECT_THROW(runBatch(
                     items, 4,
                     [&](std::size_t i) {
                         ran.push_back(i);
                         if (i == 2)
                             throw std::runtime_error("broken");
                     },
                     [&](std::size_t i) { done.push_back(i); }),
                 std::runtime_error);
    EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2}));
    // The run that threw gets no completion call, so 2 is in ran but not here.
    EXPECT_EQ(done, (std::vector<std::size_t>{0, 1}));
    runBatch(
        {}, 4, [](std::size_t) { FAIL(); }, [](std::size_t) { FAIL(); });
}

TEST(WorkerReport, AnyBytesGoOverWholeAndAPartIsRefused)
{
    ArchiveReport r;
    r.path = "/m/a: 12:b.miz";
    r.outcome = "changed";
    // The explicit length 3 keeps the zero byte and what follows it; a plain literal would end at
    // "x".
    r.entries = {{5, "A-4E-C", true, "[\"A-4E-C\"] = \"A-4E-C\","}, {7, "", false, std::string("x\0y", 3)}};
    r.changed = {{5, "A-4E-C", false, "--A-4E-C\"] = \"A-4E-C\","}};
    r.backup = "/m/a.20240101_000000";
    r.log = {"", "Working dir  : '/m/tmp-rml-7z'", "3:4:\n\r\xFF", ""};

    const std::string text = encodeWorkerReport(r);
    const auto back = decodeWorkerReport(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, r.path);
    EXPECT_EQ(back->outcome, r.outcome);
    EXPECT_EQ(back->reason, "");
    EXPECT_EQ(back->backup, r.backup);
    EXPECT_EQ(back->log, r.log);
    ASSERT_EQ(back->entries.size(), 2u);
    EXPECT_EQ(back->entries[1].text, r.entries[1].text);
    EXPECT_FALSE(back->entries[1].active);
    EXPECT_EQ(back->entries[0].line, 5u);
    ASSERT_EQ(back->changed.size(), 1u);
    EXPECT_EQ(back->changed[0].text, r.changed[0].text);

    // A child that died while writing leaves a part; a stray write adds some.
    for (std::size_t cut = 0; cut < text.size(); ++cut)
        EXPECT_FALSE(decodeWorkerReport(text.substr(0, cut))) << cut;
    EXPECT_FALSE(decodeWorkerReport(text + "x"));

    // A child of several archives: each report with its messages; one that
    // died midway leaves the whole ones before it.
    ArchiveReport second = r;
    second.path = "/m/c.miz";
    const std::string several =
        text + encodeWorkerMessages("warning: 1\n") + encodeWorkerReport(second) + encodeWorkerMessages("");
    const auto both = decodeWorkerReports(several);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].messages, "warning: 1\n");
    EXPECT_EQ(both[1].report.path, "/m/c.miz");
    // Three bytes off the end leave the second report's messages incomplete, so that report is
    // dropped with them and the first still comes back.
    EXPECT_EQ(decodeWorkerReports(several.substr(0, several.size() - 3)).size(), 1u);
}

} // namespace
} // namespace zrml::cli
