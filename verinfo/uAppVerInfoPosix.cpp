// Where the system has no version API: the block is read from the file itself
// and parsed in its published layout.
#include "verinfo/uAppVerInfo.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "platform/AnsiText.h"
#include "verinfo/ExecutableResources.h"
#include "verinfo/VersionBlock.h"

namespace {

[[noreturn]] void raise(int code)
{
    throw EVersionInfoError(code, zrml::verinfo::systemErrorMessage(code));
}

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

TAppVerInfo::TAppVerInfo(const std::u16string& fileName)
{
    const FileHandle file(open(zrml::platform::toAnsi(fileName).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        raise(zrml::verinfo::errorFromErrno(errno));
    const auto where = zrml::verinfo::locateVersionBlock(file.get());
    const std::size_t size = where.error ? 0 : where.size;

    FVersionData.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!FVersionData)
        return;
    FVersionSize = size;

    int error = where.error;
    std::size_t done = 0;
    while (!error && done < size) {
        const ssize_t got =
            pread(file.get(), FVersionData.get() + done, size - done, off_t(where.offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            error = got < 0 ? zrml::verinfo::errorFromErrno(errno) : zrml::verinfo::kErrorInvalidData;
        else
            done += std::size_t(got);
    }
    if (error) {
        FVersionData.reset();
        FVersionSize = 0;
        raise(error);
    }
}

bool TAppVerInfo::queryValue(const std::u16string& path, Value& out) const
{
    const std::span<const unsigned char> block(FVersionData.get(), FVersionSize);
    const auto found = zrml::verinfo::queryValue(block, path);
    if (!found)
        return false;
    out.data = FVersionData.get() + found->offset;
    out.readable = found->availableSize;
    out.reported = found->reportedSize;
    return true;
}
