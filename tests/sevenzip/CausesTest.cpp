#include <gtest/gtest.h>

#include "sevenzip/Causes.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

// What 7-Zip writes on standard error, as the real one does, and the one
// line of it that a cause line shows.
TEST(SevenZipReason, TakesTheFirstLineThatIsNoHeading)
{
    const struct {
        const char* what;
        std::string text;
        std::string reason;
    } cases[] = {
        {"no archive at all", "ERROR: junk.miz\nCannot open the file as archive\n",
         "Cannot open the file as archive"},
        {"truncated", "\nERRORS:\nUnexpected end of archive\n\n", "Unexpected end of archive"},
        {"a member's error", "ERROR: CRC Failed : mission\n", "CRC Failed : mission"},
        {"Windows line ends", "ERROR: junk.miz\r\nCannot open the file as archive\r\n",
         "Cannot open the file as archive"},
        {"the archive's name alone after ERROR", "ERROR: junk.miz\n", ""},
        {"nothing", "", ""},
        {"headings only", "ERRORS:\n\nWARNINGS:\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sevenZipReason(c.text, "junk.miz"), c.reason);
    }
}

TEST(NotStartedCause, NamesWhatIsMissing)
{
    test::TempDir dir;
    RunState state;
    EXPECT_EQ(notStartedCause(state), "no 7-Zip program is named");
    // The start-up's search said why: a run begun with the program's file
    // argument, whose Clear removed the start-up's lines, says it again.
    state.sevenZipSearchCause = "install the 7zip package";
    EXPECT_EQ(notStartedCause(state), "no 7-Zip at start-up: install the 7zip package");

    state.sevenZipExe = "\"" + dir.file("gone/7z.exe") + "\"";
    state.sevenZipPath = dir.file("gone/7z.exe");
    EXPECT_EQ(notStartedCause(state), missingProgramCause(dir.file("gone/7z.exe")));

    // There, but no program.
    test::writeBytes(dir.file("7z.exe"), "not a program");
    state.sevenZipExe = "\"" + dir.file("7z.exe") + "\"";
    state.sevenZipPath = dir.file("7z.exe");
    EXPECT_EQ(notStartedCause(state),
              "'" + dir.file("7z.exe") + "' could not be started: not a program, or not allowed to run");
}

} // namespace
} // namespace zrml
