#include "convert/files/AtomicWrite.h"

#include <cstdint>
#include <string>
#include <vector>

#include "convert/FilePlan.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"
#include "convert/files/FileFacts.h"
#include "convert/files/InputFile.h"

namespace konwpl {

namespace fs = std::filesystem;

using Step = FileError::Step;

namespace {

// The protocol's own renames and deletions, each a counted step. A failure is told as `step`
// on the user's `file` (and its `backup`), which the side files stand for.
void Rename(const fs::path& from, const fs::path& to, Step step, const fs::path& file,
            const fs::path& backup = {}) {
    if (const std::error_code error =
            Attempt(FileStep::Rename, [&] { return platform::RenameReplacing(from, to); })) {
        throw FileError(step, file, error, backup);
    }
    ProtocolStepTaken();
}

void Remove(const fs::path& path, Step step, const fs::path& file) {
    if (const std::error_code error =
            Attempt(FileStep::Remove, [&] { return platform::Remove(path); })) {
        throw FileError(step, file, error);
    }
    ProtocolStepTaken();
}

// A whole copy of `file` at `to`, on the disk before it returns, with the permissions and the
// time of change of `like`: a file system without hard links gets the backup `backup` this way.
void CopyAside(const fs::path& file, const fs::path& to, const platform::FileFacts& like,
               const fs::path& backup) {
    const auto fail = [&](std::error_code error) {
        throw FileError(Step::KeepBackup, file, error, backup);
    };
    InputFile input(file, like.identity);
    platform::NativeFile copy = platform::kNoFile;
    if (const std::error_code error =
            Attempt(FileStep::Create, [&] { return platform::CreateNew(to, copy); })) {
        fail(error);
    }
    ProtocolStepTaken();
    try {
        std::vector<std::uint8_t> block(std::size_t{1} << 20);
        while (const std::size_t got = input.Read(block)) {
            for (std::size_t done = 0; done < got;) {
                std::size_t put = 0;
                if (const std::error_code error = Attempt(FileStep::Write, [&] {
                        return platform::Write(copy, block.data() + done, got - done, put);
                    })) {
                    fail(error);
                }
                if (put == 0) {
                    fail(std::make_error_code(std::errc::no_space_on_device));
                }
                done += put;
            }
            ProtocolStepTaken();
        }
        std::error_code error;
        if ((error = platform::FlushToDisk(copy)) ||
            (error = platform::TakeOverFacts(copy, like, /*keepTime=*/true))) {
            fail(error);
        }
    } catch (const FileError&) {
        platform::Close(copy);
        platform::Remove(to);
        throw;
    }
    if (const std::error_code error = platform::Close(copy)) {
        platform::Remove(to);
        fail(error);
    }
    ProtocolStepTaken();
}

bool Exists(const fs::path& path) {
    platform::FileFacts facts;
    return !platform::StatFile(path, facts) && facts.kind != platform::FileKind::Missing;
}

std::string_view SuffixOf(SideFile which) {
    switch (which) {
        case SideFile::Lock:
            return ".konwpl-lock";
        case SideFile::Temporary:
            return ".konwpl-new";
        case SideFile::OldName:
            return ".konwpl-old";
        case SideFile::PreviousBackup:
            return ".konwpl-prev";
    }
    return {};
}

// A file name may have 255 bytes (POSIX) or 255 UTF-16 units (Windows); a UTF-8 text never
// has fewer bytes than UTF-16 units, so counting bytes keeps both.
constexpr std::size_t kNameLimit = 255;

std::u8string HashText(std::u8string_view text) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char8_t c : text) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    }
    std::u8string hex;
    for (int shift = 60; shift >= 0; shift -= 4) {
        hex += static_cast<char8_t>("0123456789abcdef"[(hash >> shift) & 0xF]);
    }
    return hex;
}

