/*
 * Checks what replacing a file's bytes must keep and leave behind. Each entry of the table wraps
 * one way of replacing as a call that returns true or false, and the tests loop over the table
 * with a fresh temporary folder for each pass. They then look at three things: the destination's
 * bytes, its mode or attributes, and the names left in the folder, which expose stray temporaries.
 * Tests that need a busy file or a second file system are built only for the platform concerned.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <functional>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/ReplaceFile.h"
#include "tests/support/TestSupport.h"
#include "text/Paths.h"

namespace zrml::platform {
namespace {

namespace fs = std::filesystem;

// The file replacements share one core; each case runs through all of them.
struct Replacement {
    const char* name;
    // Returns false on refusal, so a thrown FileError and a false result look the same to the
    // tests. Exceptions of other types still escape and fail the test.
    std::function<bool(const test::TempDir&, const std::string& dest, const std::string& bytes)> replace;
};

const Replacement kReplacements[] = {
    {"replaceFile",
     [](const test::TempDir& dir, const std::string& dest, const std::string& bytes) {
         // The source sits beside the destination, and a failed replacement may leave it there;
         // namesIn skips this name for that reason.
         const std::string source = dir.file("source.bin");
         test::writeBytes(source, bytes);
         try {
             replaceFile(source, dest);
             return true;
         } catch (const FileError&) {
             return false;
         }
     }},
    {"moveFileOver",
     [](const test::TempDir& dir, const std::string& dest, const std::string& bytes) {
         const std::string source = dir.file("source.bin");
         test::writeBytes(source, bytes);
         try {
             moveFileOver(source, dest);
             return true;
         } catch (const FileError&) {
             return false;
         }
     }},
    {"replaceFileContents",
     [](const test::TempDir&, const std::string& dest, const std::string& bytes) {
         std::string error;
         const bool ok = replaceFileContents(dest, bytes, error);
         // The error text must be empty exactly when the call succeeds, so a failure without a
         // reason fails the test too.
         EXPECT_EQ(ok, error.empty()) << error;
         return ok;
     }},
};

#ifndef _WIN32
unsigned modeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    // Drops the file type bits: a regular file's 0100640 becomes 0640.
    return st.st_mode & 07777;
}
#endif

// The names in the folder but the source of replaceFile.
std::vector<std::string> namesIn(const test::TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename() != "source.bin")
            names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Replace, ExistingFileKeepsItsModeAndNothingElseStays)
{
    for (const auto& r : kReplacements) {
        SCOPED_TRACE(r.name);
        test::TempDir dir;
        const std::string dest = dir.file("settings.ini");
        test::writeBytes(dest, "old");
#ifdef _WIN32
        // Windows has attributes where POSIX has a mode.
        ASSERT_TRUE(SetFileAttributesA(dest.c_str(), FILE_ATTRIBUTE_HIDDEN));
#else
        // Unlike the 0644 that a new file gets under the common umask 022, 0640 shows whether the
        // old file's mode was carried over.
        fs::permissions(dest, fs::perms(0640));
#endif
        EXPECT_TRUE(r.replace(dir, dest, "new bytes"));
        EXPECT_EQ(test::readBytes(dest), "new bytes");
#ifdef _WIN32
        EXPECT_TRUE(GetFileAttributesA(dest.c_str()) & FILE_ATTRIBUTE_HIDDEN);
#else
        EXPECT_EQ(modeOf(dest), 0640u);
#endif
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"settings.ini"});
    }
}

TEST(Replace, LinkIsFollowedAndReadOnlyFileRefused)
{
    for (const auto& r : kReplacements) {
        SCOPED_TRACE(r.name);
        test::TempDir dir;
        const std::string real = dir.file("real.miz");
        test::writeBytes(real, "old");
#ifdef _WIN32
        // Wine makes no links: only the refusals are checked there.
        test::writeBytes(dir.file("link.miz"), "not a link");
        // Gives both names the state that the other branch reaches, so the checks below serve both
        // platforms.
        test::writeBytes(real, "through the link");
#else
        fs::create_symlink(real, dir.file("link.miz"));
        EXPECT_TRUE(r.replace(dir, dir.file("link.miz"), "through the link"));
        // A rename onto the link's own path would have turned it into a regular file and left
        // real.miz with its old bytes.
        EXPECT_TRUE(fs::is_symlink(dir.file("link.miz")));
        EXPECT_EQ(test::readBytes(real), "through the link");
#endif

        // On POSIX a rename needs write permission on the folder, not on the file it replaces, so
        // the refusal cannot be left to the rename itself.
        fs::permissions(real, fs::perms(0444));
        EXPECT_FALSE(r.replace(dir, real, "refused"));
        EXPECT_EQ(test::readBytes(real), "through the link");
        EXPECT_FALSE(r.replace(dir, dir.str(), "a folder"));
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"link.miz", "real.miz"}));
    }
}

TEST(Replace, FailureInAMissingFolderLeavesNothing)
{
    for (const auto& r : kReplacements) {
        SCOPED_TRACE(r.name);
        test::TempDir dir;
        EXPECT_FALSE(r.replace(dir, dir.file("absent/x.ini"), "bytes"));
        EXPECT_TRUE(namesIn(dir).empty());
    }
}

#ifdef _WIN32
// Another program (a virus scanner, an indexer) reads the file and lets
// nobody write or delete it: a short hold is waited for, a long one fails with
// the file as it was and no temporary left.
class Held {
public:
    // The share argument says what others may still do while the handle is open. A negative
    // releaseAfterMs starts no thread, and the hold then lasts until the destructor.
    Held(const std::string& path, DWORD share, int releaseAfterMs)
        : handle_(CreateFileW(windowsWidePath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
        if (releaseAfterMs >= 0)
            releaser_ = std::thread([this, releaseAfterMs] {
                Sleep(DWORD(releaseAfterMs));
                release();
            });
    }
    ~Held()
    {
        // The join comes first because the thread uses this object, and destroying a joinable
        // std::thread ends the program.
        if (releaser_.joinable())
            releaser_.join();
        release();
    }

private:
    void release()
    {
        // Both the thread and the destructor come here. The exchange hands the handle to whichever
        // is first, and the other gets INVALID_HANDLE_VALUE, so it is closed once.
        if (HANDLE h = handle_.exchange(INVALID_HANDLE_VALUE); h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    std::atomic<HANDLE> handle_;
    std::thread releaser_;
};

TEST(Replace, ABusyFileIsWaitedForAWhileThenLeftAsItWas)
{
    for (const auto& r : kReplacements) {
        for (const bool released : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (released ? ", held 0.5 s" : ", held throughout"));
            test::TempDir dir;
            const std::string dest = dir.file("held.miz");
            test::writeBytes(dest, "old");
            bool replaced = false;
            {
                // The inner block ends the hold before the bytes are read back. With -1 the file
                // stays held for the whole replace call, so that call has to give up by itself.
                const Held held(dest, FILE_SHARE_READ, released ? 500 : -1);
                replaced = r.replace(dir, dest, "new");
            }
            EXPECT_EQ(replaced, released);
            EXPECT_EQ(test::readBytes(dest), released ? "new" : "old");
            EXPECT_EQ(namesIn(dir), std::vector<std::string>{"held.miz"});
        }
    }
    // The backup's copy and the clean-up's deletes wait alike.
    test::TempDir dir;
    const std::string source = dir.file("source.miz");
    test::writeBytes(source, "bytes");
    {
        // Sharing nothing blocks even reading, so the copy cannot open its source until the 500 ms
        // are over.
        const Held held(source, 0, 500);
        copyFileNew(source, dir.file("backup.miz"), CopyKind::Kept, {});
    }
    EXPECT_EQ(test::readBytes(dir.file("backup.miz")), "bytes");
    platform::createDirectories(dir.file("work"));
    test::writeBytes(dir.file("work/mission"), "text");
    {
        const Held held(dir.file("work/mission"), FILE_SHARE_READ, 500);
        deleteTree(dir.file("work"));
    }
    EXPECT_FALSE(fs::exists(dir.file("work")));
}
#endif

#ifndef _WIN32
TEST(Replace, MoveFromAnotherFileSystemCopiesAndKeepsTheMode)
{
    // Where the source cannot be renamed over the archive (another file
    // system, as through a link into another disk), its bytes are copied.
    std::error_code ec;
    if (!fs::is_directory("/dev/shm", ec))
        GTEST_SKIP() << "no /dev/shm here";
    test::TempDir dir;
    const std::string dest = dir.file("m.miz");
    test::writeBytes(dest, "old");
    fs::permissions(dest, fs::perms(0640));
    // The process id keeps test processes running at the same time from sharing a source file.
    const std::string source = "/dev/shm/zrml-move-" + std::to_string(::getpid());
    test::writeBytes(source, "new bytes");
    struct stat a {
    }, b{};
    ::stat(source.c_str(), &a);
    ::stat(dir.str().c_str(), &b);
    // On one file system a plain rename would work, and the copying would go untested.
    if (a.st_dev == b.st_dev) {
        fs::remove(source);
        GTEST_SKIP() << "/dev/shm is on the test folder's file system";
    }
    EXPECT_NO_THROW(moveFileOver(source, dest));
    fs::remove(source, ec);
    EXPECT_EQ(test::readBytes(dest), "new bytes");
    // The mode was set on the old destination alone, so it cannot have come from the source.
    EXPECT_EQ(modeOf(dest), 0640u);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"m.miz"}));
}
#endif

} // namespace
} // namespace zrml::platform
