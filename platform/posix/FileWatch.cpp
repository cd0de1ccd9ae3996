/*
 * Reports changes in folders through inotify, and probes whether a file is locked by someone else.
 * add() places one watch on a folder and, for a subtree, one on each folder below it that is not
 * skipped; the map from watch descriptor to folder then lets wait() turn raw events into paths.
 * wait() also keeps that map current: it watches new subfolders, drops dead watches, and marks a
 * root lost until a folder is back under its name. stop() writes to a pipe polled beside the
 * inotify descriptor, so it wakes a blocked wait().
 */
#include "platform/FileWatch.h"

#include "platform/posix/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace zrml::platform {

namespace {

// IN_ONLYDIR is no event but a condition: adding a watch on anything but a folder fails with
// ENOTDIR, which watchBelow() passes over. IN_IGNORED and IN_Q_OVERFLOW arrive without being asked
// for.
constexpr std::uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY | IN_ATTRIB |
                                IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose changes on other machines inotify never sees: NFS,
// SMB/CIFS (three magics), 9P (also WSL's Windows drives), AFS, Coda, NCP,
// Ceph, and FUSE (sshfs and the like).
bool remoteFileSystem(const std::string& folder)
{
    struct statfs info {};
    // A folder that cannot be examined counts as local, so add() goes on and gets the reason from
    // the refused watch.
    if (statfs(folder.c_str(), &info) != 0)
        return false;
    // Compared unsigned, because magics such as 0xFF534D42 do not fit a signed 32-bit number.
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

// The system's words for a watch refused, where they would mislead.
std::string watchRefusal(int err)
{
    if (err == ENOSPC)
        return "the system's limit of watched folders is reached (fs.inotify.max_user_watches)";
    return std::strerror(err);
}

} // namespace

struct FileWatch::Impl {
    std::function<bool(const std::string&)> skip;
    std::size_t watchLimit = 0;
    UniqueFd inotifyFd;
    UniqueFd stopRead, stopWrite; // the pipe that stop() wakes the waiter with
    struct Watched {
        std::string folder;
        bool subtree = false;
        bool root = false; // a folder given to add()
    };
    std::map<int, Watched> watches;
    struct Root {
        std::string folder;
        bool subtree = false;
        bool lost = false; // removed or moved away: watched again when back
    };
    std::vector<Root> roots;
    std::vector<Unwatched> unwatched; // not yet given to the caller

    int addWatch(const std::string& folder)
    {
        // Zero means no limit of our own. Otherwise the refusal sets the same errno as the
        // kernel's, so callers handle both alike: with a limit of 3, the fourth folder is refused.
        if (watchLimit != 0 && watches.size() >= watchLimit) {
            errno = ENOSPC;
            return -1;
        }
        return inotify_add_watch(inotifyFd.get(), folder.c_str(), kMask | IN_DONT_FOLLOW);
    }

