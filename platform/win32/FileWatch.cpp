#include "platform/FileWatch.h"

#include <windows.h>

#include "platform/AnsiText.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WidePath.h"

namespace zrml::platform {

namespace {

constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                          FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
// WaitForMultipleObjects takes 64 handles; one is the stop event.
constexpr std::size_t kMaxFolders = MAXIMUM_WAIT_OBJECTS - 1;

// The drive or share a path lies on, as GetDriveType takes it.
std::string rootOf(const std::string& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2) + "\\";
    if (path.starts_with("\\\\")) {
        const std::size_t server = path.find('\\', 2);
        const std::size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
        return (share == std::string::npos ? path : path.substr(0, share)) + "\\";
    }
    return {};
}

} // namespace

struct FileWatch::Impl {
    std::function<bool(const std::string&)> skip;
    UniqueHandle stopEvent;
    // Closed with the watch, the folder before its event; the watch's read
    // is cancelled and waited for first (see ~FileWatch).
    struct Watched {
        std::string folder;
        bool subtree = false;
        UniqueHandle event;                    // the overlapped read's event
        UniqueHandle dir;                      // closed while the folder is gone (lost)
        BY_HANDLE_FILE_INFORMATION identity{}; // of the folder opened
        OVERLAPPED overlapped{};
        alignas(DWORD) char buffer[64 * 1024];
    };
    std::vector<std::unique_ptr<Watched>> watched;

    bool listen(Watched& w)
    {
        ResetEvent(w.overlapped.hEvent);
        return ReadDirectoryChangesW(w.dir.get(), w.buffer, DWORD(sizeof w.buffer), w.subtree, kFilter,
                                     nullptr, &w.overlapped, nullptr) != FALSE;
    }

