// The only file of the core that includes system headers. One branch per system.
#include "convert/Platform.h"

#include <cerrno>

#include "convert/PathNames.h"

#ifdef _WIN32
#ifndef _WIN32_WINNT
// Unless the build sets a Windows API level, Windows 10's is declared, so the headers expose calls
// used below such as GetFileInformationByHandleEx and SetFileInformationByHandle.
#define _WIN32_WINNT 0x0A00
#endif
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace konwpl::platform {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must be called right after the C runtime or POSIX call that failed, before
// anything else can change errno.
std::error_code LastErrno() {
    return {errno, std::generic_category()};
}

// One read or write of the C runtime takes at most this much on Windows (an unsigned int).
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

}  // namespace

#ifdef _WIN32

namespace {

// Win32 calls report through the thread's last error, not errno, so their failures are wrapped in
// the system category.
std::error_code LastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

// Files are held as C runtime descriptors; the Win32 calls below need the system handle that lies
// under one.
HANDLE HandleOf(NativeFile file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(file));
}

// A handle that is not a disk file (a pipe, a console) gets kind Other and no error, with every
// other fact left cleared. The identity joins the volume serial with the 64-bit file index, so two
// paths naming one file compare equal.
std::error_code FactsOfHandle(HANDLE handle, FileFacts& facts) {
    facts = {};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        facts.kind = FileKind::Other;
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return LastError();
    }
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory
                                                                    : FileKind::Regular;
    facts.identity = {info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    facts.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // Windows has no permission bits, so a mode is made from the read-only attribute: 0444 or
    // 0666. TakeOverFacts reads it back through the absence of any write bit.
    facts.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // Kept in FILETIME units (100 ns ticks), not the nanoseconds of the POSIX branch, so
    // TakeOverFacts can split it back unchanged.
    facts.modified =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    return {};
}

DWORD AttributesOf(const fs::path& path) {
    return GetFileAttributesW(path.c_str());
}

}  // namespace

std::error_code StatFile(const fs::path& path, FileFacts& facts) {
    facts = {};
    // Only attributes are asked for, and every sharing mode is allowed, so the file opens even
    // while others hold it. Backup semantics lets a folder open as well.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A missing file or folder is not an error: facts stay cleared, and the caller tells it
        // apart by them.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return {};
        }
        return {static_cast<int>(error), std::system_category()};
    }
    const std::error_code error = FactsOfHandle(handle, facts);
    CloseHandle(handle);
    return error;
}

std::error_code StatOpenFile(NativeFile file, FileFacts& facts) {
    return FactsOfHandle(HandleOf(file), facts);
}

std::error_code OpenForReading(const fs::path& path, NativeFile& file) {
    // _SH_DENYNO lets other programs read and write the source meanwhile. _O_NOINHERIT keeps child
    // processes from inheriting the descriptor.
    if (_wsopen_s(&file, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0) != 0) {
        file = kNoFile;
        return LastErrno();
    }
    // Anything that is not a disk file is closed again and refused with invalid_argument, leaving
    // file as kNoFile.
    if (GetFileType(HandleOf(file)) != FILE_TYPE_DISK) {
        _close(file);
        file = kNoFile;
        return std::make_error_code(std::errc::invalid_argument);
    }
    return {};
}

std::error_code CreateNew(const fs::path& path, NativeFile& file) {
    // _O_EXCL fails when the name already exists, so an existing file is never written over.
    // _SH_DENYWR keeps others from writing while the new file is filled.
    if (_wsopen_s(&file, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYWR, _S_IREAD | _S_IWRITE) != 0) {
        file = kNoFile;
        return LastErrno();
    }
    return {};
}

std::error_code Seek(NativeFile file, std::uint64_t offset) {
    return _lseeki64(file, static_cast<__int64>(offset), SEEK_SET) < 0 ? LastErrno()
                                                                       : std::error_code{};
}

