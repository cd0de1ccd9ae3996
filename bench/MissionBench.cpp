// Times a whole scan-and-neutralise pass over a large generated mission text
// next to a plain copy of the same file, each in a child process of its own so
// that its peak memory can be read from the kernel.
//
//   zrml_bench_mission [megabytes=100] [rounds=3] [folder=system temp]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "mission/CheckMods.h"

namespace fs = std::filesystem;

namespace {

// Answers the dialog by checking every entry; records nothing.
class BenchHost : public zrml::RunHost {
public:
    void addLogLine(const std::string&) override { ++lines; }
    void clearLog() override {}
    int logLineCount() const override { return lines; }
    std::string statusText() const override { return {}; }
    void setStatusText(const std::string&) override {}
    // Starting again from zero on a clear leaves the count of the latest listing alone, which
    // engineRun prints as its second number.
    void clearModItems() override { items = 0; }
    void addModItem(const std::string&) override { ++items; }
    int modItemCount() const override { return items; }
    bool modItemChecked(int) const override { return true; }
    int showModDialog() override { return zrml::mrOk; }
    void showMessage(const std::string&) override {}
    void showErrorBox(const std::string&) override {}
    std::string exeFileName() const override { return {}; }
    std::string versionText() const override { return {}; }
    std::string userAtComputer() const override { return {}; }
    int lines = 0;
    int items = 0;
};

// A mission-like text in the editor's layout (LF, 4-space steps) with the RML
// at its end, streamed to disk so the parent stays small.
std::uintmax_t generate(const fs::path& file, std::uintmax_t bytes, int entries, std::uintmax_t& lines)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "mission = \n{\n    [\"groundControl\"] = \n    {\n";
    const auto unitText = [](int unit) {
        return "        [" + std::to_string(unit) + "] = \n        {\n" +
               "            [\"type\"] = \"Ural-375\",\n" +
               "            [\"unitId\"] = " + std::to_string(1000 + unit) + ",\n" +
               "            [\"x\"] = -281713.14285714,\n" + "            [\"y\"] = 647369.71428571,\n" +
               "            [\"name\"] = \"Ground-" + std::to_string(unit) + "\",\n" +
               "            [\"heading\"] = 0,\n" + "        }, -- end of [" + std::to_string(unit) + "]\n";
    };
    // Whole blocks of 64 KiB while they fit, then single units: a small text
    // gets its size too (a 1 MiB block once left the 1 MB case empty).
    std::string block;
    // The units in this block are numbered once and the block is written again as it stands, so
    // unit numbers repeat through a large text. The loop stops at the first size of 65536 bytes or
    // more, so the block overshoots by less than one unit.
    int unit = 0;
    while (block.size() < (1u << 16))
        block += unitText(unit++);
    const auto blockLines = std::uintmax_t(std::count(block.begin(), block.end(), '\n'));
    std::uintmax_t written = 0;
    // The fixed lines: four in the opening written above, five around the table (three before its
    // entries, two after). With 8 entries the count starts at 17, before any unit is added.
    lines = 4 + 5 + std::uintmax_t(entries);
    // Only unit text counts towards bytes; the opening and the table come on top, so the file can
    // end slightly larger than asked for.
    while (written + block.size() <= bytes) {
        out << block;
        written += block.size();
        lines += blockLines;
    }
    // Numbering goes on from where the block stopped. The loop ends when the next unit would no
    // longer fit, leaving a gap smaller than that unit.
    for (std::string u = unitText(unit); written + u.size() <= bytes; u = unitText(++unit)) {
        out << u;
        written += u.size();
        lines += std::uintmax_t(std::count(u.begin(), u.end(), '\n'));
    }
    out << "    }, -- end of [\"groundControl\"]\n    [\"requiredModules\"] = \n    {\n";
    for (int i = 0; i < entries; ++i)
        out << "        [\"Mod-" << i << "\"] = \"Mod-" << i << "\",\n";
    out << "    }, -- end of [\"requiredModules\"]\n} -- end of mission\n";
    out.close();
    return fs::file_size(file);
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The baseline holds the whole file in one string, so its peak memory grows with the text. A
// failure ends the process with status 1, which measure sees in the parent.
void plainCopy(const fs::path& from, const fs::path& to)
{
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        std::exit(1);
    std::string bytes(fs::file_size(from), '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    (void)std::fclose(in);
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!out)
        std::exit(1);
    const bool written = std::fwrite(bytes.data(), 1, got, out) == got;
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // own result matters too, since buffered bytes may reach the disk only then.
    if (std::fclose(out) != 0 || !written)
        std::exit(1);
}

int engineRun(const fs::path& from, const fs::path& to)
{
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    zrml::RunState state;
    state.missionFile = to.string();
    BenchHost host;
    // Not timed: the file copy above only gives the run its own file to overwrite.
    const auto start = std::chrono::steady_clock::now();
    state.slMission.loadFromFile(state.missionFile);
    const bool changed = zrml::CheckMods(state, host);
    // The line measure parses, such as "0.512345 8": the seconds, then the number of entries
    // listed, or -1 when CheckMods reports no change.
    std::printf("%.6f %d\n", seconds(start), changed ? host.items : -1);
    return 0;
}

struct Sample {
    double seconds = 0;
    long maxRssKb = 0;
};

double mib(long kb)
{
    return static_cast<double>(kb) / 1024.0;
}

// Peak memory (KiB) for each byte of a text of textBytes.
double perByte(long kb, std::uintmax_t textBytes)
{
    // For example, a peak of 153600 KiB over a text of 100000000 bytes gives 153600 * 1024 /
    // 100000000, about 1.57.
    return static_cast<double>(kb) * 1024.0 / static_cast<double>(textBytes);
}

// Runs this program again as a child for one measurement.
Sample measure(const std::string& self, const std::string& mode, const fs::path& from, const fs::path& to)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], 1);
        close(pipeFd[0]);
        // The kernel keeps a process's peak across exec, so the size of the forked parent is a
        // floor under the child's figure; the parent therefore must not hold the text itself.
        execl(self.c_str(), self.c_str(), "--child", mode.c_str(), from.c_str(), to.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit skips the exit handlers and stdio buffers inherited
        // from the parent, and 127 makes the status check below fail.
        _exit(127);
    }
    // While the parent keeps its own write end open, the read loop below would never see the end
    // of the pipe and would hang.
    close(pipeFd[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0)
        text.append(buf, std::size_t(n));
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    // wait4 reaps this one child and returns its usage alone; RUSAGE_CHILDREN would give the
    // largest peak among all children waited for so far.
    wait4(pid, &status, 0, &usage);
    // A child ended by a signal, as after an uncaught exception, fails the first test; one that
    // exited with an error fails the second.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << mode << " child failed\n";
        std::exit(1);
    }
    Sample s;
    // atof stops at the space or line break, so the one-number and two-number outputs are both
    // read here.
    s.seconds = std::atof(text.c_str());
    s.maxRssKb = usage.ru_maxrss;
    // Both -1 and 0 are refused: a run that changed nothing would skip work and make the engine
    // look faster than it is.
    if (mode == "engine" && text.find(' ') != std::string::npos &&
        std::atoi(text.c_str() + text.find(' ')) < 1) {
        std::cerr << "the engine neutralised nothing\n";
        std::exit(1);
    }
    return s;
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values, so four
// rounds yield the third smallest. The list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // A user's call has at most three arguments, so five entries in argv starting with --child can
    // only be measure's own call.
    if (argc == 5 && std::string(argv[1]) == "--child") {
        const std::string mode = argv[2];
        if (mode == "engine")
            return engineRun(argv[3], argv[4]);
        // The "idle" mode matches neither branch and does no work, which leaves the peak of the
        // bare program.
        const auto start = std::chrono::steady_clock::now();
        if (mode == "copy")
            plainCopy(argv[3], argv[4]);
        std::printf("%.6f\n", seconds(start));
        return 0;
    }
    const std::uintmax_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const fs::path folder = fs::path(argc > 3 ? argv[3] : fs::temp_directory_path().string()) /
                            ("zrml-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path source = folder / "mission.src";
    const fs::path target = folder / "mission";
    // Resolved to a real path once, so that exec finds the program however it was started, even
    // through PATH.
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::uintmax_t lines = 0;
    const auto size = generate(source, megabytes * 1000 * 1000, 8, lines);
    std::cout << "mission text: " << size << " bytes, " << lines << " lines, RML at its end\n";

    const Sample idle = measure(self, "idle", source, target);
    std::vector<double> copyTimes, engineTimes;
    long copyRss = 0, engineRss = 0;
    // Copy and engine alternate within each round, so a slow spell of the machine tends to touch
    // both. Times are reduced to a median later, while memory keeps the worst round.
    for (int r = 0; r < rounds; ++r) {
        const Sample c = measure(self, "copy", source, target);
        const Sample e = measure(self, "engine", source, target);
        copyTimes.push_back(c.seconds);
        engineTimes.push_back(e.seconds);
        copyRss = std::max(copyRss, c.maxRssKb);
        engineRss = std::max(engineRss, e.maxRssKb);
    }
    fs::remove_all(folder);

    const double copyT = median(copyTimes), engineT = median(engineTimes);
    const double mb = static_cast<double>(size) / 1e6;
    std::printf("plain copy (read + write):          %8.3f s   peak %7.1f MiB\n", copyT, mib(copyRss));
    std::printf("load + scan + neutralise-all + save: %8.3f s   peak %7.1f MiB\n", engineT, mib(engineRss));
    std::printf("empty child process:                             peak %7.1f MiB\n", mib(idle.maxRssKb));
    std::printf("time ratio engine / copy: %.2f (goal <= 3)\n", engineT / copyT);
    // The empty child's own pages (the program and its libraries) are not the text's.
    std::printf("peak memory / text size:  %.2f (goal < 1.5), %.2f beyond the empty child's\n",
                perByte(engineRss, size), perByte(engineRss - idle.maxRssKb, size));
    std::printf("medians of %d rounds, %.1f MB text\n", rounds, mb);
    return 0;
}
