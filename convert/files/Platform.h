// The few file services that differ between Windows and the POSIX systems, and nothing else:
// one interface, one file per system behind it (PlatformPosix.cpp, PlatformWindows.cpp), which
// the build chooses. Everything here reports failures as error codes; the file layer raises
// them as FileError.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "convert/files/FileError.h"

namespace konwpl::platform {

// An open file: a C runtime descriptor on both systems.
using NativeFile = int;
inline constexpr NativeFile kNoFile = -1;

enum class FileKind {
    Missing,
    Regular,
    Directory,
    Other,  // a device, a pipe, a socket: never a source, never replaced
};

// What tells one file from another, whatever names it has: device and inode (POSIX), volume
// serial number and file index (Windows).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// What a conversion carries over from a source to the file it writes.
struct FileFacts {
    FileKind kind = FileKind::Missing;
    FileIdentity identity;
    std::uint64_t size = 0;
    // POSIX permission bits; on Windows 0444 for a read-only file and 0666 for any other.
    std::uint32_t mode = 0;
    // The owner and group (POSIX); -1 where the system has none.
    std::int64_t owner = -1;
    std::int64_t group = -1;
    // The time of the last change of its content, in the system's own unit (nanoseconds since
    // 1970 on POSIX, 100-nanosecond ticks since 1601 on Windows): carried over and compared,
    // never computed with.
    std::int64_t modified = 0;
    // The time of the last change of the file itself (its content, its names, its permissions),
    // in the same unit: POSIX's ctime, Windows' ChangeTime.
    std::int64_t changed = 0;
    // Windows' file attributes (read-only, hidden, system, archive...); 0 elsewhere.
    std::uint32_t attributes = 0;
};

// Whether other programs may write a file that is open for reading.
enum class Sharing {
    LetOthersWrite,  // a look at a file that may go on changing (a preview, an inspection)
    NoOtherWriters,  // a source being converted: on Windows no other program may open it for
                     // writing meanwhile, and one that has it open so already makes the
                     // opening fail with a sharing violation (elsewhere nothing is enforced)
};

// The facts of the file at `path`, following symbolic links. A path where nothing stands gives
// kind Missing and no error.
std::error_code StatFile(const std::filesystem::path& path, FileFacts& facts);
// The same for the entry itself: a symbolic link is not followed, and gives kind Other.
std::error_code StatEntry(const std::filesystem::path& path, FileFacts& facts);
std::error_code StatOpenFile(NativeFile file, FileFacts& facts);
// True when `facts` are those of a file that this process's user owns (POSIX); always true on
// Windows, where a folder's permissions decide who may put files into it.
bool OwnedByThisUser(const FileFacts& facts);

// Opens an existing regular file for reading only, letting other programs read it meanwhile
// and, as `sharing` says, write it. Never blocks: a pipe or a device is refused (EINVAL) before
// anything is read.
std::error_code OpenForReading(const std::filesystem::path& path, NativeFile& file,
                               Sharing sharing = Sharing::LetOthersWrite);
// Creates a new file for writing, readable and writable by its owner only (on Windows hidden,
// until TakeOverFacts gives it the attributes it is to have); fails if a file of that name
// exists.
std::error_code CreateNew(const std::filesystem::path& path, NativeFile& file);
// Moves the position of reading to `offset` bytes from the start.
std::error_code Seek(NativeFile file, std::uint64_t offset);
// Reads up to `size` bytes; `got` is 0 at the end of the file.
std::error_code Read(NativeFile file, void* buffer, std::size_t size, std::size_t& got);
// Writes up to `size` bytes; `put` tells how many were written.
std::error_code Write(NativeFile file, const void* buffer, std::size_t size, std::size_t& put);
// Puts the file's data on the disk before the call returns.
std::error_code FlushToDisk(NativeFile file);
// Asks the system to begin putting `size` bytes of a file being written, from `offset`, on the
// disk now, and returns without waiting: the disk then writes while the program works on, and
// FlushToDisk has only the last of the data left to wait for. A hint, with no failure to report.
void StartWriteBack(NativeFile file, std::uint64_t offset, std::uint64_t size);
// Gives a file being written what the file it stands in for had, so that no one may do more
// with the result than with that file. On POSIX, from the source `like` (open as `likeFile`):
// its permission bits and ACL (the mode of `like`, which may have lost its write bits, last),
// its extended attributes, its group where this user may give it (root, or a member of it)
// and, for root, its owner. On Windows, from the file that it will replace, `replaced` (when
// one stands there): its security descriptor's access list and its attributes; else the
// attributes of `like`; read-only as the mode of `like` says, and no longer hidden unless that
// file was. With `keepTime` also the time of change of `like`. The attributes are set last on
// Windows, where a read-only file takes no more writes.
std::error_code TakeOverFacts(NativeFile file, const FileFacts& like, NativeFile likeFile,
                              const std::filesystem::path& replaced, bool keepTime);
std::error_code Close(NativeFile file);
// Puts `bytes` in place of the whole content of a small file open for reading and writing, on
// the disk before the call returns.
std::error_code ReplaceContent(NativeFile file, const void* bytes, std::size_t size);

// Renames `from` to `to`, replacing a file that stands at `to`, read-only or not (Windows
// refuses to replace a read-only file; the caller has the user's leave to replace it).
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
// Swaps the files at `a` and `b` in one step, where the system can (Linux): what stood at `a`
// stands at `b` and the other way round. std::errc::operation_not_supported where it cannot.
std::error_code ExchangeNames(const std::filesystem::path& a, const std::filesystem::path& b);
// Gives the file at `existing` a second name, `link`. Fails where the file system has no hard
// links.
std::error_code HardLink(const std::filesystem::path& existing, const std::filesystem::path& link);
// Deletes the file at `path`, read-only or not.
std::error_code Remove(const std::filesystem::path& path);
// Sets or clears the read-only attribute (Windows); nothing elsewhere, where permission bits
// stay as they were set on the open file.
std::error_code SetReadOnly(const std::filesystem::path& path, bool readOnly);
// Makes a rename inside `folder` survive a power cut, where the system allows it (POSIX); a
// no-op where the rename itself is written through (Windows).
void FlushFolder(const std::filesystem::path& folder);
// True when files can be created in `folder` but never removed or renamed again (an
// append-only folder, Linux's chattr +a): nothing could be put right there afterwards.
bool FolderOnlyGrows(const std::filesystem::path& folder);

// Takes the lock file at `path` for this process alone, creating it if needed, open for reading
// and writing (it holds the run's journal). Another process holding it gives
// std::errc::device_or_resource_busy at once; nothing waits. A lock file that this user does
// not own, or that others may write, is not taken: std::errc::permission_denied. It outlives a
// crash, journal and all. ReleaseLock gives it up and removes the file, if it still stands at
// `path`.
std::error_code TakeLock(const std::filesystem::path& path, NativeFile& file);
void ReleaseLock(const std::filesystem::path& path, NativeFile file);

// The cause of an error code that only this system has (Windows' own codes, such as a sharing
// violation), or none: CauseOf maps the portable errno values itself.
std::optional<FileCause> SystemCause(std::error_code code);
// The system's own text for an error code, in the user's language and as UTF-8, or empty where
// the system has none to give.
std::string SystemText(std::error_code code);

// True where the file system ignores letter case (Windows).
inline constexpr bool kCaseBlindFileSystem =
#ifdef _WIN32
    true;
#else
    false;
#endif

// The path as the engine names files: on Windows the whole path upper-cased, as KV720 does; on
// systems that tell letter case apart only the file name, so that folders are still found.
std::filesystem::path UpperCasedPath(const std::filesystem::path& path);

}  // namespace konwpl::platform