// Puts right what a killed run left beside `file` (see DestinationLock and
// OutputFile::ReplaceKeepingBackup). Every case leaves the file under its own name, its backup
// under the backup's, and none of konwpl's own files. The file itself is never missing at any step
// of a run.
void RecoverInterruptedRun(const fs::path& file) {
    const fs::path backup = BackupPathOf(file);
    const fs::path temporary = SideFilePath(file, SideFile::Temporary);
    const fs::path oldName = SideFilePath(file, SideFile::OldName);
    const fs::path previous = SideFilePath(file, SideFile::PreviousBackup);

    if (Exists(previous)) {
        if (!Exists(backup) || Exists(temporary)) {
            // The new file never took the file's name: the older backup is still the backup.
            Rename(previous, backup, Step::Recover, file);
        } else {
            Remove(previous, Step::Recover,
                   file);  // the older backup that a completed conversion replaced
        }
    }
    // A backup that is only a second name of the file itself keeps nothing.
    if (Exists(backup) && SameFile(backup, file)) {
        Remove(backup, Step::Recover, file);
    }
    // A second name or a copy of the file, which still stands.
    if (Exists(oldName) && Exists(file)) {
        Remove(oldName, Step::Recover, file);
    }
    if (Exists(temporary)) {
        Remove(temporary, Step::Recover, file);
    }
}

}  // namespace

fs::path BackupPathOf(const fs::path& file) {
    fs::path backup = platform::UpperCasedPath(file);
    backup += fs::path(kBackupSuffix);
    return backup;
}

fs::path SideFilePath(const fs::path& destination, SideFile which) {
    const std::u8string name = destination.filename().u8string();
    const std::string_view suffix = SuffixOf(which);
    std::u8string side = u8"." + name;
    if (1 + name.size() + suffix.size() > kNameLimit) {
        // Shortened where a UTF-8 sequence begins, and told apart by a hash of the whole name.
        const std::u8string hash = u8"~" + HashText(name);
        std::size_t keep = kNameLimit - 1 - hash.size() - suffix.size();
        while (keep > 0 && (static_cast<std::uint8_t>(name[keep]) & 0xC0) == 0x80) {
            --keep;
        }
        side = u8"." + name.substr(0, keep) + hash;
    }
    side.append(suffix.begin(), suffix.end());
    return destination.parent_path() / fs::path(side);
}

DestinationLock::DestinationLock(const fs::path& destination)
    : destination_(destination), path_(SideFilePath(destination, SideFile::Lock)) {
    if (const std::error_code error = platform::TakeLock(path_, file_)) {
        file_ = platform::kNoFile;
        if (error == std::errc::device_or_resource_busy) {
            throw FileError(Step::Lock, destination, FileCause::AnotherRun, error);
        }
        throw FileError(Step::Lock, destination, error);
    }
    try {
        RecoverInterruptedRun(destination);
    } catch (...) {
        platform::ReleaseLock(path_, file_);
        throw;
    }
}

DestinationLock::~DestinationLock() {
    platform::ReleaseLock(path_, file_);
}