std::error_code Read(NativeFile file, void* buffer, std::size_t size, std::size_t& got) {
    // At most kMaxChunk bytes per call: a 3 GiB request reads at most 1 GiB, so the caller loops
    // on got. A zero got with no error is the end of the file.
    const int n = _read(file, buffer, static_cast<unsigned>(size < kMaxChunk ? size : kMaxChunk));
    if (n < 0) {
        got = 0;
        return LastErrno();
    }
    got = static_cast<std::size_t>(n);
    return {};
}

std::error_code Write(NativeFile file, const void* buffer, std::size_t size, std::size_t& put) {
    // A short count is not an error; the caller must write the rest itself.
    const int n = _write(file, buffer, static_cast<unsigned>(size < kMaxChunk ? size : kMaxChunk));
    if (n < 0) {
        put = 0;
        return LastErrno();
    }
    put = static_cast<std::size_t>(n);
    return {};
}

std::error_code FlushToDisk(NativeFile file) {
    return _commit(file) == 0 ? std::error_code{} : LastErrno();
}

// Windows' cache manager writes a file's data out in the background on its own.
void StartWriteBack(NativeFile, std::uint64_t, std::uint64_t) {}

// Owner and group are not carried over on Windows. The read-only attribute is only ever added,
// never cleared.
std::error_code TakeOverFacts(NativeFile file, const FileFacts& like, bool keepTime) {
    const HANDLE handle = HandleOf(file);
    if (keepTime) {
        FILETIME time;
        // The 64-bit tick count is split back into the two halves it was built from in
        // FactsOfHandle.
        time.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(like.modified));
        time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(like.modified) >> 32);
        if (!SetFileTime(handle, nullptr, nullptr, &time)) {
            return LastError();
        }
    }
    if ((like.mode & 0222) == 0) {
        FILE_BASIC_INFO info{};
        if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) {
            return LastError();
        }
        info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
        if (!SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info)) {
            return LastError();
        }
    }
    return {};
}

std::error_code Close(NativeFile file) {
    return _close(file) == 0 ? std::error_code{} : LastErrno();
}

// When the first move fails and the target is read-only, the attribute is lifted and the move
// retried. If that fails too, the attribute is put back, so the target is left as it was.
std::error_code RenameReplacing(const fs::path& from, const fs::path& to) {
    // Unlike a POSIX rename, MoveFile does not replace on its own; write-through makes the new
    // name reach the disk before the call returns.
    constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (MoveFileExW(from.c_str(), to.c_str(), kFlags)) {
        return {};
    }
    std::error_code error = LastError();
    const DWORD attributes = AttributesOf(to);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) {
        return error;
    }
    // A read-only file in the way: the user has agreed that it be replaced.
    SetFileAttributesW(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (MoveFileExW(from.c_str(), to.c_str(), kFlags)) {
        return {};
    }
    error = LastError();
    SetFileAttributesW(to.c_str(), attributes);
    return error;
}

std::error_code HardLink(const fs::path& existing, const fs::path& link) {
    // CreateHardLinkW takes the new name first, the reverse of this function's order.
    return CreateHardLinkW(link.c_str(), existing.c_str(), nullptr) ? std::error_code{}
                                                                    : LastError();
}

std::error_code Remove(const fs::path& path) {
    const DWORD attributes = AttributesOf(path);
    // DeleteFileW refuses a read-only file, so the attribute is lifted first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    return DeleteFileW(path.c_str()) ? std::error_code{} : LastError();
}

std::error_code SetReadOnly(const fs::path& path, bool readOnly) {
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return LastError();
    }
    const DWORD wanted = readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                  : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    // No call is made when the attribute is already as wanted.
    if (wanted == attributes || SetFileAttributesW(path.c_str(), wanted)) {
        return {};
    }
    return LastError();
}

// Nothing is done on Windows: the write-through move and _commit are what make names and data
// reach the disk.
void FlushFolder(const fs::path&) {}

