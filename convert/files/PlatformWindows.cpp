// The file services on Windows, through its wide (UTF-16) calls. With PlatformPosix.cpp, the
// only files of the core that include system headers; the build compiles one of the two.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cerrno>
#include <cstdlib>

#include "convert/PathNames.h"
#include "convert/files/Platform.h"

namespace konwpl::platform {

namespace fs = std::filesystem;

namespace {

// One read or write of the C runtime takes at most this much (it counts in an unsigned int).
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

std::error_code LastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

// Each call of the C runtime starts with no system error noted, so that CrtError can tell
// whether the system gave one.
void ClearCrtError() {
    _doserrno = 0;
}

// The failure of a call of the C runtime: the system's own code where the runtime had one from
// the system (a sharing violation, which errno can only call EACCES), else errno.
std::error_code CrtError() {
    const unsigned long system = _doserrno;
    if (system != 0) {
        return {static_cast<int>(system), std::system_category()};
    }
    return {errno, std::generic_category()};
}

// Windows refuses to rename over or to delete a file that another program holds open with
// ERROR_ACCESS_DENIED, as it refuses a file that the user may not change. Opening the file for
// deletion, sharing everything, tells the two apart: a program that holds it without sharing
// its deletion (KV720 with its data open) makes that fail with a sharing violation.
std::error_code HeldOrDenied(std::error_code error, const fs::path& path) {
    if (error.value() != ERROR_ACCESS_DENIED) {
        return error;
    }
    const HANDLE handle =
        CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return error;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION
               ? std::error_code(ERROR_SHARING_VIOLATION, std::system_category())
               : error;
}

HANDLE HandleOf(NativeFile file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(file));
}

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
    facts.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    facts.modified =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    facts.attributes = info.dwFileAttributes;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return LastError();
    }
    facts.changed = basic.ChangeTime.QuadPart;
    return {};
}

DWORD AttributesOf(const fs::path& path) {
    return GetFileAttributesW(path.c_str());
}

std::error_code StatPath(const fs::path& path, FileFacts& facts, DWORD flags) {
    facts = {};
    const HANDLE handle = CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return {};
        }
        return {static_cast<int>(error), std::system_category()};
    }
    const std::error_code error = FactsOfHandle(handle, facts);
    CloseHandle(handle);
    if (!error && (flags & FILE_FLAG_OPEN_REPARSE_POINT) &&
        (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        facts.kind = FileKind::Other;  // a link, not followed
    }
    return error;
}

// A handle of the system taken over by the C runtime, which closes it with the descriptor.
std::error_code Descriptor(HANDLE handle, int flags, NativeFile& file) {
    ClearCrtError();
    file = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (file == -1) {
        const std::error_code error = CrtError();
        CloseHandle(handle);
        file = kNoFile;
        return error;
    }
    return {};
}

// The attributes that a file keeps when it is replaced, as Windows' own ReplaceFile keeps them.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The access list of the file at `replaced`, given to the open file `handle`: no one may do more
// with the new file than with the one it replaces. A file system without access lists (FAT)
// has none to give.
std::error_code TakeOverAccessList(HANDLE handle, const fs::path& replaced) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD got =
        GetNamedSecurityInfoW(replaced.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &list, nullptr, &descriptor);
    if (got != ERROR_SUCCESS) {
        return got == ERROR_NOT_SUPPORTED || got == ERROR_INVALID_FUNCTION
                   ? std::error_code{}
                   : std::error_code(static_cast<int>(got), std::system_category());
    }
    // No list at all (FAT keeps none) lets everyone do everything: the new file has that too.
    if (list == nullptr) {
        LocalFree(descriptor);
        return {};
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // A list that inherits nothing from the folder stays so; one that inherits takes what the
    // folder gives, as the replaced file did.
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD set =
        SetSecurityInfo(handle, SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr);
    LocalFree(descriptor);
    if (set == ERROR_SUCCESS) {
        return {};
    }
    // The file system holds no lists: the caller tells the user that the file's permissions
    // could not be kept there.
    return set == ERROR_NOT_SUPPORTED || set == ERROR_INVALID_FUNCTION
               ? std::make_error_code(std::errc::operation_not_supported)
               : std::error_code(static_cast<int>(set), std::system_category());
}

}  // namespace

