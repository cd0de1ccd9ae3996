#pragma once
// The one way both file replacements put new content in place on POSIX.
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace zrml::platform {

// What a replacement of a path writes: through a symbolic link the file it
// names, else the path itself; and what is there now.
struct ReplaceTarget {
    std::string path;
    bool exists = false;
    struct stat st {};
};
ReplaceTarget replaceTarget(const std::string& path);

// Why the target must not be replaced: EISDIR for a folder, EACCES for a
// read-only file (no write permission for its owner, so that root sees it
// too) or one the running user may not write (its effective rights); 0 when
// it may.
int refusal(const ReplaceTarget& target);

// The folder the target's name is in ("." for a bare name), and its sync:
// the step that makes a rename in it last.
std::string targetFolder(const ReplaceTarget& target);
void syncFolder(const std::string& folder);

// Gives fd's file (open for reading at least) the old file's mode and owner
// as replaceAtomically does; 0 or an errno.
int takeOverModeAndOwner(int fd, const ReplaceTarget& target);

// fill writes the new content into a fresh temporary file beside the target
// (it gives 0 or an errno). The file takes the old file's mode and owner when
// there is one (only root can give a file away: for anyone else it stays
// theirs), else newMode, or the umask's mode when none is given; it is
// synced, renamed over the target in one step, and the folder synced. Gives 0
// or an errno; the temporary file never stays behind.
int replaceAtomically(const ReplaceTarget& target, std::optional<mode_t> newMode,
                      const std::function<int(int fd)>& fill);

} // namespace zrml::platform
