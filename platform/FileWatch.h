#pragma once
// Which files below some folders were written, as the system tells it:
// inotify on Linux, ReadDirectoryChangesW on Windows. Where the system gives
// no events (a network drive, no watch left), add() says so and the caller
// looks at the files itself.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zrml::platform {

class FileWatch {
public:
    // skipFolder(name) picks subfolders whose contents are of no interest:
    // they get no watch where the system allows, and no event below them is
    // given.
    // watchLimit, when not 0, caps the folders watched by events below the
    // system's own limit (for tests of what happens beyond it).
    explicit FileWatch(std::function<bool(const std::string& name)> skipFolder = {},
                       std::size_t watchLimit = 0);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches the folder's own entries, and with subtree those of every
    // folder below it (links to folders are not followed). False when the
    // system gives no events for it; why then says so. A folder added that
    // is removed (or moved away) is watched again once a folder stands at its
    // name again; wait() then gives overflow, as the events between are lost.
    bool add(const std::string& folder, bool subtree, std::string& why);

    // A folder below an added one that gets no events (no watch left).
    struct Unwatched {
        std::string folder;
        std::string why;
    };
    struct Events {
        std::vector<std::string> paths; // files and folders named, full paths; may repeat
        bool overflow = false;          // some events were lost: look at everything
        bool stopped = false;           // stop() was called
        // Folders found since the last wait that get no events: the caller
        // looks at them itself.
        std::vector<Unwatched> unwatched;
    };
    // Waits up to timeoutMs for events, or until stop().
    Events wait(int timeoutMs);

    // Makes the current or next wait() return with stopped, for good; from
    // another thread too. (Ctrl+C and the like reach the watch through
    // platform/Interrupt.h, which it asks between its waits.)
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether another program holds the file so that it must not be touched
// now: on Windows open without leave to share reading or writing, on POSIX an
// flock or fcntl lock on it.
bool fileHeldElsewhere(const std::string& path);

} // namespace zrml::platform
