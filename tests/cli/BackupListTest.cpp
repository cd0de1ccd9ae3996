#include <gtest/gtest.h>

#include <set>

#include "cli/BackupList.h"
#include "mission/RmlScan.h"
#include "platform/FileSystem.h"
#include "tests/cli/ToolRun.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zrml {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Backups pruned by --keep-backups: only those this program made of that
// archive, the newest kept; every file of the user's stays, however its name
// looks.
class KeepBackups : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
    }

    // The archive written afresh with an active entry, last written on the
    // given day of January 2021 at noon (so the backup's name is known).
    void save(int day)
    {
        test::buildArchive(archive, test::missionMembers());
        test::setModified(archive, test::localTime(2021, 1, day, 12, 0, 0));
    }

    test::ToolRun remove(const Lines& extra)
    {
        Lines args{"remove", "--7z", test::sevenZipProgram(), "--all"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(archive);
        return test::runTool(args);
    }

    std::string backup(int day) const
    {
        return dir.file("op.202101" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "_120000");
    }

    test::TempDir dir;
    std::string archive = dir.file("op.miz");
};

TEST_F(KeepBackups, OnlyItsOwnOlderBackupsOfThatArchiveGo)
{
    // Files of the user's that look like backups of op.miz, or of another
    // archive, and a backup made by a run without the option.
    const Lines userFiles{"op.20201231_235958",     "op.20201231_235958_1", "op.miz.bak",
                          "op.20210101_120000.txt", "op2.20200101_000000",  "Op.20200101_000000"};
    for (const std::string& name : userFiles)
        test::writeBytes(dir.file(name), "mine: " + name);
    save(1);
    ASSERT_EQ(remove({}).status, 0);
    ASSERT_TRUE(fs::exists(backup(1)));
    const std::string earlyBackup = test::readBytes(backup(1));

    for (int day = 2; day <= 5; ++day) {
        save(day);
        const test::ToolRun r = remove({"--keep-backups", "2"});
        ASSERT_EQ(r.status, 0) << r.err;
        if (day == 4) {
            EXPECT_NE(r.out.find("Old backup removed: '" + backup(2) + "'"), std::string::npos) << r.out;
        }
    }
    // Made with the option: days 2 to 5; the newest two stay.
    EXPECT_FALSE(fs::exists(backup(2)));
    EXPECT_FALSE(fs::exists(backup(3)));
    EXPECT_TRUE(fs::exists(backup(4)));
    EXPECT_TRUE(fs::exists(backup(5)));
    // The backup made without the option is not on the list: it stays.
    EXPECT_EQ(test::readBytes(backup(1)), earlyBackup);
    for (const std::string& name : userFiles)
        EXPECT_EQ(test::readBytes(dir.file(name)), "mine: " + name) << name;
}

