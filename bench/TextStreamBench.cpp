// Times the streamed text's two passes over one text, fed in the inflate's
// block size: the scan (WindowedLoad with the required-modules window; past
// the table it only counts lines) and the rewrite of the unchanged text to
// CR LF breaks (LineRewriter, as the speculative deflate runs it), next to a
// plain copy of each block. Prints the median of each in ms per 100 MB of text.
//
//   zrml_bench_textstream [FILE] [rounds=7]
//
// Without a file (or with "-") the text is 100 MB of 30-byte lines ending in LF.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/TextStream.h"

namespace {

constexpr std::size_t kBlock = std::size_t(256) << 10;

std::string shortLines()
{
    std::string text =
        "mission = \n{\n    [\"requiredModules\"] = \n    {\n    }, -- end of [\"requiredModules\"]\n";
    const std::string line = "            [\"x\"] = 12.5,    \n"; // 30 bytes
    while (text.size() < 100'000'000)
        text += line;
    return text;
}

using Clock = std::chrono::steady_clock;

// The median over the rounds of the time spent in feed(block), each block
// first copied to a buffer of its own as the inflate hands it over (in the
// cache), that copy not timed; start() and end() run before and after.
template <typename Start, typename Feed, typename End>
double medianMs(std::string_view text, int rounds, Start&& start, Feed&& feed, End&& end)
{
    std::vector<double> ms;
    std::string block(kBlock, '\0');
    for (int r = 0; r < rounds; ++r) {
        start();
        Clock::duration spent{};
        for (std::size_t at = 0; at < text.size(); at += kBlock) {
            const std::string_view from = text.substr(at, kBlock);
            std::memcpy(block.data(), from.data(), from.size());
            const auto t0 = Clock::now();
            feed(std::string_view(block.data(), from.size()));
            spent += Clock::now() - t0;
        }
        const auto t0 = Clock::now();
        end();
        spent += Clock::now() - t0;
        ms.push_back(std::chrono::duration<double, std::milli>(spent).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::string text;
    if (argc > 1 && std::string_view(argv[1]) != "-") {
        std::ifstream file(argv[1], std::ios::binary | std::ios::ate);
        text.resize(file ? std::size_t(file.tellg()) : 0);
        file.seekg(0);
        if (!file || !file.read(text.data(), std::streamsize(text.size()))) {
            std::cerr << "cannot read " << argv[1] << "\n";
            return 1;
        }
    } else {
        text = shortLines();
    }
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 7;
    const std::string_view all(text);

    // The floor: the block copied once more, as a pass that only moved it would.
    std::string copy(kBlock, '\0');
    const double floor = medianMs(
        all, rounds, [] {}, [&](std::string_view b) { std::memcpy(copy.data(), b.data(), b.size()); }, [] {});

    std::size_t lines = 0;
    std::optional<zrml::WindowedLoad> load;
    const double scan = medianMs(
        all, rounds,
        [&] {
            load.emplace(zrml::LineWindow{"[\"requiredModules\"] =", "end of [\"requiredModules\"]"});
        },
        [&](std::string_view b) { load->write(b); }, [&] { lines = load->finish().count(); });

    std::uint64_t written = 0;
    const zrml::MissionText none;
    std::optional<zrml::LineRewriter> rewriter;
    const double rewrite = medianMs(
        all, rounds,
        [&] {
            written = 0;
            rewriter.emplace(none, [&](std::string_view piece) { written += piece.size(); });
            rewriter->watchLine(5);
        },
        [&](std::string_view b) {
            rewriter->write(b);
            rewriter->flush();
        },
        [&] { rewriter->finish(); });

    const double per100 = 1e8 / double(std::max<std::size_t>(text.size(), 1));
    std::printf("%zu bytes, %zu lines (%.1f bytes a line)\n", text.size(), lines,
                double(text.size()) / double(std::max<std::size_t>(lines, 1)));
    std::printf("copy    %8.1f ms per 100 MB\n", floor * per100);
    std::printf("scan    %8.1f ms per 100 MB\n", scan * per100);
    std::printf("rewrite %8.1f ms per 100 MB (%llu bytes out)\n", rewrite * per100,
                static_cast<unsigned long long>(written));
    return 0;
}
