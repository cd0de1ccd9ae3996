#include "platform/FileWatch.h"

#include "platform/posix/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace zrml::platform {

namespace {

constexpr std::uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY | IN_ATTRIB |
                                IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose changes on other machines inotify never sees: NFS,
// SMB/CIFS (three magics), 9P (also WSL's Windows drives), AFS, Coda, NCP,
// Ceph, and FUSE (sshfs and the like).
bool remoteFileSystem(const std::string& folder)
{
    struct statfs info {};
    if (statfs(folder.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:
    case 0x517BUL:
    case 0xFF534D42UL:
    case 0xFE534D42UL:
    case 0x01021997UL:
    case 0x5346414FUL:
    case 0x73757245UL:
    case 0x564CUL:
    case 0x00C36400UL:
    case 0x65735546UL:
        return true;
    default:
        return false;
    }
}

} // namespace

struct FileWatch::Impl {
    std::function<bool(const std::string&)> skip;
    UniqueFd inotifyFd;
    UniqueFd stopRead, stopWrite; // the pipe that stop() wakes the waiter with
    struct Watched {
        std::string folder;
        bool subtree = false;
    };
    std::map<int, Watched> watches;

    // Watches folder and, with subtree, the folders below it; false when
    // the folder itself gets none.
    bool watchTree(const std::string& folder, bool subtree, std::string& why)
    {
        const int wd = inotify_add_watch(inotifyFd.get(), folder.c_str(), kMask | IN_DONT_FOLLOW);
        if (wd < 0) {
            why = std::strerror(errno);
            return false;
        }
        watches[wd] = {folder, subtree};
        if (!subtree)
            return true;
        std::vector<std::string> below;
        {
            const UniqueDir dir(opendir(folder.c_str()));
            if (!dir)
                return true;
            while (dirent* e = readdir(dir.get())) {
                const std::string name = e->d_name;
                if (name == "." || name == ".." || (skip && skip(name)))
                    continue;
                struct stat st {};
                const std::string path = folder + "/" + name;
                if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    below.push_back(path);
            }
        }
        for (const std::string& path : below) {
            std::string ignored;
            watchTree(path, true, ignored);
        }
        return true;
    }
};

FileWatch::FileWatch(std::function<bool(const std::string&)> skipFolder) : impl_(std::make_unique<Impl>())
{
    impl_->skip = std::move(skipFolder);
    impl_->inotifyFd.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    int stopPipe[2] = {-1, -1};
    if (pipe2(stopPipe, O_NONBLOCK | O_CLOEXEC) == 0) {
        impl_->stopRead.reset(stopPipe[0]);
        impl_->stopWrite.reset(stopPipe[1]);
    }
}

FileWatch::~FileWatch() = default;

bool FileWatch::add(const std::string& folder, bool subtree, std::string& why)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!impl_->inotifyFd.valid()) {
        why = "the system gives no file events here";
        return false;
    }
    if (remoteFileSystem(path)) {
        why = "a network or user-space file system, whose changes elsewhere send no events";
        return false;
    }
    return impl_->watchTree(path, subtree, why);
}

FileWatch::Events FileWatch::wait(int timeoutMs)
{
    Events events;
    pollfd fds[2] = {{impl_->stopRead.get(), POLLIN, 0}, {impl_->inotifyFd.get(), POLLIN, 0}};
    const int n = poll(fds, impl_->inotifyFd.valid() ? 2 : 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (n <= 0)
        return events;
    if (fds[0].revents & POLLIN) {
        events.stopped = true;
        return events;
    }
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(impl_->inotifyFd.get(), buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                events.overflow = true;
                continue;
            }
            const auto it = impl_->watches.find(e->wd);
            if (it == impl_->watches.end())
                continue;
            if (e->mask & IN_IGNORED) {
                impl_->watches.erase(it);
                continue;
            }
            const Impl::Watched watched = it->second;
            if (e->len == 0) {
                events.paths.push_back(watched.folder);
                continue;
            }
            const std::string name = e->name;
            if ((e->mask & IN_ISDIR) && impl_->skip && impl_->skip(name))
                continue;
            const std::string path = watched.folder + "/" + name;
            // A folder made or moved in below a watched tree is watched too.
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && watched.subtree) {
                std::string ignored;
                impl_->watchTree(path, true, ignored);
            }
            events.paths.push_back(path);
        }
    }
    return events;
}

void FileWatch::stop()
{
    if (impl_->stopWrite.valid()) {
        [[maybe_unused]] const ssize_t n = write(impl_->stopWrite.get(), "x", 1);
    }
}

bool fileHeldElsewhere(const std::string& path)
{
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return false;
    bool held = false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd.get(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        held = true;
    if (!held) {
        if (flock(fd.get(), LOCK_SH | LOCK_NB) != 0)
            held = errno == EWOULDBLOCK;
        else
            flock(fd.get(), LOCK_UN);
    }
    return held;
}

} // namespace zrml::platform