TEST_F(KeepBackups, AListedNameNowHoldingAnotherFileIsLeftAlone)
{
    for (int day = 1; day <= 2; ++day) {
        save(day);
        ASSERT_EQ(remove({"--keep-backups=5"}).status, 0);
    }
    // The user puts a file of their own at the first backup's name, and
    // the second is replaced by a link to a file elsewhere.
    test::writeBytes(backup(1), "my own notes");
    std::error_code ec;
    fs::remove(backup(2));
    test::writeBytes(dir.file("target"), "link target");
    fs::create_symlink(dir.file("target"), backup(2), ec);
    const bool linked = !ec;
    if (!linked)
        test::writeBytes(backup(2), "another file of mine");

    for (int day = 3; day <= 5; ++day) {
        save(day);
        const test::ToolRun r = remove({"--keep-backups", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(test::readBytes(backup(1)), "my own notes");
    EXPECT_TRUE(fs::exists(fs::symlink_status(backup(2))));
    EXPECT_EQ(test::readBytes(dir.file("target")), "link target");
    EXPECT_FALSE(fs::exists(backup(3)));
    EXPECT_FALSE(fs::exists(backup(4)));
    EXPECT_TRUE(fs::exists(backup(5)));
}

TEST_F(KeepBackups, DryRunsAndUnchangedRunsRemoveNothing)
{
    for (int day = 1; day <= 3; ++day) {
        save(day);
        ASSERT_EQ(remove({"--keep-backups", "3"}).status, 0);
    }
    save(4);
    EXPECT_EQ(remove({"--keep-backups", "1", "--dry-run"}).status, 0);
    // Nothing left to change: no update, no pruning.
    ASSERT_EQ(remove({}).status, 0);
    EXPECT_EQ(remove({"--keep-backups", "1"}).status, 0);
    for (int day = 1; day <= 4; ++day)
        EXPECT_TRUE(fs::exists(backup(day))) << day;

    const test::ToolRun zero = remove({"--keep-backups", "0"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_NE(zero.err.find("option '--keep-backups' takes a number from 1 to"), std::string::npos)
        << zero.err;
}

// A batch hands the option to its child runs, one archive each.
TEST_F(KeepBackups, BatchChildRunsPruneTooEachItsOwnArchive)
{
    const std::string other = dir.file("op2.miz");
    for (int day = 1; day <= 3; ++day) {
        save(day);
        test::buildArchive(other, test::missionMembers());
        test::setModified(other, test::localTime(2021, 2, day, 12, 0, 0));
        const int status =
            test::runProgram({test::hostPath(ZRML_CLI_PATH), "remove", "--7z", test::sevenZipProgram(),
                              "--all", "--jobs", "2", "--keep-backups", "2", archive, other});
        ASSERT_EQ(status, 0) << day;
    }
    EXPECT_FALSE(fs::exists(backup(1)));
    EXPECT_TRUE(fs::exists(backup(2)) && fs::exists(backup(3)));
    EXPECT_FALSE(fs::exists(dir.file("op2.20210201_120000")));
    EXPECT_TRUE(fs::exists(dir.file("op2.20210202_120000")) && fs::exists(dir.file("op2.20210203_120000")));
}

// The list's line for the file at path, as the list holds it.
std::string listLine(const std::string& path, const std::string& name)
{
    const auto id = platform::fileIdentity(path).value();
    return std::to_string(id.device) + " " + std::to_string(id.file) + " " + std::to_string(id.size) + " " +
           std::to_string(id.writeTime) + " " + name + "\n";
}

// One archive's backups, made by hand, and the list that keepNewestBackups keeps.
struct Backups {
    test::TempDir dir;
    std::string archive = dir.file("op.miz");
    std::string made(int day)
    {
        const std::string name = dir.file("op.2021010" + std::to_string(day) + "_000000");
        test::writeBytes(name, "backup " + std::to_string(day));
        return name;
    }
    cli::KeptBackups keep(int day) { return cli::keepNewestBackups(archive, made(day), 1); }
    std::string list() const { return cli::backupListPath(archive); }
};

// Someone who may write into the archive's folder (a shared folder with the
// sticky bit, say) can plant a list, or a line in it, naming a file of the
// user's with its identity: only names of a backup's form, from a list of
// the user's own that no one else may write, are ever removed.
TEST(BackupList, RemovesOnlyBackupsNamedInAListOfTheUsersOwn)
{
    const struct {
        const char* what;
        std::string victim; // a file of the user's, named in the list
        std::string tamper; // what is done to the list
        bool used;          // else nothing is removed and a line says why
    } cases[] = {
        {"a name not of a backup's form", "victim.txt", "", true},
        {"a backup's name of another archive", "op2.20200101_000000", "", true},
        {"a variant beyond the names a backup takes", "op.20200101_000000_1000", "", true},
#ifndef _WIN32
        {"a list that others may write", "op.20200101_000000", "chmod 666", false},
        {"a list of another user's", "op.20200101_000000", "chown", false},
        {"a list that is a link to one elsewhere", "op.20200101_000000", "link", false},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
#ifndef _WIN32
        if (c.tamper == "chown" && geteuid() != 0)
            continue; // only root can give a file away
#endif
        Backups b;
        ASSERT_TRUE(b.keep(0).notes.empty());
        const std::string victim = b.dir.file(c.victim);
        test::writeBytes(victim, "the user's own");
        test::writeBytes(b.list(), test::readBytes(b.list()) + listLine(victim, c.victim));
#ifndef _WIN32
        if (c.tamper == "chmod 666") {
            ASSERT_EQ(chmod(b.list().c_str(), 0666), 0);
        } else if (c.tamper == "chown") {
            ASSERT_EQ(chown(b.list().c_str(), 65534, 65534), 0);
        } else if (c.tamper == "link") {
            fs::rename(b.list(), b.dir.file("elsewhere"));
            fs::create_symlink(b.dir.file("elsewhere"), b.list());
        }
#endif
        const std::string listed = test::readBytes(b.list());
        const cli::KeptBackups kept = b.keep(1);
        EXPECT_EQ(test::readBytes(victim), "the user's own");
        if (c.used) {
            EXPECT_EQ(kept.removed, Lines{b.dir.file("op.20210100_000000")});
            EXPECT_EQ(kept.notes, Lines{});
        } else {
            EXPECT_EQ(kept.removed, Lines{});
            EXPECT_TRUE(fs::exists(b.dir.file("op.20210100_000000")));
            ASSERT_EQ(kept.notes.size(), 1u);
            EXPECT_EQ(kept.notes[0].rfind("Backup list not used: '" + b.list() + "': ", 0), 0u)
                << kept.notes[0];
            EXPECT_EQ(test::readBytes(b.list()), listed); // left as it was
        }
    }
}

// The list's new copy is made as the program's other temporary files are:
// under a fresh name, created new. Whatever stands at the name the list once
// used for it (a link to another archive, a FIFO that would block an open
// for ever, a folder) stays as it is, and the list is written all the same.
TEST(BackupList, ItsNewCopyIsNeverWrittenThroughWhatStandsBesideIt)
{
    const std::vector<std::string> planted = {
        "link",
        "folder",
#ifndef _WIN32
        "fifo",
#endif
    };
    for (const std::string& what : planted) {
        SCOPED_TRACE(what);
        Backups b;
        ASSERT_TRUE(b.keep(0).notes.empty());
        const std::string other = b.dir.file("other.miz");
        test::writeBytes(other, "another mission");
        const std::string at = b.list() + ".new";
        std::error_code ec;
        if (what == "link") {
            fs::create_symlink(other, at, ec);
            if (ec)
                continue; // no right to make links (Windows without developer mode)
        } else if (what == "folder") {
            fs::create_directory(at);
#ifndef _WIN32
        } else {
            ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
#endif
        }
        const cli::KeptBackups kept = b.keep(1);
        EXPECT_EQ(kept.notes, Lines{});
        EXPECT_EQ(kept.removed, Lines{b.dir.file("op.20210100_000000")});
        EXPECT_EQ(test::readBytes(other), "another mission");
        EXPECT_NE(test::readBytes(b.list()).find(" op.20210101_000000\n"), std::string::npos);
        EXPECT_TRUE(fs::exists(fs::symlink_status(at)));
        // Nothing else is left beside the list.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(b.dir.path()))
            names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"op.20210101_000000", "other.miz", ".op.miz.zrml-backups",
                                                ".op.miz.zrml-backups.new"}));
    }
}

TEST(BackupList, AHandEditedLineNamingAnotherFolderIsNotFollowed)
{
    test::TempDir dir;
    fs::create_directory(dir.file("sub"));
    const std::string archive = dir.file("sub/op.miz");
    test::writeBytes(archive, "archive");
    test::writeBytes(dir.file("elsewhere"), "a file outside");
    const auto id = platform::fileIdentity(dir.file("elsewhere")).value();
    const std::string line = std::to_string(id.device) + " " + std::to_string(id.file) + " " +
                             std::to_string(id.size) + " " + std::to_string(id.writeTime) + " ";
    test::writeBytes(cli::backupListPath(archive), "# list\n" + line + ".." + test::kSep + "elsewhere\n");
    for (int i = 0; i < 3; ++i) {
        test::writeBytes(dir.file("sub/op.2021010" + std::to_string(i) + "_000000"), std::to_string(i));
        cli::keepNewestBackups(archive, dir.file("sub/op.2021010" + std::to_string(i) + "_000000"), 1);
    }
    EXPECT_EQ(test::readBytes(dir.file("elsewhere")), "a file outside");
    EXPECT_TRUE(fs::exists(dir.file("sub/op.20210102_000000")));
    EXPECT_FALSE(fs::exists(dir.file("sub/op.20210101_000000")));
}

} // namespace
} // namespace zrml