    // Watches folder and, with subtree, the folders below it; false when
    // the folder itself gets none. A folder below that gets none is noted
    // in unwatched.
    bool watchTree(const std::string& folder, bool subtree, bool root, std::string& why)
    {
        const int wd = addWatch(folder);
        if (wd < 0) {
            why = watchRefusal(errno);
            return false;
        }
        // The kernel gives the same descriptor for a folder already watched, so watching it again
        // replaces its entry. The watch is in place before the folder is read: a subfolder made
        // meanwhile is either listed below or reported as an event.
        watches[wd] = {folder, subtree, root};
        if (!subtree)
            return true;
        // Subfolders are collected first and visited after the handle is closed, so a deep tree
        // does not hold one open directory per level.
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
                // lstat leaves symbolic links to folders out, in keeping with IN_DONT_FOLLOW, so a
                // link cycle cannot recurse forever.
                if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    below.push_back(path);
            }
        }
        for (const std::string& path : below)
            watchBelow(path);
        return true;
    }

    void watchBelow(const std::string& folder)
    {
        std::string why;
        // A folder gone again at once needs no watch.
        if (!watchTree(folder, true, false, why) && errno != ENOENT && errno != ENOTDIR)
            unwatched.push_back({folder, why});
    }

    // The root's watches all go: its name no longer leads to the folder
    // watched, and the events they give would name the wrong paths.
    void lose(const std::string& folder)
    {
        for (Root& r : roots)
            if (r.folder == folder)
                r.lost = true;
        // The slash keeps siblings apart: losing /a/b drops /a/b/c but not /a/bc.
        const std::string below = folder + "/";
        for (auto it = watches.begin(); it != watches.end();) {
            if (it->second.folder == folder || it->second.folder.starts_with(below)) {
                inotify_rm_watch(inotifyFd.get(), it->first);
                it = watches.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Watches again each lost root that is back; true when one is.
    bool findLostRoots()
    {
        bool back = false;
        for (Root& r : roots) {
            if (!r.lost)
                continue;
            struct stat st {};
            // A symbolic link now standing under the root's name does not count as its return.
            if (lstat(r.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
            std::string why;
            if (watchTree(r.folder, r.subtree, true, why)) {
                r.lost = false;
                back = true;
            }
        }
        return back;
    }

    bool anyLost() const
    {
        for (const Root& r : roots)
            if (r.lost)
                return true;
        return false;
    }
};

FileWatch::FileWatch(std::function<bool(const std::string&)> skipFolder, std::size_t watchLimit)
    : impl_(std::make_unique<Impl>())
{
    impl_->skip = std::move(skipFolder);
    impl_->watchLimit = watchLimit;
    // Non-blocking, because wait() reads until nothing is left and would otherwise hang on the
    // last read. If this fails, the descriptor stays invalid and add() says so.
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
    // Paths are joined with a slash and compared as text, so "/data//" is kept as "/data"; "/"
    // itself stays.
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
    if (!impl_->watchTree(path, subtree, true, why))
        return false;
    impl_->roots.push_back({path, subtree, false});
    return true;
}

FileWatch::Events FileWatch::wait(int timeoutMs)
{
    Events events;
    // A lost root is looked for between short waits.
    constexpr int kLostRootCheckMs = 500;
    // With a root lost, wait(-1) returns after at most 500 ms, possibly with nothing to report,
    // while wait(200) keeps its 200.
    if (impl_->anyLost() && (timeoutMs < 0 || timeoutMs > kLostRootCheckMs))
        timeoutMs = kLostRootCheckMs;
    pollfd fds[2] = {{impl_->stopRead.get(), POLLIN, 0}, {impl_->inotifyFd.get(), POLLIN, 0}};
    const int n = poll(fds, impl_->inotifyFd.valid() ? 2 : 1, timeoutMs < 0 ? -1 : timeoutMs);
    // The byte is left in the pipe, so every later wait() reports stopped too. Pending events and
    // unwatched folders stay queued.
    if (n > 0 && (fds[0].revents & POLLIN)) {
        events.stopped = true;
        return events;
    }
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        if (n <= 0)
            break;
        const ssize_t got = read(impl_->inotifyFd.get(), buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Steps on before any continue below; len counts the name with its padding, so this
            // lands on the next event.
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                events.overflow = true;
                continue;
            }
            const auto it = impl_->watches.find(e->wd);
            if (it == impl_->watches.end())
                continue;
            // A copy, because lose() erases the map entry while still comparing against the folder
            // name passed to it.
            const Impl::Watched watched = it->second;
            // Events still queued for the root's dropped watches find no entry above and are
            // passed over.
            if (watched.root && (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))) {
                impl_->lose(watched.folder);
                continue;
            }
            if (e->mask & IN_IGNORED) {
                impl_->watches.erase(it);
                continue;
            }
            // An event without a name concerns the watched folder itself.
            if (e->len == 0) {
                events.paths.push_back(watched.folder);
                continue;
            }
            const std::string name = e->name;
            if ((e->mask & IN_ISDIR) && impl_->skip && impl_->skip(name))
                continue;
            const std::string path = watched.folder + "/" + name;
            // A folder made or moved in below a watched tree is watched too.
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && watched.subtree)
                impl_->watchBelow(path);
            events.paths.push_back(path);
        }
    }
    // Changes made while the root was away were not seen, so its return is reported like an
    // overflow. A root replaced at once is picked up in the same call that lost it.
    if (impl_->findLostRoots())
        events.overflow = true;
    events.unwatched = std::move(impl_->unwatched);
    impl_->unwatched.clear();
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
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer. A file that cannot be
    // opened counts as not held.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return false;
    bool held = false;
    struct flock probe {};
    // A write lock conflicts with read and write locks alike, and the zero length reaches to the
    // end of the file. F_GETLK only asks; it takes no lock.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd.get(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        held = true;
    if (!held) {
        // flock locks are separate from fcntl's on local Linux file systems, hence a second probe.
        // A shared request fails only against an exclusive holder; when granted, it is given back
        // at once.
        if (flock(fd.get(), LOCK_SH | LOCK_NB) != 0)
            held = errno == EWOULDBLOCK;
        else
            flock(fd.get(), LOCK_UN);
    }
    return held;
}

} // namespace zrml::platform