std::error_code StatFile(const fs::path& path, FileFacts& facts) {
    return StatPath(path, facts, 0);
}

std::error_code StatEntry(const fs::path& path, FileFacts& facts) {
    return StatPath(path, facts, FILE_FLAG_OPEN_REPARSE_POINT);
}

bool OwnedByThisUser(const FileFacts&) {
    return true;
}

std::error_code StatOpenFile(NativeFile file, FileFacts& facts) {
    return FactsOfHandle(HandleOf(file), facts);
}

std::error_code OpenForReading(const fs::path& path, NativeFile& file, Sharing sharing) {
    file = kNoFile;
    // Others may read it, and rename it (as this program does in place: the name of a file
    // being converted becomes its backup's); write it only when `sharing` lets them.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE |
                        (sharing == Sharing::LetOthersWrite ? FILE_SHARE_WRITE : 0);
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return std::make_error_code(std::errc::invalid_argument);
    }
    return Descriptor(handle, _O_RDONLY | _O_BINARY | _O_NOINHERIT, file);
}

std::error_code CreateNew(const fs::path& path, NativeFile& file) {
    file = kNoFile;
    // Hidden, so that no file list shows it, until it is given the attributes of the file it
    // will replace; WRITE_DAC, so that it can be given that file's access list.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    return Descriptor(handle, _O_WRONLY | _O_BINARY | _O_NOINHERIT, file);
}

std::error_code Seek(NativeFile file, std::uint64_t offset) {
    ClearCrtError();
    return _lseeki64(file, static_cast<__int64>(offset), SEEK_SET) < 0 ? CrtError()
                                                                       : std::error_code{};
}

std::error_code Read(NativeFile file, void* buffer, std::size_t size, std::size_t& got) {
    ClearCrtError();
    const int n = _read(file, buffer, static_cast<unsigned>(size < kMaxChunk ? size : kMaxChunk));
    if (n < 0) {
        got = 0;
        return CrtError();
    }
    got = static_cast<std::size_t>(n);
    return {};
}

std::error_code Write(NativeFile file, const void* buffer, std::size_t size, std::size_t& put) {
    ClearCrtError();
    const int n = _write(file, buffer, static_cast<unsigned>(size < kMaxChunk ? size : kMaxChunk));
    if (n < 0) {
        put = 0;
        return CrtError();
    }
    put = static_cast<std::size_t>(n);
    return {};
}

std::error_code FlushToDisk(NativeFile file) {
    ClearCrtError();
    return _commit(file) == 0 ? std::error_code{} : CrtError();
}

// Windows' cache manager writes a file's data out in the background on its own.
void StartWriteBack(NativeFile, std::uint64_t, std::uint64_t) {}

std::error_code TakeOverFacts(NativeFile file, const FileFacts& like, NativeFile,
                              const fs::path& replaced, bool keepTime) {
    const HANDLE handle = HandleOf(file);
    if (keepTime) {
        FILETIME time;
        time.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(like.modified));
        time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(like.modified) >> 32);
        if (!SetFileTime(handle, nullptr, nullptr, &time)) {
            return LastError();
        }
    }
    DWORD attributes = like.attributes;
    if (!replaced.empty()) {
        if (const DWORD standing = AttributesOf(replaced); standing != INVALID_FILE_ATTRIBUTES) {
            if (const std::error_code error = TakeOverAccessList(handle, replaced)) {
                return error;
            }
            attributes = standing;
        }
    }
    attributes &= kKeptAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    if ((like.mode & 0222) == 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) {
        return LastError();
    }
    info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info)) {
        return LastError();
    }
    return {};
}

std::error_code Close(NativeFile file) {
    ClearCrtError();
    return _close(file) == 0 ? std::error_code{} : CrtError();
}

std::error_code ReplaceContent(NativeFile file, const void* bytes, std::size_t size) {
    const HANDLE handle = HandleOf(file);
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
        return LastError();
    }
    const auto* data = static_cast<const char*>(bytes);
    for (std::size_t done = 0; done < size;) {
        DWORD put = 0;
        if (!WriteFile(handle, data + done, static_cast<DWORD>(size - done), &put, nullptr)) {
            return LastError();
        }
        done += put;
    }
    if (!SetEndOfFile(handle) || !FlushFileBuffers(handle)) {
        return LastError();
    }
    return {};
}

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
        return HeldOrDenied(HeldOrDenied(error, to), from);
    }
    // A read-only file in the way: the user has agreed that it be replaced.
    SetFileAttributesW(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (MoveFileExW(from.c_str(), to.c_str(), kFlags)) {
        return {};
    }
    error = LastError();
    SetFileAttributesW(to.c_str(), attributes);
    return HeldOrDenied(HeldOrDenied(error, to), from);
}

