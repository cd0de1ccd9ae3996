/*
 * Checks three helpers that a run leans on: the naming of work folders, the wording of a failure,
 * and the lock that is let go for one step. The failure cases throw real exceptions and translate
 * them inside the handler, as a run would. The lock test uses a real file in a temporary folder
 * and a second lock object that stands for another run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "tests/support/TestSupport.h"
#include "work/Backup.h"
#include "work/Causes.h"
#include "work/WorkFolder.h"

namespace zrml {
namespace {

TEST(WorkFolderName, SlotsNumberTheFolderAndOnlyTheirNamesCount)
{
    // Slot 0 has the bare name and slot n the suffix n + 1, so slot 41 ends in 42.
    EXPECT_EQ(workFolderName(0), "tmp-rml-7z");
    EXPECT_EQ(workFolderName(1), "tmp-rml-7z-2");
    EXPECT_EQ(workFolderName(41), "tmp-rml-7z-42");
    for (const char* name : {"tmp-rml-7z", "tmp-rml-7z-2", "tmp-rml-7z-10", "tmp-rml-7z-9999999"})
        EXPECT_TRUE(isWorkFolderName(name)) << name;
    // The suffixes 1, 0 and 02 are refused since no slot produces them; each slot keeps a single
    // spelling. Case counts, and so does text before the name.
    for (const char* name :
         {"tmp-rml-7z-", "tmp-rml-7z-1", "tmp-rml-7z-0", "tmp-rml-7z-02", "tmp-rml-7z-2a", "tmp-rml-7z2",
          "tmp-rml-7z--2", "TMP-RML-7Z", "x-tmp-rml-7z", "tmp-rml-7z-123456789012"})
        EXPECT_FALSE(isWorkFolderName(name)) << name;
}

// Every catch of the run turns the error it holds into a line and a cause
// the same way.
TEST(CurrentFailure, EachKindOfErrorGivesItsLineAndCause)
{
    StepNote step;
    step("writing the backup", "/m/op.20230130_001636");
    // currentFailure is given no exception, so it has to be called while the handler is active;
    // the lambda keeps the throw and the call together.
    const auto failureOf = [&](const std::function<void()>& raise, const StepNote* note, StopLine stop) {
        try {
            raise();
        } catch (...) {
            return currentFailure(kUpdateErrorLine, note, stop);
        }
        return Failure{};
    };
    const struct {
        const char* what;
        std::function<void()> raise;
        const StepNote* note;
        // Decides how a stop is told: as Own it has its own line and no cause, as AsError it gets
        // the update error line and its text becomes the cause, with the step added.
        StopLine stop;
        Failure failure;
    } cases[] = {
        {"the system's error during a step",
         [] { throw std::runtime_error("No space left on device"); },
         &step,
         StopLine::Own,
         {kUpdateErrorLine, "No space left on device while writing the backup: '/m/op.20230130_001636'"}},
        {"an error before any step",
         [] { throw std::runtime_error("bad"); },
         nullptr,
         StopLine::Own,
         {kUpdateErrorLine, "bad"}},
        {"an error that is its whole cause",
         [] { throw WholeCause("the archive is gone: '/m/op.miz'"); },
         &step,
         StopLine::Own,
         {kUpdateErrorLine, "the archive is gone: '/m/op.miz'"}},
        {"the user's stop",
         [] { throw platform::Interrupted("SIGTERM"); },
         &step,
         StopLine::Own,
         {":( Processing SIGTERM :(", ""}},
        {"the user's stop as an error",
         [] { throw platform::Interrupted("SIGTERM"); },
         &step,
         StopLine::AsError,
         {kUpdateErrorLine, "SIGTERM while writing the backup: '/m/op.20230130_001636'"}},
        {"no std::exception", [] { throw 42; }, &step, StopLine::Own, {kUpdateErrorLine, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Failure f = failureOf(c.raise, c.note, c.stop);
        EXPECT_EQ(f.line, c.failure.line);
        EXPECT_EQ(f.cause, c.failure.cause);
    }
}

// The run's lock, let go for a step that needs the archive to itself, is
// taken again however the step ends: a second run meanwhile finds the
// archive busy.
TEST(LockPause, TakesTheLockAgainWhenTheStepThrows)
{
    test::TempDir dir;
    const std::string archive = dir.file("op.miz");
    test::writeBytes(archive, "archive");
    // Shared with the pause below, which unlocks and relocks this same object.
    auto lock = std::make_shared<platform::FileLock>();
    ASSERT_EQ(lock->lock(archive), platform::FileLock::Result::Locked);
    try {
        // Lives only inside the try block, so unwinding destroys it, and the lock is back, before
        // the handler is entered.
        const LockPause exclusive(lock);
        throw std::runtime_error("the rename failed");
    } catch (const std::runtime_error&) {
    }
    // The first lock is still held by its pointer here, so Busy can only come from the pause
    // having taken it again.
    platform::FileLock second;
    EXPECT_EQ(second.lock(archive), platform::FileLock::Result::Busy);
}

} // namespace
} // namespace zrml
