// The command-line splitter on any line, and quoting read back: arguments
// quoted one by one after a program name split into exactly those arguments.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/ChildProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::vector<std::string> args{"7zz"};
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 5);
    for (std::size_t i = 0; i < count; ++i)
        args.push_back(in.ConsumeRandomLengthString(32));
    const std::string line = in.ConsumeRemainingBytesAsString();
    const auto split = zrml::platform::splitCommandLine(line);
    FUZZ_CHECK(!split.empty());

    std::string joined = args.front();
    for (std::size_t i = 1; i < args.size(); ++i)
        joined += " " + zrml::platform::quoteArgument(args[i]);
    FUZZ_CHECK(zrml::platform::splitCommandLine(joined) == args);
    return 0;
}
