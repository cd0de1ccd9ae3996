// Times the streamed text's two passes over one text, fed in the inflate's
// block size: the scan (WindowedLoad with the required-modules window; past
// the table it only counts lines) and the rewrite of the unchanged text to
// CR LF breaks (LineRewriter, as the speculative deflate runs it). Prints the
// median of each in ms per 100 MB of text.
//
//   zrml_bench_textstream [FILE] [rounds=7]
//
// Without a file (or with "-") the text is 100 MB of 30-byte lines ending in LF.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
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

template <typename Pass> double medianMs(int rounds, Pass&& pass)
{
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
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
    const auto inBlocks = [&](auto&& feed) {
        for (std::size_t at = 0; at < all.size(); at += kBlock)
            feed(all.substr(at, kBlock));
    };

    std::size_t lines = 0;
    const double scan = medianMs(rounds, [&] {
        zrml::WindowedLoad load(zrml::LineWindow{"[\"requiredModules\"] =", "end of [\"requiredModules\"]"});
        inBlocks([&](std::string_view b) { load.write(b); });
        lines = load.finish().count();
    });

    std::uint64_t written = 0;
    const zrml::MissionText none;
    const double rewrite = medianMs(rounds, [&] {
        written = 0;
        zrml::LineRewriter rewriter(none, [&](std::string_view piece) { written += piece.size(); });
        rewriter.watchLine(5);
        inBlocks([&](std::string_view b) {
            rewriter.write(b);
            rewriter.flush();
        });
        rewriter.finish();
    });

    const double per100 = 1e8 / double(std::max<std::size_t>(text.size(), 1));
    std::printf("%zu bytes, %zu lines (%.1f bytes a line)\n", text.size(), lines,
                double(text.size()) / double(std::max<std::size_t>(lines, 1)));
    std::printf("scan    %8.1f ms per 100 MB\n", scan * per100);
    std::printf("rewrite %8.1f ms per 100 MB (%llu bytes out)\n", rewrite * per100,
                static_cast<unsigned long long>(written));
    return 0;
}
