#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/posix/AtomicReplace.h"
#include "platform/posix/UniqueFd.h"
#include "text/Paths.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <utility>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <unistd.h>
#include <vector>

namespace zrml::platform {
namespace {

[[noreturn]] void fail(int err)
{
    if (err == ECANCELED)
        throwIfInterrupted();
    throw FileError(std::strerror(err));
}

[[noreturn]] void failCopy(int err)
{
    if (err == ESTALE)
        throw FileError("The file was changed while it was copied");
    fail(err);
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Takes over dirFd, an open folder, and closes it when done.
void removeEntries(UniqueFd dirFd)
{
    const UniqueDir dir(fdopendir(dirFd.get()));
    if (!dir)
        return;
    (void)dirFd.release(); // the stream owns it now
    std::vector<std::string> names;
    while (dirent* e = readdir(dir.get())) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    const int fd = dirfd(dir.get());
    for (const auto& name : names) {
        struct stat st {};
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // A folder whose rights stay as they are is passed over like any other refusal.
            [[maybe_unused]] const int changed =
                fchmodat(fd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
            UniqueFd sub(openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.valid())
                removeEntries(std::move(sub));
            unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(fd, name.c_str(), 0);
        }
    }
}

// Copies the bytes of in to out from the start; gives errno, or 0.
int copyBytes(int in, int out)
{
#ifdef __linux__
    // Where the file system shares blocks (btrfs, XFS), the copy is a clone
    // and no byte moves; elsewhere the kernel copies without a pass through
    // this process, and a buffer is the last way.
    if (ioctl(out, FICLONE, in) == 0)
        return 0;
    while (true) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return errno;
        break; // what is left goes through the buffer, from where the kernel stopped
    }
#endif
    std::vector<char> buf(1 << 16);
    while (true) {
        // A copy of a large archive stops within a block of the request.
        if (interrupted())
            return ECANCELED;
        const ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buf.data() + done, std::size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

// Opened without waiting: a FIFO would block the open until a writer came,
// and a FIFO or device is no file to copy.
void openSource(const std::string& source, UniqueFd& in, struct stat& st)
{
    in.reset(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid())
        fail(errno);
    if (fstat(in.get(), &st) != 0)
        fail(errno);
    if (S_ISDIR(st.st_mode))
        fail(EISDIR);
    if (!S_ISREG(st.st_mode))
        throw FileError("Not a regular file");
    const int flags = fcntl(in.get(), F_GETFL);
    if (flags < 0 || fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        fail(errno);
}

// Writes source's bytes and last-write time into out; gives errno, or 0.
// With checkSource, ESTALE when the source was written meanwhile.
int fill(int in, int out, const struct stat& st, bool checkSource = false)
{
    int err = copyBytes(in, out);
    struct stat after {};
    if (!err && checkSource &&
        (fstat(in, &after) != 0 || after.st_size != st.st_size || after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
         after.st_mtim.tv_nsec != st.st_mtim.tv_nsec || after.st_ctim.tv_sec != st.st_ctim.tv_sec ||
         after.st_ctim.tv_nsec != st.st_ctim.tv_nsec))
        err = ESTALE;
    if (!err) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (futimens(out, times) != 0)
            err = errno;
    }
    return err;
}

// The copy written straight under dest's name, which must not exist yet.
void copyInPlace(int in, const std::string& dest, const struct stat& st, CopyKind kind)
{
    if (lseek(in, 0, SEEK_SET) != 0)
        fail(errno);
    UniqueFd out;
    out.reset(open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    if (!out.valid())
        fail(errno);
    int err = fill(in, out.get(), st, kind == CopyKind::Kept);
    if (!err && kind == CopyKind::Kept && fsync(out.get()) != 0)
        err = errno;
    const int fd = out.release();
    if (close(fd) != 0 && !err)
        err = errno;
    if (err) {
        unlink(dest.c_str());
        failCopy(err);
    }
}

bool isReadOnly(const struct stat& st)
{
    return (st.st_mode & S_IWUSR) == 0;
}

} // namespace

bool directoryExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void deleteTree(const std::string& path)
{
    const std::string p = withoutTrailingSlash(path);
    struct stat st {};
    if (p.empty() || lstat(p.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        unlink(p.c_str());
        return;
    }
    chmod(p.c_str(), (st.st_mode & 07777) | S_IRWXU);
    UniqueFd fd(open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid())
        removeEntries(std::move(fd));
    rmdir(p.c_str());
}

void createDirectories(const std::string& path)
{
    if (path.empty())
        fail(ENOENT);
    std::error_code ec;
    std::filesystem::create_directories(withoutTrailingSlash(path), ec);
    switch (ec.value()) {
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        fail(ec.value());
    default:
        return;
    }
}

std::optional<FileIdentity> createNewDirectory(const std::string& path, std::string* refusal)
{
    const std::string p = withoutTrailingSlash(path);
    const auto slash = p.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        createDirectories(p.substr(0, slash));
    if (mkdir(p.c_str(), S_IRWXU) == 0) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            fail(EEXIST);
        return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), 0, 0};
    }
    switch (errno) {
    case EEXIST:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        fail(errno);
    default:
        if (refusal)
            *refusal = std::strerror(errno);
        return std::nullopt;
    }
}

void enterOwnDirectory(const std::string& path, const FileIdentity& made)
{
    UniqueFd dir;
    dir.reset(open(withoutTrailingSlash(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        fail(errno);
    struct stat st {};
    if (fstat(dir.get(), &st) != 0)
        fail(errno);
    // Its rights are not asked: a file system without them (FAT, NTFS mounts)
    // shows every folder as open to all.
    const FileIdentity seen{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), 0, 0};
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || !seen.sameFile(made))
        fail(EPERM);
    if (fchdir(dir.get()) != 0)
        fail(errno);
}

std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_size),
                        std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

EntryKind entryKind(const std::string& path)
{
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0) {
        if (!path.empty() && errno == ENAMETOOLONG)
            fail(errno);
        return errno == ENOENT || path.empty() ? EntryKind::None : EntryKind::Other;
    }
    return S_ISREG(st.st_mode) ? EntryKind::RegularFile : EntryKind::Other;
}

bool holdsSameBytes(const std::string& path, const std::string& reference)
{
    // Neither open may wait: O_NONBLOCK for a FIFO swapped in after a check,
    // O_NOFOLLOW for a link.
    UniqueFd a, b;
    a.reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    b.reset(open(reference.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat sa {
    }, sb{};
    if (!a.valid() || !b.valid() || fstat(a.get(), &sa) != 0 || fstat(b.get(), &sb) != 0 ||
        !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    while (true) {
        const ssize_t na = read(a.get(), ba.data(), ba.size());
        if (na < 0 && errno == EINTR)
            continue;
        if (na < 0)
            return false;
        for (ssize_t got = 0; got < na;) {
            const ssize_t nb = read(b.get(), bb.data() + got, std::size_t(na - got));
            if (nb < 0 && errno == EINTR)
                continue;
            if (nb <= 0)
                return false;
            got += nb;
        }
        if (std::memcmp(ba.data(), bb.data(), std::size_t(na)) != 0)
            return false;
        if (na == 0) {
            char extra;
            return read(b.get(), &extra, 1) == 0;
        }
    }
}

bool plainFileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void setCurrentDirectory(const std::string& path)
{
    if (chdir(path.c_str()) != 0)
        fail(errno);
}

bool folderWritable(const std::string& path)
{
    // Adding an entry takes write and search rights on the folder; a
    // read-only mount answers EROFS even for root.
    return !path.empty() && directoryExists(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string makePrivateTempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        fail(errno);
    return pattern + "/";
}

void copyFileNew(const std::string& source, const std::string& dest, CopyKind kind,
                 const std::string& tempFolder)
{
    UniqueFd in;
    struct stat st {};
    openSource(source, in, st);

    // Written under a hidden name and linked in whole, so that a run stopped
    // midway never leaves a half copy under dest's name (a backup that is
    // none). Where no hidden file or no hard link can be made, the copy is
    // written in place.
    const auto slash = dest.find_last_of('/');
    const std::string folder = !tempFolder.empty()          ? tempFolder
                               : slash == std::string::npos ? std::string()
                                                            : dest.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? dest : dest.substr(slash + 1);
    std::string temp = folder + fittedFileName(".", name, ".XXXXXX");
    UniqueFd out;
    out.reset(mkstemp(temp.data()));
    if (!out.valid()) {
        copyInPlace(in.get(), dest, st, kind);
        return;
    }
    int err = fchmod(out.get(), st.st_mode & 07777) != 0 ? errno : 0;
    if (!err)
        err = fill(in.get(), out.get(), st, kind == CopyKind::Kept);
    if (!err && kind == CopyKind::Kept && fsync(out.get()) != 0)
        err = errno;
    const int fd = out.release();
    if (close(fd) != 0 && !err)
        err = errno;
    const int linkErr = !err && link(temp.c_str(), dest.c_str()) != 0 ? errno : 0;
    unlink(temp.c_str());
    if (err)
        failCopy(err);
    if (linkErr == EPERM || linkErr == ENOTSUP || linkErr == EOPNOTSUPP || linkErr == EMLINK)
        copyInPlace(in.get(), dest, st, kind);
    else if (linkErr)
        fail(linkErr); // EEXIST above all: dest is never overwritten
}

bool linkFileNew(const std::string& source, const std::string& dest)
{
    if (!hardLinksAllowed())
        return false;
    // The file a symbolic link names gets the name, as a copy would copy it.
    if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, dest.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    const int err = errno;
    if (err == EXDEV || err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS)
        return false;
    fail(err);
}

namespace {

// replaceFile, and with mayRename moveFileOver.
void replaceWith(const std::string& source, const std::string& dest, bool mayRename)
{
    UniqueFd in;
    struct stat srcSt {};
    openSource(source, in, srcSt);

    // Through a symbolic link the file it names is replaced, as a copy would.
    const ReplaceTarget target = replaceTarget(dest);
    if (const int err = refusal(target))
        fail(err);
    if (target.exists && target.st.st_dev == srcSt.st_dev && target.st.st_ino == srcSt.st_ino)
        return;
    const std::string folder = targetFolder(target);
    struct stat folderSt {};
    if (mayRename && stat(folder.c_str(), &folderSt) == 0 && folderSt.st_dev == srcSt.st_dev) {
        int err = target.exists ? takeOverModeAndOwner(in.get(), target) : 0;
        if (!err && fsync(in.get()) != 0)
            err = errno;
        if (!err && rename(source.c_str(), target.path.c_str()) == 0) {
            syncFolder(folder);
            return;
        }
        if (!err)
            err = errno;
        if (err != EXDEV)
            fail(err);
    }
    if (const int err =
            replaceAtomically(target, srcSt.st_mode, [&](int out) { return fill(in.get(), out, srcSt); }))
        fail(err);
}

} // namespace

void replaceFile(const std::string& source, const std::string& dest)
{
    replaceWith(source, dest, false);
}

void moveFileOver(const std::string& source, const std::string& dest)
{
    replaceWith(source, dest, true);
}

void flushFile(const std::string& path)
{
    UniqueFd f;
    f.reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (f.valid())
        fsync(f.get());
}

SmallFileRead readSmallFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    UniqueFd f;
    f.reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!f.valid())
        return errno == ENOENT || errno == ENOTDIR ? SmallFileRead::Missing
               : errno == ENXIO                    ? SmallFileRead::NotAFile // a FIFO without a writer
                                                   : SmallFileRead::Unreadable;
    if (fstat(f.get(), &st) != 0)
        return SmallFileRead::Unreadable;
    if (!S_ISREG(st.st_mode))
        return SmallFileRead::NotAFile;
    if (std::uintmax_t(st.st_size) > maxBytes)
        return SmallFileRead::TooLarge;
    bytes.resize(std::size_t(st.st_size));
    std::size_t have = 0;
    // A file that grows while it is read stops at the limit all the same.
    while (true) {
        if (have == bytes.size()) {
            if (bytes.size() >= maxBytes + 1)
                break;
            bytes.resize(std::min(bytes.size() + 4096, maxBytes + 1));
        }
        const ssize_t n = read(f.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return SmallFileRead::Unreadable;
        }
        if (n == 0)
            break;
        have += std::size_t(n);
    }
    bytes.resize(have);
    if (have > maxBytes) {
        bytes.clear();
        return SmallFileRead::TooLarge;
    }
    return SmallFileRead::Read;
}

OwnFileRead readOwnFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    UniqueFd f;
    f.reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    if (!f.valid())
        return errno == ENOENT || errno == ENOTDIR ? OwnFileRead::Missing
               : errno == ELOOP || errno == ENXIO  ? OwnFileRead::NotOwn // a link; a FIFO without a writer
                                                   : OwnFileRead::Unreadable;
    // Asked of the file opened, so that nothing swapped in at the name after
    // the question is read.
    struct stat st {};
    if (fstat(f.get(), &st) != 0)
        return OwnFileRead::Unreadable;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return OwnFileRead::NotOwn;
    if (std::uintmax_t(st.st_size) > maxBytes)
        return OwnFileRead::TooLarge;
    bytes.resize(std::size_t(st.st_size));
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t n = read(f.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return OwnFileRead::Unreadable;
        }
        if (n == 0)
            break;
        have += std::size_t(n);
    }
    bytes.resize(have);
    return OwnFileRead::Read;
}

void removeLeftoverTemporaries(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // replaceAtomically's names: "." + name (cut to fit) + ".tmp<pid>-<n>".
    std::vector<std::string> stale;
    {
        const UniqueDir dir(opendir(folder.c_str()));
        if (!dir)
            return;
        while (dirent* e = readdir(dir.get())) {
            const std::string entry = e->d_name;
            const auto tmp = entry.rfind(".tmp");
            if (entry.size() < 2 || entry[0] != '.' || tmp == std::string::npos)
                continue;
            const std::string tail = entry.substr(tmp + 4);
            const auto dash = tail.find('-');
            if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size() ||
                tail.find_first_not_of("0123456789-") != std::string::npos ||
                tail.find('-', dash + 1) != std::string::npos)
                continue;
            if (entry != fittedFileName(".", name, entry.substr(tmp)))
                continue;
            const long pid = std::strtol(tail.substr(0, dash).c_str(), nullptr, 10);
            if (pid <= 0 || pid == long(getpid()) || kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;
            stale.push_back(folder + entry);
        }
    }
    for (const std::string& file : stale) {
        struct stat st {};
        if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(file.c_str());
    }
}

unsigned long processId()
{
    return static_cast<unsigned long>(getpid());
}

void removeLeftoverTempFolders(const std::string& prefix)
{
    std::error_code ec;
    const std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty())
        return;
    std::vector<std::string> stale;
    {
        const UniqueDir dir(opendir(base.c_str()));
        if (!dir)
            return;
        while (dirent* e = readdir(dir.get())) {
            const std::string name = e->d_name;
            if (!name.starts_with(prefix))
                continue;
            const std::string rest = name.substr(prefix.size());
            const auto dash = rest.find('-');
            if (dash == 0 || dash == std::string::npos ||
                rest.substr(0, dash).find_first_not_of("0123456789") != std::string::npos)
                continue;
            const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
            if (pid <= 0 || pid == long(getpid()) || kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;
            stale.push_back(base + "/" + name);
        }
    }
    for (const std::string& folder : stale) {
        struct stat st {};
        if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
            deleteTree(folder);
    }
}

void clearReadOnly(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        fail(errno);
    if (isReadOnly(st) && chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        fail(errno);
}

void deleteFile(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        fail(errno);
    if (!S_ISLNK(st.st_mode) && isReadOnly(st))
        fail(EACCES);
    if (unlink(path.c_str()) != 0)
        fail(errno);
}

std::optional<LocalDateTime> lastWriteTimeDos(const std::string& path)
{
    // Never waits: a FIFO swapped in at the archive's name would block the
    // open for good, deaf to Ctrl+C, which only sets a flag.
    UniqueFd f;
    f.reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!f.valid())
        return std::nullopt;
    return openFileAgeDos(f.get());
}

} // namespace zrml::platform
