// Times the built-in engine's parallel deflate of one text at each block size
// and thread count asked for, the combinations interleaved in every round, and
// prints the median time and the stream's size against the first combination.
//
//   zrml_bench_deflate FILE [level=6] [threads=0,...] [block KiB=256,...] [rounds=5]
//
// threads 0 is the engine's choice: one a core, at most eight. The stream goes to a sink that
// only counts it, as the engine's goes to the file beside the archive.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "zip/Deflate.h"

namespace {

std::vector<std::size_t> listOf(const char* arg)
{
    std::vector<std::size_t> out;
    std::stringstream in(arg);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::stoul(item));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: zrml_bench_deflate FILE [level] [threads,...] [block KiB,...] [rounds]\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.eof() && file.fail()) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const int level = argc > 2 ? std::stoi(argv[2]) : 6;
    const auto threads = listOf(argc > 3 ? argv[3] : "0");
    const auto blocks = listOf(argc > 4 ? argv[4] : "256");
    const int rounds = argc > 5 ? std::stoi(argv[5]) : 5;

    struct Combo {
        std::size_t threads, blockKiB;
        std::vector<double> seconds;
        std::uint64_t size = 0;
    };
    std::vector<Combo> combos;
    for (auto t : threads)
        for (auto b : blocks)
            combos.push_back({t, b, {}, 0});
    for (int r = 0; r < rounds; ++r) {
        for (auto& c : combos) {
            std::uint64_t written = 0;
            const auto start = std::chrono::steady_clock::now();
            zrml::zip::ParallelDeflate deflate(level, unsigned(c.threads), c.blockKiB << 10,
                                               [&](std::string_view piece) { written += piece.size(); });
            // The engine hands the text over in pieces of about a megabyte.
            constexpr std::size_t kPiece = std::size_t(1) << 20;
            for (std::size_t at = 0; at < text.size(); at += kPiece)
                deflate.write(std::string_view(text).substr(at, kPiece));
            (void)deflate.finish();
            c.seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            c.size = written;
        }
    }
    std::printf("%zu bytes, level %d, %d rounds\n%8s %9s %10s %12s %8s\n", text.size(), level, rounds,
                "threads", "block KiB", "median s", "stream", "size");
    for (auto& c : combos) {
        std::sort(c.seconds.begin(), c.seconds.end());
        std::printf("%8zu %9zu %10.3f %12llu %+7.2f%%\n", c.threads, c.blockKiB,
                    c.seconds[c.seconds.size() / 2], static_cast<unsigned long long>(c.size),
                    (double(c.size) / double(combos.front().size) - 1) * 100);
    }
    return 0;
}
