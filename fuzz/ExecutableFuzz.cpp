// The PE and ELF readers on any file: a block that is found lies inside the
// file and within the cap, and the reader built on them never fails but by
// its own error.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/AnsiText.h"
#include "verinfo/ExecutableResources.h"
#include "verinfo/uAppVerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("zrml-fuzz-executable", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    const auto where = zrml::verinfo::locateVersionBlock(fd);
    if (where.error == 0) {
        FUZZ_CHECK(where.size <= zrml::verinfo::kMaxBlockSize);
        FUZZ_CHECK(where.offset <= size && where.size <= size - where.offset);
    }
    try {
        const TAppVerInfo info(zrml::platform::fromAnsi("/proc/self/fd/" + std::to_string(fd)));
        const std::u16string translation = info.GetTranslation();
        info.GetFileVersion(translation);
        info.GetProductName(u"040904E4");
    } catch (const EVersionInfoError&) {
    }
    close(fd);
    return 0;
}
