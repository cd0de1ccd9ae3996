#pragma once
// The file and folder operations of the working folder, the backup and the
// archive update. "Read-only" means the Windows attribute; on POSIX it is the
// owner's write permission, tested explicitly so that root sees it too.
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/FileTimes.h"

namespace zrml::platform {

// A file operation failed; what() is the system's message.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both follow symbolic links.
bool directoryExists(const std::string& path);
bool fileExists(const std::string& path); // anything but a folder

// Removes the folder and everything in it, clearing read-only marks first.
// Never follows a symbolic link: a link is removed as a link, its target
// stays. Entries that cannot be removed are passed over without a report.
void deleteTree(const std::string& path);

// Creates the folder and any missing parents. Throws FileError for a path
// that cannot name a folder (a file in its middle, too long); a creation the
// file system refuses (rights, read-only medium) throws nothing.
void createDirectories(const std::string& path);

void setCurrentDirectory(const std::string& path); // throws FileError

// Makes a new folder named prefix plus a fresh ending under the system's
// temporary folder, open to the user alone (mode 0700 on POSIX; on Windows the
// temporary folder lies in the user's own profile). Gives its path with a
// trailing separator; throws FileError.
std::string makePrivateTempFolder(const std::string& prefix);

// Copies a file with its permission bits and last-write time into a new
// file; fails when dest exists. A failed copy leaves no dest behind.
void copyFileNew(const std::string& source, const std::string& dest);

// Replaces dest with a copy of source in one step: a temporary file in dest's
// folder, renamed over it, so that dest is either old or new and never half
// written. dest keeps its permission bits; it gets source's last-write time.
// A read-only dest is refused with FileError and left as it is.
void replaceFile(const std::string& source, const std::string& dest);

// Gives the owner write permission (clears the read-only attribute).
void clearReadOnly(const std::string& path); // throws FileError

// Deletes a file; a read-only one is refused with FileError.
void deleteFile(const std::string& path);

// The file's last-write time in DOS form, read through a handle opened for
// reading (on Windows without sharing, so a file open elsewhere fails).
// Empty when the file cannot be opened or its time has no DOS form.
std::optional<LocalDateTime> lastWriteTimeDos(const std::string& path);

} // namespace zrml::platform