// Counting from 0 to 20 gives 21 tries with 50 ms between them, about one second of waiting for a
// lock file still being deleted. A sharing violation is reported at once as busy.
std::error_code TakeLock(const fs::path& path, NativeFile& file) {
    file = kNoFile;
    // No sharing at all: a second opening fails while this one stands. The system deletes the
    // file when it is closed, whatever ends the process.
    for (int attempt = 0;; ++attempt) {
        const HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            // On success the descriptor owns the handle. On failure the handle is still ours and
            // is closed here.
            file = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR);
            if (file == -1) {
                CloseHandle(handle);
                return LastErrno();
            }
            return {};
        }
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) {
            return std::make_error_code(std::errc::device_or_resource_busy);
        }
        // A lock file that its last holder has just closed is still being deleted for a moment.
        if (error != ERROR_ACCESS_DENIED || attempt == 20) {
            return {static_cast<int>(error), std::system_category()};
        }
        Sleep(50);
    }
}

// Closing deletes the file through FILE_FLAG_DELETE_ON_CLOSE, so the path is not needed.
void ReleaseLock(const fs::path&, NativeFile file) {
    _close(file);
}

// On Windows the whole path is upper-cased, folders included; the POSIX branch upper-cases the
// last name only.
fs::path UpperCasedPath(const fs::path& path) {
    return UpperCaseName(path);
}

#else

namespace {

// The mode keeps the set-id and sticky bits (07777). Time is in nanoseconds: 2 s and 5 ns give
// 2000000005.
std::error_code FactsOfStat(const struct stat& info, FileFacts& facts) {
    facts.kind = S_ISREG(info.st_mode)   ? FileKind::Regular
                 : S_ISDIR(info.st_mode) ? FileKind::Directory
                                         : FileKind::Other;
    facts.identity = {static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
    facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
    facts.owner = static_cast<std::int64_t>(info.st_uid);
    facts.group = static_cast<std::int64_t>(info.st_gid);
    facts.modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return {};
}

}  // namespace

std::error_code StatFile(const fs::path& path, FileFacts& facts) {
    facts = {};
    struct stat info {};
    // stat follows symbolic links. A missing entry, or a path through something that is not a
    // folder, gives no error and cleared facts.
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? std::error_code{} : LastErrno();
    }
    return FactsOfStat(info, facts);
}

std::error_code StatOpenFile(NativeFile file, FileFacts& facts) {
    facts = {};
    struct stat info {};
    if (::fstat(file, &info) != 0) {
        return LastErrno();
    }
    return FactsOfStat(info, facts);
}

std::error_code OpenForReading(const fs::path& path, NativeFile& file) {
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0) {
        return LastErrno();
    }
    struct stat info {};
    // Folders, pipes and devices are refused with invalid_argument, and the descriptor is closed.
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::error_code error =
            S_ISREG(info.st_mode) ? LastErrno() : std::make_error_code(std::errc::invalid_argument);
        ::close(file);
        file = kNoFile;
        return error;
    }
    ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return {};
}

std::error_code CreateNew(const fs::path& path, NativeFile& file) {
    // O_EXCL refuses an existing name, and O_NOFOLLOW a symbolic link. Mode 0600 lasts until
    // TakeOverFacts sets the source's mode.
    file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    return file < 0 ? LastErrno() : std::error_code{};
}

std::error_code Seek(NativeFile file, std::uint64_t offset) {
    return ::lseek(file, static_cast<off_t>(offset), SEEK_SET) < 0 ? LastErrno()
                                                                   : std::error_code{};
}

// A read interrupted by a signal before any data is simply repeated. As on Windows, a zero got is
// the end of the file.
std::error_code Read(NativeFile file, void* buffer, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::read(file, buffer, size < kMaxChunk ? size : kMaxChunk);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR) {
            got = 0;
            return LastErrno();
        }
    }
}

std::error_code Write(NativeFile file, const void* buffer, std::size_t size, std::size_t& put) {
    for (;;) {
        const ssize_t n = ::write(file, buffer, size < kMaxChunk ? size : kMaxChunk);
        if (n >= 0) {
            put = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR) {
            put = 0;
            return LastErrno();
        }
    }
}

