#pragma once
// The file and folder operations of the working folder, the backup and the
// archive update. "Read-only" means the Windows attribute; on POSIX it is the
// owner's write permission, tested explicitly so that root sees it too.
#include <cstdint>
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

struct FileIdentity;

// Creates the folder's missing parents, then the folder itself, open to the
// running user alone where the file system keeps rights, and gives the new
// folder's identity. Throws FileError when anything already stands at path
// (a file, a folder or a link that appeared after it was deleted) or for a
// path that cannot name a folder; a creation the file system refuses throws
// nothing and gives no identity, and the system's reason in *refusal.
std::optional<FileIdentity> createNewDirectory(const std::string& path, std::string* refusal = nullptr);

// Makes the folder the current directory through a handle opened without
// following a link, after checking that it is the very folder made (same
// device and file number) and, on POSIX, the running user's. Later renames or
// links at its name do not move the process. Throws FileError otherwise.
void enterOwnDirectory(const std::string& path, const FileIdentity& made);

// A regular file, not a link nor anything else.
bool plainFileExists(const std::string& path);

// What stands at a name, a link taken as itself: nothing, a regular file, or
// anything else (a folder, a link, dangling or not, a FIFO, a device).
// Throws FileError for a name the system cannot hold (too long): nothing can
// stand there, nor be made there.
enum class EntryKind { None, RegularFile, Other };
EntryKind entryKind(const std::string& path);

// Whether path is a regular file itself (not reached through a link) holding
// exactly the bytes of the file reference. Nothing that could block the
// caller (a FIFO, a device) is ever opened or waited on.
bool holdsSameBytes(const std::string& path, const std::string& reference);

void setCurrentDirectory(const std::string& path); // throws FileError

// Whether the current user may make new files in the folder (rights and a
// read-only medium included). Leaves nothing behind.
bool folderWritable(const std::string& path);

// Makes a new folder named prefix plus a fresh ending under the system's
// temporary folder, open to the user alone (mode 0700 on POSIX; on Windows the
// temporary folder lies in the user's own profile). Gives its path with a
// trailing separator; throws FileError.
std::string makePrivateTempFolder(const std::string& prefix);

// Copies a file with its permission bits and last-write time into a new
// file; fails when dest exists, and at once when source is not a regular
// file (a FIFO is never waited on). A failed copy leaves no dest behind. A
// scratch copy (a working copy, gone at the end of the run) is not flushed to
// the disk before it returns; any other is, and fails (leaving no dest) when
// source was changed while it was copied: it would be a copy of neither state.
// The copy is written first under a hidden name in tempFolder (dest's own
// folder when empty; it must lie on dest's file system), so that a process
// killed midway leaves its partial copy there and nothing at dest.
enum class CopyKind { Kept, Scratch };
void copyFileNew(const std::string& source, const std::string& dest, CopyKind kind = CopyKind::Kept,
                 const std::string& tempFolder = {});

// Gives source's file a second name, dest (a hard link: the same bytes,
// times and rights, at no cost). True when made; false, leaving nothing at
// dest, where links are refused there (FAT, another file system or drive, a
// file at its most links). Throws FileError for any other failure, dest
// existing above all: dest is never overwritten.
bool linkFileNew(const std::string& source, const std::string& dest);
// While off, linkFileNew gives false as FAT does (for the tests of the copy
// that takes its place). On by default.
void allowHardLinks(bool allowed);
bool hardLinksAllowed();

// Replaces dest with a copy of source in one step: a temporary file in dest's
// folder, renamed over it, so that dest is either old or new and never half
// written. dest keeps its permission bits; it gets source's last-write time.
// A read-only dest, or one the running user may not write (its effective
// rights, whatever the folder allows), is refused with FileError and left as
// it is.
void replaceFile(const std::string& source, const std::string& dest);

// replaceFile for a source that is not needed afterwards: where source and
// dest's folder are on one file system, source itself (given dest's mode and
// owner, and synced) is renamed over dest, which spares a copy of its bytes;
// elsewhere it is copied as replaceFile does. Either way dest is old or new,
// never half written; source may be gone afterwards.
void moveFileOver(const std::string& source, const std::string& dest);

// Has the system start writing the file's bytes to disk, so that a later
// sync of it (moveFileOver's, replaceFile's) finds little left to do; waits
// for it. Only a head start: failures are not reported.
void flushFile(const std::string& path);

// Gives the owner write permission (clears the read-only attribute).
void clearReadOnly(const std::string& path); // throws FileError

// What tells one state of a file from another: the file itself (device and
// file number), its size and its last-write time to the system's resolution.
struct FileIdentity {
    std::uint64_t device = 0, file = 0, size = 0;
    std::int64_t writeTime = 0;
    bool operator==(const FileIdentity&) const = default;
    bool sameFile(const FileIdentity& other) const { return device == other.device && file == other.file; }
};
// The identity of the file at path (links followed); empty when it has none.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// The whole content of a small regular file (a link is followed), read
// without ever waiting on a FIFO or device. What stands at path decides:
enum class SmallFileRead {
    Read,       // bytes holds the content
    Missing,    // nothing there
    NotAFile,   // a folder, FIFO, device or other non-file: no content to read
    TooLarge,   // larger than maxBytes: not read
    Unreadable, // there but cannot be read (rights, I/O)
};
SmallFileRead readSmallFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// The content of a small file that only the running user can have written: a
// regular file itself (a link is not followed), owned by the running user and
// writable by no one else (on POSIX no write right for its group or others;
// on Windows not a link, a junction or anything but a plain file). Never waits
// on a FIFO or device. NotOwn: something else stands there.
enum class OwnFileRead { Read, Missing, NotOwn, TooLarge, Unreadable };
OwnFileRead readOwnFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// Removes the temporary files that a replacement of the file at path left
// beside it when its process was killed: only regular files of the running
// user named as the replacement names them, of a process that no longer
// runs. Nothing is reported.
void removeLeftoverTemporaries(const std::string& path);

// The private temporary folders (makePrivateTempFolder) named prefix +
// "<process id>-..." whose process no longer runs, as a killed process left
// them: removed with their contents (on POSIX only the running user's).
void removeLeftoverTempFolders(const std::string& prefix);
// The id of the running process, as such folder names hold it.
unsigned long processId();

// Deletes a file; a read-only one is refused with FileError.
void deleteFile(const std::string& path);

// The file's last-write time in DOS form, read through a handle opened for
// reading (on Windows without sharing, so a file open elsewhere fails).
// Empty when the file cannot be opened or its time has no DOS form.
std::optional<LocalDateTime> lastWriteTimeDos(const std::string& path);

} // namespace zrml::platform