OutputFile::OutputFile(const DestinationLock& lock, const platform::FileFacts& like, bool keepTime)
    : destination_(lock.destination()),
      temporary_(SideFilePath(lock.destination(), SideFile::Temporary)),
      like_(like),
      keepTime_(keepTime) {
    // The lock's holder removed any temporary file of an earlier run; none can appear since.
    if (const std::error_code error =
            Attempt(FileStep::Create, [&] { return platform::CreateNew(temporary_, file_); })) {
        file_ = platform::kNoFile;
        temporary_.clear();
        throw FileError(Step::Create, destination_, error);
    }
    ProtocolStepTaken();
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() noexcept {
    if (file_ != platform::kNoFile) {
        platform::Close(file_);
        file_ = platform::kNoFile;
    }
    if (!temporary_.empty()) {
        platform::Remove(temporary_);  // read-only or not
        temporary_.clear();
    }
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
    const std::uint64_t offset = written_;
    const std::size_t size = bytes.size();
    while (!bytes.empty()) {
        std::size_t put = 0;
        if (const std::error_code error = Attempt(FileStep::Write, [&] {
                return platform::Write(file_, bytes.data(), bytes.size(), put);
            })) {
            throw FileError(Step::Write, destination_, error);
        }
        if (put == 0) {
            throw FileError(Step::Write, destination_,
                            std::make_error_code(std::errc::no_space_on_device));
        }
        bytes = bytes.subspan(put);
    }
    written_ += size;
    // The disk writes this block while the next one is converted, not all of them at the flush.
    platform::StartWriteBack(file_, offset, size);
    ProtocolStepTaken();
}

void OutputFile::Commit(const FilePlan& plan) {
    Finish();
    if (plan.InPlace()) {
        ReplaceKeepingBackup(*plan.backup);
    } else {
        Replace();
    }
    platform::FlushFolder(destination_.parent_path());
}

// The temporary file complete on the disk, with the source's permissions, and closed.
void OutputFile::Finish() {
    if (const std::error_code error =
            Attempt(FileStep::Flush, [&] { return platform::FlushToDisk(file_); })) {
        throw FileError(Step::Flush, destination_, error);
    }
    if (const std::error_code error = platform::TakeOverFacts(file_, like_, keepTime_)) {
        throw FileError(Step::Write, destination_, error);
    }
    const platform::NativeFile file = file_;
    file_ = platform::kNoFile;
    if (const std::error_code error = platform::Close(file)) {
        throw FileError(Step::Write, destination_, error);
    }
    ProtocolStepTaken();
}

void OutputFile::Replace() {
    Rename(temporary_, destination_, Step::Rename, destination_);
    temporary_.clear();
}

// The file never leaves its own name until the new file takes it in one rename. First it gets a
// second name, which becomes the backup: a hard link, or where the file system has none (FAT and
// some network drives) a copy. An older backup is set aside meanwhile and given up only once the
// new file stands, so that after any failure it is back under its name.
void OutputFile::ReplaceKeepingBackup(const fs::path& backup) {
    const fs::path oldName = SideFilePath(destination_, SideFile::OldName);
    const fs::path previous = SideFilePath(destination_, SideFile::PreviousBackup);
    const platform::FileKind standing = FactsOf(backup).kind;
    if (standing == platform::FileKind::Directory || standing == platform::FileKind::Other) {
        throw FileError(Step::KeepBackup, destination_, FileCause::BackupNameTaken,
                        std::make_error_code(std::errc::file_exists), backup);
    }
    const bool hadBackup = standing == platform::FileKind::Regular;

    if (!Attempt(FileStep::Link, [&] { return platform::HardLink(destination_, oldName); })) {
        ProtocolStepTaken();
    } else {
        CopyAside(destination_, oldName, like_, backup);
    }
    bool setAside = false;
    try {
        if (hadBackup) {
            Rename(backup, previous, Step::KeepBackup, destination_, backup);
            setAside = true;
        }
        Rename(oldName, backup, Step::KeepBackup, destination_, backup);
    } catch (const FileError&) {
        if (setAside) {
            platform::RenameReplacing(previous, backup);
        }
        platform::Remove(oldName);
        throw;
    }
    try {
        Replace();
    } catch (const FileError&) {
        // The file still stands; the backup's name goes back to the older backup.
        if (hadBackup) {
            platform::RenameReplacing(previous, backup);
        } else {
            platform::Remove(backup);
        }
        throw;
    }
    // Left behind only if the system refuses: the next run on this file removes it.
    if (hadBackup && !platform::Remove(previous)) {
        ProtocolStepTaken();
    }
    // A read-only file shares its attribute with the backup's name; the rename cleared it.
    platform::SetReadOnly(backup, (like_.mode & 0222) == 0);
}

}  // namespace konwpl
