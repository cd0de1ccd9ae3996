/*
 * Checks two separate platform helpers: reading a core limit from a cgroup quota line, and giving
 * a file a second name as a backup.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/CoreCount.h"
#include "platform/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace zrml::platform {
namespace {

TEST(CoreCount, ReadsTheCgroupQuotaRoundedUp)
{
    // Each line holds a quota and a period, and a part of a core counts as a whole one: 150000 /
    // 100000 is 1.5 and gives 2. "max", a negative quota or a missing period gives no limit.
    const struct {
        const char* line;
        std::optional<unsigned> cores;
    } cases[] = {
        {"max 100000", std::nullopt}, {"200000 100000\n", 2u},      {"150000 100000", 2u},
        {"50000 100000", 1u},         {"", std::nullopt},           {"100000", std::nullopt},
        {"-1 100000", std::nullopt},  {"abc 100000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coresOfCpuMax(c.line), c.cores) << "'" << c.line << "'";
    EXPECT_EQ(coresOfQuota(-1, 100000), std::nullopt);
    EXPECT_EQ(coresOfQuota(300000, 100000), 3u);
    EXPECT_GE(usableCores(), 1u);
}

TEST(LinkFileNew, GivesTheFileASecondNameAndNeverOverwrites)
{
    const test::TempDir dir;
    const std::string archive = dir.file("a.miz"), backup = dir.file("a.20260101_000000.miz");
    test::writeBytes(archive, "original");
    ASSERT_TRUE(linkFileNew(archive, backup));
    EXPECT_EQ(test::readBytes(backup), "original");
    // Renaming a new file over the archive leaves the backup as it was.
    const std::string updated = dir.file("new.miz");
    test::writeBytes(updated, "updated");
    // The rename points the archive's name at another file; the old content stays reachable
    // through the backup's name.
    moveFileOver(updated, archive);
    EXPECT_EQ(test::readBytes(archive), "updated");
    EXPECT_EQ(test::readBytes(backup), "original");
    // An existing target is an error, and the check below confirms that its content survives.
    EXPECT_THROW(linkFileNew(archive, backup), FileError);
    EXPECT_EQ(test::readBytes(backup), "original");
    EXPECT_THROW(linkFileNew(dir.file("missing"), dir.file("other")), FileError);
}

} // namespace
} // namespace zrml::platform
