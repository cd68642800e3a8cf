// The file services on Linux and the other POSIX systems. With PlatformWindows.cpp, the only
// files of the core that include system headers; the build compiles one of the two.
#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#ifdef __linux__
#include <linux/fs.h>
#endif

#include "convert/PathNames.h"
#include "convert/files/Platform.h"

namespace konwpl::platform {

namespace fs = std::filesystem;

namespace {

std::error_code LastErrno() {
    return {errno, std::generic_category()};
}

// One call reads or writes at most this much: Linux moves no more than about 2 GiB at once.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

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
    facts.changed =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    return {};
}

// Collects what libattr could not copy. A file system that has no room for an attribute of
// some kind (ENOTSUP), or an attribute that only the system may set (a security attribute, for
// anyone but root), is no reason to give up a conversion; any other failure is.
struct AttributeErrors {
    error_context context;  // first, so that libattr's pointer to it is a pointer to this
    int error = 0;
};

void NoteAttributeError(error_context* context, const char*, ...) {
    const int error = errno;
    if (error != ENOTSUP && error != EOPNOTSUPP && error != EPERM && error != EACCES) {
        reinterpret_cast<AttributeErrors*>(context)->error = error;
    }
}

const char* QuoteAsItIs(error_context*, const char* text) {
    return text;
}

void FreeNothing(error_context*, const char*) {}

// The group of `like`, where this user may give it: root any, anyone else a group of theirs.
std::error_code TakeOverOwner(NativeFile file, const FileFacts& like) {
    if (like.owner < 0) {
        return {};
    }
    // The owner first: a change of owner clears the set-id bits that the mode then sets.
    if (::geteuid() == 0) {
        if (::fchown(file, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0) {
            return LastErrno();
        }
        return {};
    }
    struct stat info {};
    if (::fstat(file, &info) != 0) {
        return LastErrno();
    }
    if (info.st_gid != static_cast<gid_t>(like.group) &&
        ::fchown(file, static_cast<uid_t>(-1), static_cast<gid_t>(like.group)) != 0 &&
        errno != EPERM) {
        return LastErrno();
    }
    return {};
}

}  // namespace

std::error_code StatFile(const fs::path& path, FileFacts& facts) {
    facts = {};
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? std::error_code{} : LastErrno();
    }
    return FactsOfStat(info, facts);
}

std::error_code StatEntry(const fs::path& path, FileFacts& facts) {
    facts = {};
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? std::error_code{} : LastErrno();
    }
    return FactsOfStat(info, facts);
}

bool OwnedByThisUser(const FileFacts& facts) {
    return facts.owner == static_cast<std::int64_t>(::geteuid());
}

std::error_code StatOpenFile(NativeFile file, FileFacts& facts) {
    facts = {};
    struct stat info {};
    if (::fstat(file, &info) != 0) {
        return LastErrno();
    }
    return FactsOfStat(info, facts);
}

// Nothing stops another program from writing a file here; a change is found when the file is
// looked at again before it is replaced.
std::error_code OpenForReading(const fs::path& path, NativeFile& file, Sharing) {
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0) {
        return LastErrno();
    }
    struct stat info {};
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
    file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    return file < 0 ? LastErrno() : std::error_code{};
}

std::error_code Seek(NativeFile file, std::uint64_t offset) {
    return ::lseek(file, static_cast<off_t>(offset), SEEK_SET) < 0 ? LastErrno()
                                                                   : std::error_code{};
}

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

