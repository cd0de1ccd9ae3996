// The desktop program's one argument: an archive taken in after start-up as a
// drop of that one file, and a usage error for anything else.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "desktop/Arguments.h"
#include "tests/ui/qt/app/ShellTestSupport.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::test {
namespace {

namespace fs = std::filesystem;
using desktop::parseProgramArguments;

TEST(ArchiveArgument, NoneOrOneFileIsTakenAnythingElseIsAOneLineUsageError)
{
    const fs::path cwd = fs::current_path();
    struct Good {
        std::vector<std::string> args;
        std::string archive;
    };
    for (const Good& c : std::vector<Good>{
             {{}, ""},
             {{"--"}, ""},
             {{"/m/a.miz"}, "/m/a.miz"},
             {{"a.MIZ"}, (cwd / "a.MIZ").string()},
             {{"notes.txt"}, (cwd / "notes.txt").string()},
             {{"--", "-odd.miz"}, (cwd / "-odd.miz").string()},
         }) {
        const auto got = parseProgramArguments(c.args);
        EXPECT_EQ(got.error, "") << testing::PrintToString(c.args);
        EXPECT_EQ(got.archive, c.archive) << testing::PrintToString(c.args);
    }

    struct Bad {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string usage = " (usage: zorvelt-rml [FILE.miz])";
    for (const Bad& c : std::vector<Bad>{
             {{"-x"}, "zorvelt-rml: unknown option '-x'" + usage},
             {{"--helpme"}, "zorvelt-rml: unknown option '--helpme'" + usage},
             {{"a.miz", "--help"}, "zorvelt-rml: one file at most, got 2" + usage},
             {{"-odd.miz"}, "zorvelt-rml: unknown option '-odd.miz'" + usage},
             {{"a.miz", "b.miz"}, "zorvelt-rml: one file at most, got 2" + usage},
             {{"--", "a.miz", "b.miz"}, "zorvelt-rml: one file at most, got 2" + usage},
             {{""}, "zorvelt-rml: empty file name" + usage},
             {{"-"}, "zorvelt-rml: standard input cannot be a mission file" + usage},
         }) {
        const auto got = parseProgramArguments(c.args);
        EXPECT_EQ(got.error, c.error) << testing::PrintToString(c.args);
        EXPECT_EQ(got.archive, "");
    }
}

TEST(ArchiveArgument, HelpAndVersionAreAnsweredAndTheToolkitsOptionsLeftToIt)
{
    EXPECT_EQ(parseProgramArguments({"--help"}).answer, desktop::programHelp());
    EXPECT_EQ(parseProgramArguments({"-h"}).answer, desktop::programHelp());
    EXPECT_EQ(desktop::programHelp().rfind("Usage: zorvelt-rml [FILE.miz]\n", 0), 0u);
    EXPECT_EQ(parseProgramArguments({"--version"}, [] { return std::string("1.2.3.4"); }).answer,
              "zorvelt-rml 1.2.3.4\n");
    // After "--" it is a file's name.
    EXPECT_EQ(parseProgramArguments({"--", "--help"}).answer, "");

    const struct {
        std::vector<std::string> args;
        std::vector<std::string> left;
    } cases[] = {
        {{"-platform", "offscreen", "a.miz"}, {"a.miz"}},
        {{"--platform=offscreen", "-style", "Fusion", "-reverse", "a.miz"}, {"a.miz"}},
        {{"-stylesheet=x.qss", "--widgetcount", "--bogus"}, {"--bogus"}},
        {{"-display", ":1", "-geometry", "10x10", "a.miz", "b.miz"}, {"a.miz", "b.miz"}},
        // Nothing after "--" is an option, Qt's or ours.
        {{"--", "-platform", "x"}, {"--", "-platform", "x"}},
        {{"-reverse=1"}, {"-reverse=1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop::withoutToolkitOptions(c.args), c.left) << testing::PrintToString(c.args);
}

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
    fs::permissions(tmp.file("run"), fs::perms::owner_all);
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
        command += " >out 2>err";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 2) << command;
        EXPECT_EQ(readBytes(tmp.file("out")), "");
        const std::string err = readBytes(tmp.file("err"));
        EXPECT_EQ(err.rfind("zorvelt-rml: ", 0), 0u) << err;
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
        const std::string command = "cd " + quoted(tmp.str()) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u " +
                                    "QT_QPA_PLATFORM HOME=" + quoted(tmp.str()) +
                                    " XDG_CONFIG_HOME=" + quoted(tmp.file("config")) + " " +
                                    quoted(ZRML_PROGRAM) + " " + c.args + " >out 2>err";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << readBytes(tmp.file("err"));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << readBytes(tmp.file("err"));
        const std::string out = readBytes(tmp.file("out")), err = readBytes(tmp.file("err"));
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        EXPECT_EQ(c.out.empty(), out.empty()) << out;
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
        EXPECT_EQ(c.err.empty(), err.empty()) << err;
    }
    EXPECT_FALSE(fs::exists(tmp.file("config")));
}

class ArchiveArgumentRun : public testing::Test {
protected:
    void SetUp() override
    {
        if (sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
        fs::create_directories(folder);
        shell.writeRegistry();
    }

    // Lets the event loop run until the run (if any) has ended.
    void settle(ui::TfrmMainRML& w)
    {
        for (int i = 0; i < 3; ++i)
            QTest::qWait(10);
        EXPECT_FALSE(w.state().runActive);
    }

    ShellFixture shell;
    std::string folder = shell.tmp.file("missions");
};

TEST_F(ArchiveArgumentRun, AnArchiveRunsOnceTheWindowIsUpAsItsDropWould)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();
    const std::string miz = buildArchive(folder + "/Argued.MIZ");
    const std::vector<std::string> startLog = logLines(w);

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
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "Updated .miz file with modified 'mission' :)");
    EXPECT_EQ(w.statusText(), "Processing 'Argued.MIZ' ... done");
    const auto mission = extractMember(miz, "mission");
    ASSERT_TRUE(mission);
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
    w.presenter().setStatusText("before");

    ui::takeInArchiveWhenRunning(w, notes);
    settle(w);

    EXPECT_EQ(w.state().mizPath, notes);
    EXPECT_EQ(w.state().FLastPath, folder + "/");
    EXPECT_EQ(logLines(w), startLog);
    EXPECT_EQ(w.statusText(), "before");
}

} // namespace
} // namespace zrml::test