std::error_code FlushToDisk(NativeFile file) {
    return ::fsync(file) == 0 ? std::error_code{} : LastErrno();
}

void StartWriteBack(NativeFile file, std::uint64_t offset, std::uint64_t size) {
#ifdef POSIX_FADV_DONTNEED
    // Linux starts writing the range's pages out when told the program needs them no more, and
    // does not wait for the disk. Without it they would wait in memory for fsync: the disk
    // would write nothing while the file is converted, and everything after.
    ::posix_fadvise(file, static_cast<off_t>(offset), static_cast<off_t>(size),
                    POSIX_FADV_DONTNEED);
#else
    (void)file;
    (void)offset;
    (void)size;
#endif
}

// An owner below zero is left as it is. fchmod drops the set-id and sticky bits through the 0777
// mask.
std::error_code TakeOverFacts(NativeFile file, const FileFacts& like, bool keepTime) {
    // The owner first: a change of owner clears the set-id bits that fchmod then sets. Only root
    // may give a file away; for anyone else the file stays theirs.
    if (like.owner >= 0 && ::geteuid() == 0) {
        if (::fchown(file, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0) {
            return LastErrno();
        }
    }
    if (::fchmod(file, static_cast<mode_t>(like.mode & 0777)) != 0) {
        return LastErrno();
    }
    if (keepTime) {
        struct timespec times[2];
        // UTIME_OMIT leaves the access time untouched. The modification time is split back:
        // 2000000005 gives 2 s and 5 ns.
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(like.modified / 1'000'000'000);
        times[1].tv_nsec = static_cast<long>(like.modified % 1'000'000'000);
        if (::futimens(file, times) != 0) {
            return LastErrno();
        }
    }
    return {};
}

std::error_code Close(NativeFile file) {
    return ::close(file) == 0 ? std::error_code{} : LastErrno();
}

std::error_code RenameReplacing(const fs::path& from, const fs::path& to) {
    // POSIX rename replaces an existing target in one step, so the target's name never points at a
    // half-written file.
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : LastErrno();
}

std::error_code HardLink(const fs::path& existing, const fs::path& link) {
    return ::link(existing.c_str(), link.c_str()) == 0 ? std::error_code{} : LastErrno();
}

std::error_code Remove(const fs::path& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code{} : LastErrno();
}

// Nothing to do on POSIX: write permission travels in the mode that TakeOverFacts sets.
std::error_code SetReadOnly(const fs::path&, bool) {
    return {};
}

// Syncing the folder makes new names and renames in it durable. An empty path means the current
// folder.
void FlushFolder(const fs::path& folder) {
    // Best effort: some file systems refuse to open or sync a folder, and the data itself is
    // already on the disk.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::error_code TakeLock(const fs::path& path, NativeFile& file) {
    // The holder removes the file as it lets go, so a lock taken on a file that has just lost
    // its name locks nothing: take it again on the file that stands there now.
    for (;;) {
        file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file < 0) {
            return LastErrno();
        }
        // LOCK_NB fails at once with busy while another holder has the lock, rather than waiting.
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const std::error_code error =
                errno == EWOULDBLOCK ? std::make_error_code(std::errc::device_or_resource_busy)
                                     : LastErrno();
            ::close(file);
            file = kNoFile;
            return error;
        }
        struct stat held {};
        struct stat named {};
        // The lock counts only when the locked file is still the one the path names, compared by
        // device and inode. Otherwise another holder has removed it, and the loop opens the new
        // one.
        if (::fstat(file, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return {};
        }
        ::close(file);
    }
}

// The name goes before the lock is dropped, so a waiter who locks the old file finds its name gone
// and tries again in TakeLock.
void ReleaseLock(const fs::path& path, NativeFile file) {
    ::unlink(path.c_str());
    ::close(file);
}

fs::path UpperCasedPath(const fs::path& path) {
    // Only the last name is upper-cased: on POSIX the folders keep their own spelling.
    return path.parent_path() / UpperCaseName(path.filename());
}

#endif

}  // namespace konwpl::platform