// Windows has no call that swaps two names.
std::error_code ExchangeNames(const fs::path&, const fs::path&) {
    return std::make_error_code(std::errc::operation_not_supported);
}

std::error_code HardLink(const fs::path& existing, const fs::path& link) {
    return CreateHardLinkW(link.c_str(), existing.c_str(), nullptr) ? std::error_code{}
                                                                    : LastError();
}

std::error_code Remove(const fs::path& path) {
    const DWORD attributes = AttributesOf(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    return DeleteFileW(path.c_str()) ? std::error_code{} : HeldOrDenied(LastError(), path);
}

std::error_code SetReadOnly(const fs::path& path, bool readOnly) {
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return LastError();
    }
    const DWORD wanted = readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                  : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    if (wanted == attributes || SetFileAttributesW(path.c_str(), wanted)) {
        return {};
    }
    return LastError();
}

void FlushFolder(const fs::path&) {}

bool FolderOnlyGrows(const fs::path&) {
    return false;
}

std::error_code TakeLock(const fs::path& path, NativeFile& file) {
    file = kNoFile;
    // No sharing at all: a second opening fails while this one stands. The file stays after a
    // crash, with the journal in it, for the next run; DELETE, so that its holder can remove it
    // as it lets go.
    for (int attempt = 0;; ++attempt) {
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return Descriptor(handle, _O_RDWR | _O_BINARY | _O_NOINHERIT, file);
        }
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) {
            return std::make_error_code(std::errc::device_or_resource_busy);
        }
        // A lock file that its last holder has just removed is still being deleted for a moment.
        if (error != ERROR_ACCESS_DENIED || attempt == 20) {
            return {static_cast<int>(error), std::system_category()};
        }
        Sleep(50);
    }
}

// Removed as it is closed, by the handle that holds it: no other run can have taken it since.
void ReleaseLock(const fs::path&, NativeFile file) {
    FILE_DISPOSITION_INFO remove{};
    remove.DeleteFile = TRUE;
    SetFileInformationByHandle(HandleOf(file), FileDispositionInfo, &remove, sizeof remove);
    _close(file);
}

std::optional<FileCause> SystemCause(std::error_code code) {
    if (code.category() != std::system_category()) {
        return std::nullopt;  // an errno value of the C runtime
    }
    switch (static_cast<DWORD>(code.value())) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:  // a range of the file locked by the program that has it open
        case ERROR_USER_MAPPED_FILE:
            return FileCause::InUse;
        case ERROR_ACCESS_DENIED:
        case ERROR_NETWORK_ACCESS_DENIED:
            return FileCause::NoPermission;
        case ERROR_WRITE_PROTECT:
            return FileCause::ReadOnly;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return FileCause::DiskFull;
        case ERROR_FILENAME_EXCED_RANGE:
            return FileCause::PathTooLong;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return FileCause::NotFound;
        case ERROR_CRC:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_WRITE_FAULT:
        case ERROR_READ_FAULT:
        case ERROR_IO_DEVICE:
            return FileCause::DiskError;
        default:
            return FileCause::Other;
    }
}

// Windows' own text in its own language, from UTF-16: the narrow text of the C++ library is in
// the ANSI code page, whose Polish letters a UTF-8 reader shows as marks of broken text.
std::string SystemText(std::error_code code) {
    if (code.category() != std::system_category()) {
        return {};  // the C runtime's texts are English only
    }
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
        nullptr);
    std::wstring text(buffer, length);
    LocalFree(buffer);
    // Without the line break and the full stop that end it, since it stands inside a sentence.
    while (!text.empty() && (text.back() == L'.' || text.back() == L'\r' || text.back() == L'\n' ||
                             text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        return {};
    }
    const int wide = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

fs::path UpperCasedPath(const fs::path& path) {
    return UpperCaseName(path);
}

}  // namespace konwpl::platform
