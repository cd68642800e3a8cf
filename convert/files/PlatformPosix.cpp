// The file services on Linux and the other POSIX systems. With PlatformWindows.cpp, the only
// files of the core that include system headers; the build compiles one of the two.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : LastErrno();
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
        if (::fstat(file, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return {};
        }
        ::close(file);
    }
}

void ReleaseLock(const fs::path& path, NativeFile file) {
    ::unlink(path.c_str());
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
