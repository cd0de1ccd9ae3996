/*
 * Carries out file and folder operations through Win32 calls on paths converted by widePath. Most
 * failures leave as a FileError made by fail, while outcomes a caller is expected to handle come
 * back as false, nullopt or an enum value. New and replaced files are first written under a
 * temporary name and then moved into place, and calls that may meet a busy file are repeated
 * through retryWhileBusy. The temporary names contain the process id, which the sweeps for
 * leftovers read back so that they delete only what an ended process left behind.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <windows.h>

#include "platform/win32/AtomicReplace.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WidePath.h"
#include "text/Paths.h"

namespace zrml::platform {
namespace {

// The default argument is evaluated where fail is called, so a bare fail() must follow the failed
// call directly, before another system call can overwrite the thread's last error.
[[noreturn]] void fail(DWORD code = GetLastError())
{
    throw FileError(systemMessage(code));
}

// An empty path is answered without a system call, so the last error says nothing about it. That
// is why entryKind looks at the path as well as at the error code.
DWORD attributes(const std::string& path)
{
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(widePath(path).c_str());
}

// The errors of a path that cannot name a folder, as against a creation
// the file system refuses.
bool namesNoFolder(DWORD err)
{
    switch (err) {
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return true;
    default:
        return false;
    }
}

bool isSep(char c)
{
    return c == '\\' || c == '/';
}

// A separator after a colon stays, because "C:\" is the root while "C:" means the current folder
// of that drive. A lone separator stays too; "a\b\\" becomes "a\b".
std::string withoutTrailingSep(std::string path)
{
    while (path.size() > 1 && isSep(path.back()) && path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

// A child that has just ended (7-Zip) may still hold its current directory
// and its files for a moment after the wait for it returned, and a virus
// scanner or indexer a file it has just seen written: a busy file is tried
// again for about two seconds.
template <typename Remove> void removeRetrying(Remove remove)
{
    (void)retryWhileBusy([&]() -> unsigned long { return remove() ? ERROR_SUCCESS : GetLastError(); });
}

// A Windows call on a file, tried again while the file is busy: its error
// code, ERROR_SUCCESS when it succeeded.
template <typename Call> DWORD whileBusy(Call call)
{
    return retryWhileBusy([&]() -> unsigned long { return call() ? ERROR_SUCCESS : GetLastError(); });
}

// A link or junction is removed as itself; its target is never entered.
void removeEntry(const std::string& path, DWORD attrs)
{
    const std::wstring wide = widePath(path);
    // Windows refuses to delete a read-only file or folder, so the attributes are reset first.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        removeRetrying([&] { return DeleteFileW(wide.c_str()); });
        return;
    }
    if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        // Ended before the folder itself is removed.
        const UniqueFind h(FindFirstFileW(widePath(path + "\\*").c_str(), &found));
        if (h.valid()) {
            do {
                const std::string name = narrowName(found.cFileName);
                // The search also returns the folder itself and its parent under these names;
                // following them would never end or would delete outside the tree.
                if (name != "." && name != "..")
                    removeEntry(path + "\\" + name, found.dwFileAttributes);
            } while (FindNextFileW(h.get(), &found));
        }
    }
    // Succeeds only on an empty folder, so one entry that could not be deleted keeps all the
    // folders above it as well. No error is reported: a caller of deleteTree that needs to know
    // must look whether the folder is still there.
    removeRetrying([&] { return RemoveDirectoryW(wide.c_str()); });
}

// SetCurrentDirectory takes no folder of MAX_PATH or more unless the
// system's long-path setting is on: such a folder is entered under its short
// (8.3) name where the volume keeps them.
BOOL enterFolder(const std::string& path)
{
    const std::wstring wide = widePath(path);
    if (SetCurrentDirectoryW(wide.c_str()))
        return TRUE;
    // Only a path that widePath gave the extended-length prefix is worth a second try; for another
    // one the first error stands.
    if (!wide.starts_with(L"\\\\?\\"))
        return FALSE;
    // Kept because the calls below overwrite it. It is put back at the end, so that the caller's
    // fail() tells why the path itself was refused and not why the short form was.
    const DWORD err = GetLastError();
    std::wstring shortForm(wide.size() + 1, L'\0');
    const DWORD n = GetShortPathNameW(wide.c_str(), shortForm.data(), DWORD(shortForm.size()));
    // On success the returned length leaves out the terminator; when the buffer is too small, the
    // size needed is returned instead. Only a value below the buffer's size therefore means that a
    // name was written.
    if (n > 0 && n < shortForm.size()) {
        shortForm.resize(n);
        if (shortForm.starts_with(L"\\\\?\\") && !shortForm.starts_with(L"\\\\?\\UNC\\"))
            shortForm.erase(0, 4);
        // Allows 258 characters at most: with the trailing backslash and the terminator that the
        // system adds, this makes 260, which is MAX_PATH.
        if (shortForm.size() < MAX_PATH - 1 && SetCurrentDirectoryW(shortForm.c_str()))
            return TRUE;
    }
    SetLastError(err);
    return FALSE;
}

} // namespace

// The attributes are those of the entry itself, so a junction or a link to a folder counts as a
// folder even when its target is gone.
bool directoryExists(const std::string& path)
{
    const DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Everything that exists and is not a folder counts, links to files included. plainFileExists is
// the stricter test that leaves links out.
bool fileExists(const std::string& path)
{
    const DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void deleteTree(const std::string& path)
{
    const std::string p = withoutTrailingSep(path);
    const DWORD a = attributes(p);
    if (a != INVALID_FILE_ATTRIBUTES)
        removeEntry(p, a);
}

void createDirectories(const std::string& path)
{
    const std::string p = withoutTrailingSep(path);
    if (p.empty())
        fail(ERROR_INVALID_NAME);
    // Creates one level at a time, stopping before each separator and at the end. For C:\a\b, i
    // stops at 2 (C:, skipped), at 4 (C:\a) and at 6 (the whole path).
    for (std::size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && !isSep(p[i]))
            continue;
        const std::string prefix = p.substr(0, i);
        if (prefix.back() == ':' || (prefix.size() <= 2 && isSep(prefix.front())))
            continue; // a drive or the start of a network name
        if (CreateDirectoryW(widePath(prefix).c_str(), nullptr))
            continue;
        const DWORD err = GetLastError();
        if (err == ERROR_ALREADY_EXISTS)
            continue;
        if (namesNoFolder(err))
            fail(err);
        return; // refused: the caller finds the folder missing
    }
}

// Makes a folder that must not exist yet and returns its identity, which enterOwnDirectory later
// compares. A parent that createDirectories was refused goes unreported there; the last creation
// then finds no path to it and throws.
std::optional<FileIdentity> createNewDirectory(const std::string& path, std::string* refusal)
{
    const std::string p = withoutTrailingSep(path);
    const auto sep = p.find_last_of("\\/");
    // The parent is created only where there is one to create: "a\b" needs "a", but for "C:\x" the
    // character before the separator is a colon, and the root is left alone.
    if (sep != std::string::npos && sep > 0 && p[sep - 1] != ':')
        createDirectories(p.substr(0, sep));
    if (CreateDirectoryW(widePath(p).c_str(), nullptr)) {
        // Asked for immediately after the creation. Without an identity nothing could later show
        // that the folder is the one made here, so this is thrown as an error instead of being
        // returned as nullopt.
        const auto made = fileIdentity(p);
        if (!made)
            fail(ERROR_ALREADY_EXISTS);
        return made;
    }
    const DWORD err = GetLastError();
    // An existing folder is an error here, whereas createDirectories accepts it. Other refusals,
    // such as denied access, give nullopt, with the system's message in refusal if the caller
    // passed a string.
    if (err == ERROR_ALREADY_EXISTS || namesNoFolder(err))
        fail(err);
    if (refusal)
        *refusal = systemMessage(err);
    return std::nullopt;
}

void enterOwnDirectory(const std::string& path, const FileIdentity& made)
{
    // The current directory is held open by the system, so the folder that
    // was checked is the one the process stays in.
    const DWORD before = attributes(path);
    if (before == INVALID_FILE_ATTRIBUTES)
        fail();
    if (!(before & FILE_ATTRIBUTE_DIRECTORY) || (before & FILE_ATTRIBUTE_REPARSE_POINT))
        fail(ERROR_ACCESS_DENIED);
    // The first call returns the size needed with the terminator, the second the length without
    // it. A second result that is zero or not below the buffer's size means the old folder is
    // unknown, and no return to it is attempted further down.
    std::wstring previous(GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD previousLength = GetCurrentDirectoryW(DWORD(previous.size()), previous.data());
    if (!enterFolder(path))
        fail();
    // Both questions are put to "." and not to path, so they concern the folder the process is
    // already in, whatever path names by now.
    const DWORD after = GetFileAttributesW(L".");
    const auto seen = fileIdentity(".");
    if (after == INVALID_FILE_ATTRIBUTES || (after & FILE_ATTRIBUTE_REPARSE_POINT) || !seen ||
        !seen->sameFile(made)) {
        // Not the folder made: the process does not stay in it.
        if (previousLength > 0 && previousLength < previous.size())
            SetCurrentDirectoryW(previous.c_str());
        fail(ERROR_ACCESS_DENIED);
    }
}

std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    BY_HANDLE_FILE_INFORMATION info{};
    BOOL ok = FALSE;
    {
        // Asking only for attributes and sharing everything lets a file be identified while other
        // programs have it open. FILE_FLAG_BACKUP_SEMANTICS is needed for CreateFileW to open a
        // folder. A link is followed, so the identity is that of its target.
        const UniqueHandle h(CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)); // folders too
        if (!h.valid())
            return std::nullopt;
        ok = GetFileInformationByHandle(h.get(), &info);
    }
    if (!ok)
        return std::nullopt;
    // The volume and the file index tell which file it is, the size and write time whether it has
    // changed; copyFileNew relies on both. Each 64-bit value is joined from two halves: high 1 and
    // low 2 give 4294967298.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                        (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                        std::int64_t((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                     info.ftLastWriteTime.dwLowDateTime)};
}

EntryKind entryKind(const std::string& path)
{
    const DWORD a = attributes(path);
    if (a == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        // A name that is too long or malformed is thrown, since the answer None would make it look
        // like a free name.
        if (!path.empty() && (err == ERROR_FILENAME_EXCED_RANGE || err == ERROR_INVALID_NAME))
            fail(err);
        // Only a definite "not found" gives None. After an error such as denied access something
        // may well be there, so the answer is Other.
        return path.empty() || err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? EntryKind::None
                                                                                          : EntryKind::Other;
    }
    return a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)
               ? EntryKind::Other
               : EntryKind::RegularFile;
}

bool holdsSameBytes(const std::string& path, const std::string& reference)
{
    const auto open = [](const std::string& name, DWORD flags) {
        return CreateFileW(widePath(name).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           flags, nullptr);
    };
    // The name itself, never what a link at it points to.
    const UniqueHandle ownA(open(path, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN));
    const UniqueHandle ownB(open(reference, FILE_FLAG_SEQUENTIAL_SCAN));
    const HANDLE a = ownA.get(), b = ownB.get();
    bool same = false;
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    // The cheap tests come first: a folder, a link, a device or a different size settles the
    // answer before a byte is read.
    if (ownA.valid() && ownB.valid() && GetFileType(a) == FILE_TYPE_DISK &&
        GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
        !(ia.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        ia.nFileSizeHigh == ib.nFileSizeHigh && ia.nFileSizeLow == ib.nFileSizeLow) {
        std::string ba(1 << 16, '\0'), bb(1 << 16, '\0');
        while (true) {
            DWORD na = 0, nb = 0;
            // The second read asks for exactly as many bytes as the first one got. At the end of
            // the first file na is 0, and asking for one byte then checks that the reference has
            // ended too: if it has grown meanwhile, nb is 1 and the files differ. A failed read
            // also counts as different.
            if (!ReadFile(a, ba.data(), DWORD(ba.size()), &na, nullptr) ||
                !ReadFile(b, bb.data(), na ? na : 1, &nb, nullptr) || na != nb ||
                std::memcmp(ba.data(), bb.data(), na) != 0)
                break;
            if (na == 0) {
                same = true;
                break;
            }
        }
    }
    return same;
}

bool plainFileExists(const std::string& path)
{
    const DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

void setCurrentDirectory(const std::string& path)
{
    if (!enterFolder(path))
        fail();
}

bool folderWritable(const std::string& path)
{
    // Access lists decide, so the one true answer is a file made and dropped.
    if (!directoryExists(path))
        return false;
    const std::string probe =
        withoutTrailingSep(path) + "\\zrml-write-probe-" + std::to_string(GetCurrentProcessId());
    // CREATE_NEW fails on a name already in use, which would look like a folder without write
    // access; the process id in the name keeps two running processes from causing that for each
    // other.
    const UniqueHandle h(CreateFileW(widePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return h.valid(); // closing it drops the probe
}

std::string makePrivateTempFolder(const std::string& prefix)
{
    // A fresh name that the creation itself claims.
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // Only a taken name is worth another attempt, as any other error is thrown at once. The path
    // returned ends in a separator, so that file names can be appended directly.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = fromFsPath(base / toFsPath(prefix + std::to_string(random())));
        if (CreateDirectoryW(widePath(candidate).c_str(), nullptr))
            return candidate + "\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            fail();
    }
    fail(ERROR_ALREADY_EXISTS);
}

void copyFileNew(const std::string& source, const std::string& dest, CopyKind kind,
                 const std::string& tempFolder)
{
    // Copied under a temporary name and moved in whole (a move without
    // replacing fails when dest exists), so that a run stopped midway never
    // leaves a half copy under dest's name.
    static std::atomic<unsigned> counter{0};
    const auto sep = dest.find_last_of("\\/:");
    const std::string folder = !tempFolder.empty()        ? tempFolder
                               : sep == std::string::npos ? std::string()
                                                          : dest.substr(0, sep + 1);
    // For C:\d\a.txt this gives a name like C:\d\~a.txt.1234-0.tmp. The process id keeps processes
    // apart and the atomic counter the threads within one. The parts are joined as they are, so a
    // tempFolder must already end in a separator.
    const std::string temp = folder + fittedFileName("~", dest.substr(sep == std::string::npos ? 0 : sep + 1),
                                                     "." + std::to_string(GetCurrentProcessId()) + "-" +
                                                         std::to_string(counter++) + ".tmp");
    // Spares a useless copy. It does not replace the check made by the move, because dest can
    // still appear while the copy runs.
    if (attributes(dest) != INVALID_FILE_ATTRIBUTES)
        fail(ERROR_FILE_EXISTS);
    const auto before = kind == CopyKind::Kept ? fileIdentity(source) : std::nullopt;
    const std::wstring wideTemp = widePath(temp);
    // A source that another program holds for a moment is waited for.
    if (const DWORD copied =
            whileBusy([&] { return CopyFileW(widePath(source).c_str(), wideTemp.c_str(), TRUE); }))
        fail(copied);
    // CopyFileW copies the attributes too, so a read-only source gives a read-only temporary,
    // which could not be deleted without this reset.
    const auto drop = [&] {
        SetFileAttributesW(wideTemp.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(wideTemp.c_str());
    };
    // For a kept copy the source must have the same identity before and after, size and write time
    // included; otherwise the copy might mix old and new contents. A source that could not be
    // identified beforehand counts as changed.
    if (kind == CopyKind::Kept && (!before || fileIdentity(source) != before)) {
        drop();
        throw FileError("The file was changed while it was copied");
    }
    // Without MOVEFILE_COPY_ALLOWED the move works only within one volume, so a tempFolder must be
    // on the same volume as dest. The error is held in err, since drop() makes system calls of its
    // own.
    if (const DWORD err = whileBusy(
            [&] { return MoveFileExW(wideTemp.c_str(), widePath(dest).c_str(), MOVEFILE_WRITE_THROUGH); })) {
        drop();
        fail(err);
    }
}

// False means that a link cannot be had here and the caller may choose another way, such as a
// copy. Other errors, an existing dest among them, are thrown.
bool linkFileNew(const std::string& source, const std::string& dest)
{
    if (!hardLinksAllowed())
        return false;
    if (CreateHardLinkW(widePath(dest).c_str(), widePath(source).c_str(), nullptr))
        return true;
    const DWORD err = GetLastError();
    // FAT and network shares without links, another drive, 1023 links.
    if (err == ERROR_INVALID_FUNCTION || err == ERROR_NOT_SUPPORTED || err == ERROR_NOT_SAME_DEVICE ||
        err == ERROR_TOO_MANY_LINKS || err == ERROR_INVALID_PARAMETER)
        return false;
    fail(err);
}

void replaceFile(const std::string& source, const std::string& dest)
{
    // A missing destination is no error: both tests of its access rights are then skipped.
    const DWORD destAttrs = attributes(dest);
    if (destAttrs != INVALID_FILE_ATTRIBUTES && (destAttrs & FILE_ATTRIBUTE_READONLY))
        fail(ERROR_ACCESS_DENIED);
    // The move below needs only the folder's rights; the user must also be
    // allowed to write the file itself. Opening it for writing changes nothing.
    if (destAttrs != INVALID_FILE_ATTRIBUTES) {
        // Closed again before the move.
        // Another program holding it for a moment is waited for.
        const std::wstring wideDest = widePath(dest);
        UniqueHandle h;
        const DWORD opened = whileBusy([&] {
            h.reset(CreateFileW(wideDest.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            return h.valid();
        });
        if (opened != ERROR_SUCCESS)
            fail(opened);
    }
    // The callback fills the temporary file whose name replaceAtomically hands it. TRUE makes
    // CopyFileW fail instead of overwriting a file that already has that name.
    const DWORD code = replaceAtomically(dest, [&](const std::string& temp) -> unsigned long {
        return whileBusy([&] { return CopyFileW(widePath(source).c_str(), widePath(temp).c_str(), TRUE); });
    });
    if (code != ERROR_SUCCESS)
        fail(code);
}

void moveFileOver(const std::string& source, const std::string& dest)
{
    // The copy of replaceFile keeps what Windows gives a replaced file (its
    // attributes, its security); the source goes with its folder.
    replaceFile(source, dest);
}

void flushFile(const std::string&)
{
    // replaceFile's move writes through; nothing to start ahead of it.
}

SmallFileRead readSmallFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    const UniqueHandle file(CreateFileW(widePath(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    const HANDLE h = file.get();
    if (!file.valid()) {
        // Read before attributes() is called, which would overwrite it. CreateFileW refuses a
        // folder with the same error as a protected file, so the attributes have to tell the two
        // apart.
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            return SmallFileRead::Missing;
        const DWORD a = attributes(path);
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? SmallFileRead::NotAFile
                                                                              : SmallFileRead::Unreadable;
    }
    SmallFileRead result = SmallFileRead::Read;
    LARGE_INTEGER size{};
    // Device names and pipes can be opened as well but have no meaningful size, so they are sorted
    // out before the size is asked for.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        result = SmallFileRead::NotAFile;
    } else if (!GetFileSizeEx(h, &size)) {
        result = SmallFileRead::Unreadable;
    } else if (std::uint64_t(size.QuadPart) > maxBytes) {
        result = SmallFileRead::TooLarge;
    } else {
        bytes.resize(std::size_t(size.QuadPart));
        DWORD got = 0;
        std::size_t have = 0;
        // ReadFile may deliver less than was asked for, so reading goes on until the buffer is
        // full, an error occurs or nothing more comes. A file that has shrunk since its size was
        // taken ends as Unreadable with bytes empty, not as a partial result.
        while (have < bytes.size() &&
               ReadFile(h, bytes.data() + have, DWORD(bytes.size() - have), &got, nullptr) && got > 0)
            have += got;
        if (have < bytes.size()) {
            bytes.clear();
            result = SmallFileRead::Unreadable;
        }
    }
    return result;
}

OwnFileRead readOwnFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    // The entry itself: a link or junction is opened as such, and refused.
    const UniqueHandle file(CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
    if (!file.valid()) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            return OwnFileRead::Missing;
        const DWORD a = attributes(path);
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? OwnFileRead::NotOwn
                                                                              : OwnFileRead::Unreadable;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info))
        return OwnFileRead::NotOwn;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return OwnFileRead::NotOwn;
    // The handle opened above is still held and shares reading only, so the entry cannot be
    // written, renamed or deleted until this returns. readSmallFile opens it again by name and
    // therefore reads the file that was just examined.
    switch (readSmallFile(path, maxBytes, bytes)) {
    case SmallFileRead::Read:
        return OwnFileRead::Read;
    case SmallFileRead::Missing:
        return OwnFileRead::Missing;
    case SmallFileRead::NotAFile:
        return OwnFileRead::NotOwn;
    case SmallFileRead::TooLarge:
        return OwnFileRead::TooLarge;
    case SmallFileRead::Unreadable:
        break;
    }
    return OwnFileRead::Unreadable;
}

namespace {

// Whether pid names another process that has ended or no longer exists: only
// then are the leftovers named after it free to go.
bool deadOtherProcess(DWORD pid)
{
    if (pid == GetCurrentProcessId())
        return false;
    // An ended process can still be opened while someone holds a handle to it, so opening alone
    // proves nothing. The wait with a zero timeout returns at once and succeeds only if the
    // process has ended.
    const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (process.valid())
        return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
    // OpenProcess gives this error for an id that no process has. After any other error, such as
    // denied access, the process counts as alive and its files stay.
    return GetLastError() == ERROR_INVALID_PARAMETER;
}

} // namespace

void removeLeftoverTemporaries(const std::string& path)
{
    const auto sep = path.find_last_of("\\/:");
    const std::string folder = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
    const std::string name = path.substr(sep == std::string::npos ? 0 : sep + 1);
    // replaceAtomically's and copyFileNew's names: "~" + name (cut to fit) + ".<pid>-<n>.tmp".
    WIN32_FIND_DATAW found;
    std::vector<std::string> stale;
    {
        const UniqueFind h(FindFirstFileW(widePath(folder + "~*.tmp").c_str(), &found));
        if (!h.valid())
            return;
        do {
            const std::string entry = narrowName(found.cFileName);
            if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
                continue;
            // Takes the name apart from its end: "~a.txt.1234-0.tmp" without its last four
            // characters ends in "1234-0" after the last dot, and the digits before the dash are
            // the process id.
            const std::string body = entry.substr(0, entry.size() - 4);
            const auto dot = body.rfind('.');
            if (dot == std::string::npos)
                continue;
            const std::string tail = body.substr(dot + 1);
            const auto dash = tail.find('-');
            if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size() ||
                tail.find_first_not_of("0123456789-") != std::string::npos)
                continue;
            // Builds the name anew for this path with the entry's own ending and compares all of
            // it. Temporaries of other files are passed over this way, and names that
            // fittedFileName had to shorten are still recognised.
            if (entry != fittedFileName("~", name, entry.substr(dot)))
                continue;
            const DWORD pid = DWORD(std::strtoul(tail.substr(0, dash).c_str(), nullptr, 10));
            if (!deadOtherProcess(pid))
                continue;
            stale.push_back(folder + entry);
        } while (FindNextFileW(h.get(), &found));
    }
    // Deleted only now that the search is closed, so the listing is not changed while it is being
    // read.
    for (const std::string& file : stale) {
        const std::wstring wide = widePath(file);
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        removeRetrying([&] { return DeleteFileW(wide.c_str()); });
    }
}

unsigned long processId()
{
    return GetCurrentProcessId();
}

// Expects a process id and a dash directly after the prefix: with prefix "p-", the folder
// "p-1234-567" belongs to process 1234. makePrivateTempFolder itself adds only a random number, so
// its caller has to put the id and the dash into the prefix it passes.
void removeLeftoverTempFolders(const std::string& prefix)
{
    std::error_code ec;
    const std::string base = fromFsPath(std::filesystem::temp_directory_path(ec));
    if (ec || base.empty())
        return;
    const std::string folder = isSep(base.back()) ? base : base + "\\";
    WIN32_FIND_DATAW found;
    std::vector<std::string> stale;
    {
        const UniqueFind h(FindFirstFileW(widePath(folder + prefix + "*").c_str(), &found));
        if (!h.valid())
            return;
        do {
            const std::string name = narrowName(found.cFileName);
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                continue;
            const std::string rest = name.substr(prefix.size());
            const auto dash = rest.find('-');
            if (dash == 0 || dash == std::string::npos ||
                rest.substr(0, dash).find_first_not_of("0123456789") != std::string::npos)
                continue;
            const DWORD pid = DWORD(std::strtoul(rest.substr(0, dash).c_str(), nullptr, 10));
            if (!deadOtherProcess(pid))
                continue;
            stale.push_back(folder + name);
        } while (FindNextFileW(h.get(), &found));
    }
    for (const std::string& f : stale)
        deleteTree(f);
}

void clearReadOnly(const std::string& path)
{
    const DWORD a = attributes(path);
    if (a == INVALID_FILE_ATTRIBUTES)
        fail();
    // Only the read-only bit is taken out; the other attributes are written back as they were.
    if ((a & FILE_ATTRIBUTE_READONLY) &&
        !SetFileAttributesW(widePath(path).c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
        fail();
}

// Does not reset the attributes as removeEntry does: a read-only file makes this throw unless
// clearReadOnly was called before.
void deleteFile(const std::string& path)
{
    const std::wstring wide = widePath(path);
    if (const DWORD code = whileBusy([&] { return DeleteFileW(wide.c_str()); }))
        fail(code);
}

std::optional<LocalDateTime> lastWriteTimeDos(const std::string& path)
{
    // Another program holding the file for a moment is waited for.
    const std::wstring wide = widePath(path);
    UniqueHandle h;
    if (whileBusy([&] {
            // A share mode of 0 makes the opening fail while another program has the file open for
            // reading or writing.
            h.reset(CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
            return h.valid();
        }) != ERROR_SUCCESS)
        return std::nullopt;
    // On success the descriptor takes over the handle, and closing it closes both. Until then h is
    // responsible, so a failure here still closes the handle, while keeping it in h afterwards
    // would close it twice.
    const UniqueCrtFd fd(_open_osfhandle(reinterpret_cast<intptr_t>(h.get()), _O_RDONLY));
    if (!fd.valid())
        return std::nullopt;
    // The descriptor owns the handle from here on.
    (void)h.release();
    return openFileAgeDos(fd.get());
}

} // namespace zrml::platform
