#include "platform/ArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zrml::platform {

namespace {

[[noreturn]] void fail(const std::string& what, int err)
{
    throw FileError(what + ": " + std::strerror(err));
}

void writeAll(int fd, const char* data, std::size_t n, const std::string& path)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            fail(path, errno);
        }
        data += w;
        n -= std::size_t(w);
    }
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& path)
    : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
{
    if (handle_ < 0)
        fail(path, errno);
    // A FIFO or device is no archive: refused at once, never waited on.
    struct stat st {};
    const int err = fstat(int(handle_), &st) != 0 ? errno : 0;
    if (err || !S_ISREG(st.st_mode)) {
        ::close(int(handle_));
        if (err)
            fail(path, err);
        throw FileError(path + ": Not a regular file"); // as the other file steps say it
    }
}

ReadOnlyFile::~ReadOnlyFile()
{
    ::close(int(handle_));
}

std::uint64_t ReadOnlyFile::size() const
{
    struct stat st {};
    if (fstat(int(handle_), &st) != 0)
        fail("the archive", errno);
    return std::uint64_t(st.st_size);
}

std::size_t ReadOnlyFile::readAt(std::uint64_t offset, char* out, std::size_t n) const
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = pread(int(handle_), out + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            fail("the archive", errno);
        }
        if (r == 0)
            break;
        done += std::size_t(r);
    }
    return done;
}

NewFile::NewFile(const std::string& path)
    : path_(path), handle_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600))
{
    if (handle_ < 0)
        fail(path, errno);
}

NewFile::~NewFile()
{
    if (handle_ >= 0) {
        ::close(int(handle_));
        ::unlink(path_.c_str());
    }
}

void NewFile::write(std::string_view bytes)
{
    writeAll(int(handle_), bytes.data(), bytes.size(), path_);
    written_ += bytes.size();
}

void NewFile::writeAt(std::uint64_t offset, std::string_view bytes)
{
    if (offset > written_ || bytes.size() > written_ - offset)
        throw FileError(path_ + ": a write past what was written");
    while (!bytes.empty()) {
        const ssize_t w = pwrite(int(handle_), bytes.data(), bytes.size(), off_t(offset));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            fail(path_, errno);
        }
        bytes.remove_prefix(std::size_t(w));
        offset += std::uint64_t(w);
    }
}

void NewFile::copyFrom(const ReadOnlyFile& source, std::uint64_t offset, std::uint64_t size)
{
    // In the kernel where it can (and as shared blocks where the file system
    // clones ranges); through a buffer where it cannot.
    off_t in = off_t(offset);
    while (size > 0) {
        const ssize_t n =
            copy_file_range(int(source.handle()), &in, int(handle_), nullptr, std::size_t(size), 0);
        if (n > 0) {
            size -= std::uint64_t(n);
            written_ += std::uint64_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            throw FileError(path_ + ": the archive ends early");
        break;
    }
    std::vector<char> buf(std::size_t(1) << 20);
    while (size > 0) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(size, buf.size()));
        const std::size_t got = source.readAt(std::uint64_t(in), buf.data(), want);
        if (got == 0)
            throw FileError(path_ + ": the archive ends early");
        writeAll(int(handle_), buf.data(), got, path_);
        in += off_t(got);
        size -= got;
        written_ += got;
    }
}

void NewFile::close()
{
    const int fd = int(handle_);
    handle_ = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path_.c_str());
        fail(path_, err);
    }
}

} // namespace zrml::platform
