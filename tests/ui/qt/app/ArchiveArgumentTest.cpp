// The desktop program's one argument: an archive taken in after start-up as a
// drop of that one file, and a usage error for anything else.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "tests/ui/qt/app/ShellTestSupport.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::test {
namespace {

namespace fs = std::filesystem;
// Makes one shell word of any text by putting it in single quotes. A quote inside closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\\''s'. Empty text becomes
// '', which the shell still passes on as an argument; the case of an empty file name relies on
// that.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST(ArchiveArgument, TheProgramRefusesBadArgumentsWithStatus2BeforeAnyWindow)
{
    TempDir tmp;
    // As a desktop session has it; Qt warns on standard error without one.
    fs::create_directory(tmp.file("run"));
    // The runtime folder must belong to its owner alone, or Qt warns on standard error, where
    // exactly one line is expected.
    fs::permissions(tmp.file("run"), fs::perms::owner_all);
    // The three refused forms are an unknown option, more than one file and an empty name.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--no-such-option"}, {"a.miz", "b.miz"}, {""}}) {
        // Settings of a program that never got to its windows would be written
        // beside it or in the configuration folder: both are pointed here.
        std::string command = "cd " + quoted(tmp.str()) + " && HOME=" + quoted(tmp.str()) +
                              " XDG_CONFIG_HOME=" + quoted(tmp.file("config")) +
                              " XDG_RUNTIME_DIR=" + quoted(tmp.file("run")) + " QT_QPA_PLATFORM=offscreen " +
                              quoted(ZRML_PROGRAM);
        for (const std::string& a : args)
            command += " " + quoted(a);
        // The names are relative, so the cd at the front puts both files into the temporary
        // folder.
        command += " >out 2>err";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code; WEXITSTATUS has a meaning only
        // after a normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 2) << command;
        EXPECT_EQ(readBytes(tmp.file("out")), "");
        const std::string err = readBytes(tmp.file("err"));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(err.rfind("zorvelt-rml: ", 0), 0u) << err;
        // The first line break has to be the last character. An empty text would give npos on both
        // sides, so it is the prefix check above that demands some output.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_NE(err.find("usage: zorvelt-rml [FILE.miz]"), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(tmp.file("config")));
}

// Without any display: the arguments are checked, and --help and --version
// answered, before Qt would abort for want of one.
TEST(ArchiveArgument, ArgumentsAreCheckedBeforeTheDisplayIsOpened)
{
    TempDir tmp;
    const struct {
        // These go to the shell unquoted and are split into words there. In the second case Qt's
        // own option and its value are not counted as files, hence \"got 2\" and not 4.
        std::string args;
        int status;
        std::string out; // the start of standard output
        std::string err; // the start of standard error
    } cases[] = {
        {"--bogus", 2, "", "zorvelt-rml: unknown option '--bogus' (usage: zorvelt-rml [FILE.miz])\n"},
        {"-platform xcb a.miz b.miz", 2, "", "zorvelt-rml: one file at most, got 2"},
        {"--help", 0, "Usage: zorvelt-rml [FILE.miz]\n", ""},
        {"--version", 0, std::string("zorvelt-rml ") + ZRML_PROJECT_VERSION + "\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Taking the variables out of the environment leaves Qt no display to connect to, even
        // when the tests themselves run on one.
        const std::string command = "cd " + quoted(tmp.str()) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u " +
                                    "QT_QPA_PLATFORM HOME=" + quoted(tmp.str()) +
                                    " XDG_CONFIG_HOME=" + quoted(tmp.file("config")) + " " +
                                    quoted(ZRML_PROGRAM) + " " + c.args + " >out 2>err";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << readBytes(tmp.file("err"));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << readBytes(tmp.file("err"));
        const std::string out = readBytes(tmp.file("out")), err = readBytes(tmp.file("err"));
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        // An empty expected prefix matches any output, so this second check makes sure that a
        // stream expected to be silent really is.
        EXPECT_EQ(c.out.empty(), out.empty()) << out;
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
        EXPECT_EQ(c.err.empty(), err.empty()) << err;
    }
    EXPECT_FALSE(fs::exists(tmp.file("config")));
}

// Runs whole archives through the started program, which takes a real 7-Zip; without one the tests
// are skipped, not failed.
class ArchiveArgumentRun : public testing::Test {
protected:
    void SetUp() override
    {
        if (sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
        fs::create_directories(folder);
        // Written before a test starts the program, so that the start-up search can find 7-Zip.
        shell.writeRegistry();
    }

    // Lets the event loop run until the run (if any) has ended.
    void settle(ui::TfrmMainRML& w)
    {
        // Work queued for the event loop gets its turn inside these waits. A run still active
        // afterwards is reported, since the checks that follow would read a half-finished state.
        for (int i = 0; i < 3; ++i)
            QTest::qWait(10);
        EXPECT_FALSE(w.state().runActive);
    }

    ShellFixture shell;
    // Initialised from shell, so it has to stay declared after it.
    std::string folder = shell.tmp.file("missions");
};

TEST_F(ArchiveArgumentRun, AnArchiveRunsOnceTheWindowIsUpAsItsDropWould)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();
    const std::string miz = buildArchive(folder + "/Argued.MIZ");
    // Start-up has already logged lines, so later checks compare with this copy and not with an
    // empty log.
    const std::vector<std::string> startLog = logLines(w);

    // The run opens the selection dialog and waits in it, so the answer is set up before the
    // archive is handed over.
    const auto shown = answerDialogWith(*p.reqMods(), [&] {
        QTest::mouseClick(p.reqMods()->btnSelectAll, Qt::LeftButton);
        QTest::mouseClick(p.reqMods()->btnRemoveSelected, Qt::LeftButton);
    });
    ui::takeInArchiveWhenRunning(w, miz);
    EXPECT_EQ(logLines(w), startLog) << "nothing happens before the event loop gets to it";
    settle(w);

    EXPECT_TRUE(*shown);
    EXPECT_EQ(w.state().mizPath, miz);
    EXPECT_EQ(w.state().FLastPath, folder + "/");
    const std::vector<std::string> log = logLines(w);
    // The size is unsigned: with fewer than three lines, size() - 3 would wrap around to a huge
    // index.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "Updated .miz file with modified 'mission' :)");
    EXPECT_EQ(w.statusText(), "Processing 'Argued.MIZ' ... done");
    const auto mission = extractMember(miz, "mission");
    ASSERT_TRUE(mission);
    // Two dashes start a Lua comment, so a removed mod's line stays in the mission but no longer
    // counts. Select All ticked both mods, and both must be commented out.
    EXPECT_NE(mission->find("        --A-4E-C\"] = \"A-4E-C\",\r\n"), std::string::npos);
    EXPECT_NE(mission->find("        --Bronco-OV-10A\"] = \"Bronco-OV-10A\",\r\n"), std::string::npos);
}

TEST_F(ArchiveArgumentRun, AnotherFileOnlyBecomesTheCurrentFile)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();
    const std::string notes = folder + "/notes.txt";
    writeBytes(notes, "not a mission");
    const std::vector<std::string> startLog = logLines(w);
    // A marker text: a run would put its own status line in its place.
    w.presenter().setStatusText("before");

    // No answer to a dialog is prepared, because a file that is no .miz must not start a run. Only
    // the path and its folder are taken over.
    ui::takeInArchiveWhenRunning(w, notes);
    settle(w);

    EXPECT_EQ(w.state().mizPath, notes);
    EXPECT_EQ(w.state().FLastPath, folder + "/");
    EXPECT_EQ(logLines(w), startLog);
    EXPECT_EQ(w.statusText(), "before");
}

} // namespace
} // namespace zrml::test
