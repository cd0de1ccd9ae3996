/*
 * Gives the tests scratch folders, child processes, ZIP archives and a recording host.
 * buildArchive writes members into a TempDir and has makeZip pack them with the program
 * sevenZipProgram finds; extractMember goes the other way. These and loadInLua start their tools
 * through runProgram, which waits for the child to end, so the files it wrote can be read straight
 * afterwards. When 7-Zip is absent, makeZip throws while extractMember gives an empty optional.
 */
#include "tests/support/TestSupport.h"

#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zrml::test {

TempDir::TempDir()
{
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = fs::temp_directory_path() / ("zrml-test-" + std::to_string(rd()));
        std::error_code ec;
        // create_directory gives false without an error when the folder already exists, so a name
        // in use leads to another draw and two objects never share a folder.
        if (fs::create_directory(candidate, ec)) {
            // Resolves symbolic links in the temporary path, so that path_ matches the current
            // directory a process in it reports.
            path_ = fs::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests make files read-only; give write rights back before removing.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Setting permissions follows a symbolic link, so without this test the change would reach
        // the link's target, perhaps outside this folder.
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    // The walk yields only what lies below path_, and on POSIX removing an entry needs write
    // permission on the folder that holds it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string readBytes(const fs::path& file)
{
    // Binary mode keeps line ends as they are on Windows, where text mode would turn CR LF into
    // LF.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream ss;
    // For an empty file this sets failbit on ss, but str() still gives the empty string.
    ss << in.rdbuf();
    return ss.str();
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::optional<fs::path> fixturesDir()
{
    fs::path dir;
    // A non-empty ZRML_FIXTURES wins even when it names no folder: the result is then empty, with
    // no second try below the source tree. Otherwise a ZRML_SOURCE_DIR of /w/app gives
    // /w/shared/fixtures/missions.
    if (const char* named = std::getenv("ZRML_FIXTURES"); named && *named)
        dir = hostPath(named);
    else if (const char* source = std::getenv("ZRML_SOURCE_DIR"); source && *source)
        dir = (fs::path(source) / ".." / "shared" / "fixtures" / "missions").lexically_normal();
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec))
        return std::nullopt;
    return dir;
}

std::vector<fs::path> fixtureArchives()
{
    std::vector<fs::path> out;
    if (auto dir = fixturesDir()) {
        for (const auto& e : fs::directory_iterator(*dir))
            if (e.path().extension() == ".miz")
                out.push_back(e.path());
    }
    // directory_iterator gives entries in no set order; sorting makes runs repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string hostPath(const std::string& buildPath)
{
#ifdef _WIN32
    // "/b/tool.exe" becomes "Z:\b\tool.exe"; a path that does not start with "/" is returned
    // unchanged.
    if (buildPath.starts_with("/"))
        return (fs::path("Z:" + buildPath).make_preferred()).string();
#endif
    return buildPath;
}

std::string sevenZipProgram()
{
#ifdef _WIN32
    // The Windows 7-Zip that the test command unpacked into the build folder.
    const char* program = std::getenv("ZRML_7ZIP");
    std::error_code ec;
    return program && fs::is_regular_file(program, ec) ? std::string(program) : std::string();
#else
    // Full paths are needed because runProgram uses execv, which does not search PATH.
    for (const char* p : {"/usr/bin/7zz", "/usr/local/bin/7zz"})
        if (access(p, X_OK) == 0)
            return p;
    return {};
#endif
}

#ifdef _WIN32
std::string commandLineOf(const std::vector<std::string>& argv)
{
    std::string line;
    for (const auto& a : argv)
        line += (line.empty() ? "\"" : " \"") + a + "\"";
    return line;
}

int runProgram(const std::vector<std::string>& argv, const std::string& cwd)
{
    std::string line = commandLineOf(argv);
    // The child can use the null device only if the handle is inheritable and CreateProcessA is
    // also told to inherit handles, so both TRUE values belong together.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    // (Under Wine a start now and then fails for no reason of its own.)
    BOOL started = FALSE;
    for (int attempt = 0; !started && attempt < 3; ++attempt) {
        started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                 cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
        if (!started)
            Sleep(50);
    }
    // The child holds its own inherited copy, so this one can go whether or not the start
    // succeeded.
    CloseHandle(nul);
    if (!started)
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const bool exited = GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return exited ? int(code) : -1;
}
#else
int runProgram(const std::vector<std::string>& argv, const std::string& cwd)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    // The child is a copy of the test program, so each path through this block must end in execv
    // or _exit; returning would run the remaining tests a second time. A folder or program that
    // cannot be used therefore shows up as exit code 127, not -1.
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(127);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer. argv must hold at least the
        // program, or args[0] would be null too.
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // A child ended by a signal has no exit code and also gives -1.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
#endif

std::optional<LuaMission> loadInLua(const std::string& missionFile)
{
#ifdef _WIN32
    (void)missionFile;
    return std::nullopt;
#else
    const std::string lua = "/usr/bin/lua5.1";
    if (access(lua.c_str(), X_OK) != 0)
        return std::nullopt;
    // Run in a table of its own, as the game does, and the keys written out.
    TempDir dir;
    // The script takes the mission file and the output file as arguments. A syntax error trips the
    // assert and a run-time error leaves chunk(), so either ends Lua with a non-zero code. The
    // chunk's globals land in the empty table env, where it finds no library functions. Keys are
    // sorted as text, so 10 comes before 2.
    writeBytes(dir.file("keys.lua"), "local chunk = assert(loadfile(arg[1]))\n"
                                     "local env = {}\n"
                                     "setfenv(chunk, env)\n"
                                     "chunk()\n"
                                     "local list = env.mission and env.mission.requiredModules or {}\n"
                                     "local keys = {}\n"
                                     "for k in pairs(list) do keys[#keys + 1] = tostring(k) end\n"
                                     "table.sort(keys)\n"
                                     "local out = assert(io.open(arg[2], 'wb'))\n"
                                     "for _, k in ipairs(keys) do out:write(k, '\\n') end\n"
                                     "out:close()\n");
    LuaMission result;
    result.loads = runProgram({lua, dir.file("keys.lua"), missionFile, dir.file("keys")}) == 0;
    // The keys file is complete only after the script ran to its end; reading it after a failure
    // could throw.
    if (result.loads) {
        std::istringstream keys(readBytes(dir.file("keys")));
        for (std::string key; std::getline(keys, key);)
            result.requiredModules.push_back(key);
    }
    return result;
#endif
}

std::string writeStandIn(const TempDir& dir, const std::string& name, const std::string& steps)
{
    const char* program = std::getenv("ZRML_STANDIN");
    if (!program || !*program)
        throw std::runtime_error("ZRML_STANDIN does not name the stand-in 7-Zip");
    const auto path = dir.path() / (name + kExeSuffix);
    fs::copy_file(program, path, fs::copy_options::overwrite_existing);
    writeBytes(path.string() + ".steps", steps + "\n");
    return path.string();
}

void makeZip(const std::string& zipPath, const std::string& sourceDir)
{
    const auto sz = sevenZipProgram();
    if (sz.empty())
        throw std::runtime_error("7zz is not installed");
    // The folder's wildcard, not the folder as 7-Zip's current one: an ended
    // child may hold its current folder a moment longer under Wine, and the
    // caller may remove the folder at once.
    const std::string everything = (toFsPath(sourceDir) / "*").string();
    // The command "a" adds to an archive that already exists, so a second call with the same
    // zipPath keeps members that are not replaced. "--" ends the switches, which lets a path begin
    // with "-". Any non-zero code counts as failure, warnings included.
    if (runProgram({sz, "a", "-tzip", "-r", "--", zipPath, everything}) != 0)
        throw std::runtime_error("7zz could not build " + zipPath);
}

std::time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date; 0
    // would shift summer times by an hour.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void setModified(const std::string& path, std::time_t t)
{
    utimbuf times{t, t}; // (mingw's utime takes no const)
    if (utime(path.c_str(), &times) != 0)
        throw std::runtime_error("cannot set the time of " + path);
}

Members missionMembers(const std::optional<std::string>& mission)
{
    Members members = {{"l10n/DEFAULT/dictionary", "dictionary = {}\n"}};
    if (mission)
        members.push_back({"mission", *mission});
    return members;
}

std::string largeMission(std::size_t bytes)
{
    std::string text =
        "mission = \n{\n    [\"requiredModules\"] = \n    {\n        [\"A-4E-C\"] = \"A-4E-C\",\n"
        "    }, -- end of [\"requiredModules\"]\n";
    // Whole lines are added until the size is reached, so the result overshoots by less than one
    // line plus the closing brace. The x values vary but are the same in each run: unit13 gets
    // 102947 % 100003 = 2944.
    for (std::uint64_t i = 0; text.size() < bytes; ++i)
        text +=
            "    [\"unit" + std::to_string(i) + "\"] = { x = " + std::to_string(i * 7919 % 100003) + " },\n";
    return text + "}\n";
}

std::string buildArchive(const std::string& path, const Members& members)
{
    TempDir src;
    for (const auto& [member, bytes] : members) {
        fs::create_directories((src.path() / member).parent_path());
        writeBytes(src.path() / member, bytes);
    }
    // A bare file name has an empty parent, and there is no folder to make.
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent);
    makeZip(path, src.str());
    return path;
}

std::optional<std::string> extractMember(const std::string& zipPath, const std::string& member)
{
    TempDir out;
    const auto sz = sevenZipProgram();
    if (sz.empty())
        return std::nullopt;
    // The command "e" drops folders, so l10n/DEFAULT/dictionary lands as "dictionary" directly in
    // out. The exit code is not looked at: whether the file exists decides the result.
    runProgram({sz, "e", "-y", "-o" + out.str(), "--", zipPath, member});
    const auto file = out.path() / fs::path(member).filename();
    if (!fs::exists(file))
        return std::nullopt;
    return readBytes(file);
}

void RecordingHost::setControlEnabled(RunControl control, bool on)
{
    static const char* names[] = {"Exit", "Open", "Clear", "Save"};
    // The control's numeric value indexes both arrays, so RunControl must keep to 0 to 3 in the
    // order of names.
    enabled[int(control)] = on;
    controlEvents.push_back(std::string(names[int(control)]) + (on ? ":on" : ":off"));
}

int RecordingHost::checkAll(RecordingHost& h)
{
    // Ticks the items the engine has added through addModItem by the time the dialog is shown; an
    // empty list still answers mrOk.
    for (std::size_t i = 0; i < h.modChecks.size(); ++i)
        h.modChecks[i] = true;
    return mrOk;
}

void expectStepCause(const std::string& line, const std::string& posixMessage, const std::string& doing,
                     const std::string& path)
{
    const std::string tail = " while " + doing + ": '" + path + "'";
#ifdef _WIN32
    (void)posixMessage;
    // The prefix " - ? " is 5 characters long, so the size test demands at least one character of
    // system message between prefix and tail.
    EXPECT_TRUE(line.starts_with(" - ? ") && line.ends_with(tail) && line.size() > 5 + tail.size()) << line;
#else
    EXPECT_EQ(line, " - ? " + posixMessage + tail);
#endif
}

} // namespace zrml::test