    static bool open(Watched& w)
    {
        w.dir.reset(CreateFileW(widePath(w.folder).c_str(), FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
        if (w.dir.valid() && !GetFileInformationByHandle(w.dir.get(), &w.identity))
            w.identity = {};
        return w.dir.valid();
    }

    // Whether a folder stands at the watched name and, while one is watched,
    // is the one watched: a folder moved away keeps its handle, and its
    // events would name the wrong paths.
    static bool folderThere(const Watched& w)
    {
        const UniqueHandle now(CreateFileW(widePath(w.folder).c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!now.valid() || !GetFileInformationByHandle(now.get(), &info) ||
            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        return !w.dir.valid() || (info.dwVolumeSerialNumber == w.identity.dwVolumeSerialNumber &&
                                  info.nFileIndexHigh == w.identity.nFileIndexHigh &&
                                  info.nFileIndexLow == w.identity.nFileIndexLow);
    }

    // Every folder watched still at its name; looked at once a second.
    void checkFolders()
    {
        const ULONGLONG now = GetTickCount64();
        if (now - lastCheck < 1000)
            return;
        lastCheck = now;
        for (auto& w : watched)
            if (w->dir.valid() && !folderThere(*w))
                lose(*w);
    }
    ULONGLONG lastCheck = 0;

    // A folder removed or moved away: its handle goes (so that the removal
    // completes) until a folder stands at its name again.
    static void lose(Watched& w)
    {
        CancelIoEx(w.dir.get(), &w.overlapped);
        DWORD ignored = 0;
        GetOverlappedResult(w.dir.get(), &w.overlapped, &ignored, TRUE);
        w.dir.reset();
    }

    // Watches again each lost folder that is back; true when one is.
    bool findLost()
    {
        bool back = false;
        for (auto& w : watched)
            if (!w->dir.valid() && folderThere(*w) && open(*w)) {
                if (listen(*w))
                    back = true;
                else
                    w->dir.reset();
            }
        return back;
    }

    // Whether a path below the folder passes through a folder to skip.
    bool skipped(const std::string& relative) const
    {
        if (!skip)
            return false;
        std::size_t start = 0;
        for (std::size_t end; (end = relative.find('\\', start)) != std::string::npos; start = end + 1)
            if (skip(relative.substr(start, end - start)))
                return true;
        return false;
    }
};

// One handle watches a whole tree: there is no limit of watched folders
// below the one of handles that add() says.
FileWatch::FileWatch(std::function<bool(const std::string&)> skipFolder, std::size_t /*watchLimit*/)
    : impl_(std::make_unique<Impl>())
{
    impl_->skip = std::move(skipFolder);
    impl_->stopEvent.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}

FileWatch::~FileWatch()
{
    for (auto& w : impl_->watched) {
        if (!w->dir.valid())
            continue;
        CancelIoEx(w->dir.get(), &w->overlapped);
        DWORD ignored = 0;
        GetOverlappedResult(w->dir.get(), &w->overlapped, &ignored, TRUE);
    }
    // The handles close with impl_: each watch's folder and event, then the stop event.
}

bool FileWatch::add(const std::string& folder, bool subtree, std::string& why)
{
    std::string path = folder;
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    const std::string root = rootOf(path);
    if (!root.empty() && GetDriveTypeA(root.c_str()) == DRIVE_REMOTE) {
        why = "a network drive, whose changes elsewhere send no sure events";
        return false;
    }
    if (impl_->watched.size() >= kMaxFolders) {
        why = "more folders than one watch can take";
        return false;
    }
    auto w = std::make_unique<Impl::Watched>();
    w->folder = path;
    w->subtree = subtree;
    if (!Impl::open(*w)) {
        why = systemMessage(GetLastError());
        return false;
    }
    w->event.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    w->overlapped.hEvent = w->event.get();
    if (!impl_->listen(*w)) {
        why = systemMessage(GetLastError());
        return false;
    }
    impl_->watched.push_back(std::move(w));
    return true;
}

FileWatch::Events FileWatch::wait(int timeoutMs)
{
    Events events;
    // A folder lost or moved away is looked for between short waits.
    constexpr int kLostFolderCheckMs = 500;
    if (!impl_->watched.empty() && (timeoutMs < 0 || timeoutMs > kLostFolderCheckMs))
        timeoutMs = kLostFolderCheckMs;
    std::vector<HANDLE> handles{impl_->stopEvent.get()};
    std::vector<Impl::Watched*> listening;
    for (auto& w : impl_->watched)
        if (w->dir.valid()) {
            handles.push_back(w->overlapped.hEvent);
            listening.push_back(w.get());
        }
    const DWORD n = WaitForMultipleObjects(DWORD(handles.size()), handles.data(), FALSE,
                                           timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
    if (n == WAIT_OBJECT_0) {
        events.stopped = true;
        return events;
    }
    if (n > WAIT_OBJECT_0 && n < WAIT_OBJECT_0 + handles.size()) {
        Impl::Watched& w = *listening[n - WAIT_OBJECT_0 - 1];
        DWORD bytes = 0;
        if (!GetOverlappedResult(w.dir.get(), &w.overlapped, &bytes, FALSE) || bytes == 0) {
            // The buffer could not hold them all, or the folder went: look at
            // everything (a folder gone is watched again once it is back).
            events.overflow = true;
        } else {
            for (DWORD at = 0;;) {
                const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(w.buffer + at);
                const std::u16string name(reinterpret_cast<const char16_t*>(info->FileName),
                                          info->FileNameLength / sizeof(WCHAR));
                const std::string relative = toAnsi(name);
                if (!impl_->skipped(relative))
                    events.paths.push_back(w.folder + "\\" + relative);
                if (info->NextEntryOffset == 0)
                    break;
                at += info->NextEntryOffset;
            }
        }
        if (!Impl::folderThere(w) || !impl_->listen(w)) {
            events.overflow = true;
            Impl::lose(w);
        }
    }
    impl_->checkFolders();
    if (impl_->findLost())
        events.overflow = true;
    return events;
}

void FileWatch::stop()
{
    SetEvent(impl_->stopEvent.get());
}

bool fileHeldElsewhere(const std::string& path)
{
    // The editor writes with the file open and not shared for writing: an
    // open that asks to share only reading fails until it lets go.
    const UniqueHandle h(CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        const DWORD err = GetLastError();
        return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION;
    }
    return false;
}

} // namespace zrml::platform
