// The Windows command-line splitter on any line, and the two 7-Zip command
// lines read back: for every name a Windows file can have (no double quote,
// no trailing backslash), the line splits into exactly the program and the
// arguments that POSIX is handed one by one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/win32/CommandLine.h"
#include "sevenzip/Run7Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::string program = in.ConsumeRandomLengthString(40);
    std::string name = in.ConsumeRandomLengthString(40);
    const std::string line = in.ConsumeRemainingBytesAsString();
    FUZZ_CHECK(!zrml::platform::splitCommandLine(line).empty());

    for (std::string* s : {&program, &name}) {
        for (char& c : *s)
            if (c == '"' || c == '\0')
                c = '_';
        while (!s->empty() && s->back() == '\\')
            s->pop_back();
    }
    if (program.empty())
        program = "7z.exe";
    for (const auto& args : {zrml::extractionArgs(name), zrml::updateArgs(name)}) {
        std::vector<std::string> expected{program};
        expected.insert(expected.end(), args.parts.begin(), args.parts.end());
        FUZZ_CHECK(zrml::platform::splitCommandLine("\"" + program + "\"" + args.text) == expected);
    }
    return 0;
}