std::error_code TakeOverFacts(NativeFile file, const FileFacts& like, NativeFile likeFile,
                              const fs::path&, bool keepTime) {
    if (const std::error_code error = TakeOverOwner(file, like)) {
        return error;
    }
    if (likeFile != kNoFile) {
        // The permission bits and the access list together: an ACL that denies the file's group
        // (group::---) lets no more people read the result than the source. Where the result's
        // file system cannot keep an ACL that says more than the bits, this fails.
        if (::perm_copy_fd("", likeFile, "", file, nullptr) != 0) {
            return LastErrno();
        }
        AttributeErrors errors{{NoteAttributeError, QuoteAsItIs, FreeNothing}};
        // The extended attributes but the access lists (just copied) and those that
        // /etc/xattr.conf says not to copy.
        ::attr_copy_fd("", likeFile, "", file, attr_copy_check_permissions, &errors.context);
        if (errors.error != 0) {
            return {errors.error, std::generic_category()};
        }
    }
    if (::fchmod(file, static_cast<mode_t>(like.mode & 0777)) != 0) {
        return LastErrno();
    }
    if (keepTime) {
        struct timespec times[2];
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

std::error_code ReplaceContent(NativeFile file, const void* bytes, std::size_t size) {
    const auto* data = static_cast<const char*>(bytes);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(file, data + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno != EINTR) {
            return LastErrno();
        }
        if (n == 0) {
            return std::make_error_code(std::errc::no_space_on_device);
        }
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (::ftruncate(file, static_cast<off_t>(size)) != 0 || ::fdatasync(file) != 0) {
        return LastErrno();
    }
    return {};
}

std::error_code RenameReplacing(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : LastErrno();
}

std::error_code ExchangeNames(const fs::path& a, const fs::path& b) {
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
        return {};
    }
    // A file system that cannot swap two names says EINVAL; an older kernel ENOSYS.
    return errno == EINVAL || errno == ENOSYS
               ? std::make_error_code(std::errc::operation_not_supported)
               : LastErrno();
#else
    (void)a;
    (void)b;
    return std::make_error_code(std::errc::operation_not_supported);
#endif
}

std::error_code HardLink(const fs::path& existing, const fs::path& link) {
    return ::link(existing.c_str(), link.c_str()) == 0 ? std::error_code{} : LastErrno();
}

std::error_code Remove(const fs::path& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code{} : LastErrno();
}

std::error_code SetReadOnly(const fs::path&, bool) {
    return {};
}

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

bool FolderOnlyGrows(const fs::path& folder) {
#if defined(FS_IOC_GETFLAGS) && defined(FS_APPEND_FL)
    const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    const bool appendOnly = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL);
    ::close(fd);
    return appendOnly;
#else
    (void)folder;
    return false;
#endif
}

std::error_code TakeLock(const fs::path& path, NativeFile& file) {
    // The holder removes the file as it lets go, so a lock taken on a file that has just lost
    // its name locks nothing: take it again on the file that stands there now.
    for (;;) {
        file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file < 0) {
            return LastErrno();
        }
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
        if (::fstat(file, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // Its journal is trusted, so it must be this user's own, written by no one else.
            if (!S_ISREG(held.st_mode) || held.st_uid != ::geteuid() || (held.st_mode & 077) != 0) {
                ::close(file);
                file = kNoFile;
                return std::make_error_code(std::errc::permission_denied);
            }
            return {};
        }
        ::close(file);
    }
}

void ReleaseLock(const fs::path& path, NativeFile file) {
    // A lock file that someone removed meanwhile may have been replaced by another run's.
    struct stat held {};
    struct stat named {};
    if (::fstat(file, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        ::unlink(path.c_str());
    }
    ::close(file);
}

std::optional<FileCause> SystemCause(std::error_code code) {
    // The one errno value of a full disk that std::errc has no name for: the user's quota.
    if (code.category() == std::generic_category() && code.value() == EDQUOT) {
        return FileCause::DiskFull;
    }
    return std::nullopt;
}

// strerror's text, in the language of the locale (the windowed programs take the user's).
std::string SystemText(std::error_code code) {
    return code.message();
}

fs::path UpperCasedPath(const fs::path& path) {
    return path.parent_path() / UpperCaseName(path.filename());
}

}  // namespace konwpl::platform
