#include "convert/FileServices.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/FileError.h"
#include "convert/PathNames.h"

namespace konwpl {

namespace fs = std::filesystem;

namespace {

// Countdown per step until an injected fault: 0 means none planned.
std::array<int, 8> gFaults{};
int gStopDeadAfter = 0;
int gStepsTaken = 0;

bool Faulted(FileStep step, std::error_code& error) {
    int& countdown = gFaults[static_cast<std::size_t>(step)];
    if (countdown > 0 && --countdown == 0) {
        error = std::make_error_code(std::errc::io_error);
        return true;
    }
    return false;
}

// One step of the writing protocol has left its mark on the disk.
void StepTaken() {
    ++gStepsTaken;
    if (gStepsTaken == gStopDeadAfter) {
        std::fflush(nullptr);
        std::_Exit(99);
    }
}

[[noreturn]] void Fail(const std::string& what, const fs::path& path, std::error_code error) {
    throw FileError(what + " " + DisplayPath(path) + ": " + error.message(), error);
}

// Runs `step` unless a fault is planned for it.
template <class Step>
std::error_code Attempt(FileStep kind, Step&& step) {
    std::error_code error;
    return Faulted(kind, error) ? error : step();
}

// The protocol's own renames, links and deletions: each a counted step, each failure named.
void Rename(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (Faulted(FileStep::Rename, error) || (error = platform::RenameReplacing(from, to))) {
        throw FileError("Cannot rename file " + DisplayPath(from) + " to " + DisplayPath(to) +
                            ": " + error.message(),
                        error);
    }
    StepTaken();
}

void Remove(const fs::path& path) {
    std::error_code error;
    if (Faulted(FileStep::Remove, error) || (error = platform::Remove(path))) {
        Fail("Cannot delete file", path, error);
    }
    StepTaken();
}

// A whole copy of `from` at `to`, on the disk before it returns, with the permissions and the
// time of change of `like`: a file system without hard links gets its backup this way.
void CopyAside(const fs::path& from, const fs::path& to, const platform::FileFacts& like) {
    InputFile input(from, like.identity);
    platform::NativeFile file = platform::kNoFile;
    std::error_code error =
        Attempt(FileStep::Create, [&] { return platform::CreateNew(to, file); });
    if (error) {
        Fail("Cannot create file", to, error);
    }
    StepTaken();
    try {
        std::vector<std::uint8_t> block(std::size_t{1} << 20);
        while (const std::size_t got = input.Read(block)) {
            for (std::size_t done = 0; done < got;) {
                std::size_t put = 0;
                if ((error = Attempt(FileStep::Write, [&] {
                         return platform::Write(file, block.data() + done, got - done, put);
                     }))) {
                    Fail("Cannot write file", to, error);
                }
                if (put == 0) {
                    Fail("Cannot write file", to,
                         std::make_error_code(std::errc::no_space_on_device));
                }
                done += put;
            }
            StepTaken();
        }
        if ((error = platform::FlushToDisk(file)) ||
            (error = platform::TakeOverFacts(file, like, /*keepTime=*/true))) {
            Fail("Cannot write file", to, error);
        }
    } catch (const FileError&) {
        platform::Close(file);
        platform::Remove(to);
        throw;
    }
    if ((error = platform::Close(file))) {
        platform::Remove(to);
        Fail("Cannot write file", to, error);
    }
    StepTaken();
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

// Puts right what a killed run left beside `file` (see DestinationLock and CommitInPlace). Every
// case leaves the file under its own name, its backup under the backup's, and none of konwpl's
// own files. The file itself is never missing at any step of a run.
void RecoverInterruptedRun(const fs::path& file) {
    const fs::path backup = BackupPathOf(file);
    const fs::path temporary = SideFilePath(file, SideFile::Temporary);
    const fs::path oldName = SideFilePath(file, SideFile::OldName);
    const fs::path previous = SideFilePath(file, SideFile::PreviousBackup);

    if (Exists(previous)) {
        if (!Exists(backup) || Exists(temporary)) {
            // The new file never took the file's name: the older backup is still the backup.
            Rename(previous, backup);
        } else {
            Remove(previous);  // the older backup that a completed conversion replaced
        }
    }
    // A backup that is only a second name of the file itself keeps nothing.
    if (Exists(backup) && SameFile(backup, file)) {
        Remove(backup);
    }
    // A second name or a copy of the file, which still stands.
    if (Exists(oldName) && Exists(file)) {
        Remove(oldName);
    }
    if (Exists(temporary)) {
        Remove(temporary);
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

platform::FileFacts FactsOf(const fs::path& path) {
    platform::FileFacts facts;
    if (const std::error_code error = platform::StatFile(path, facts)) {
        Fail("Cannot open file", path, error);
    }
    return facts;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    platform::FileFacts first;
    platform::FileFacts second;
    return !platform::StatFile(a, first) && !platform::StatFile(b, second) &&
           first.kind != platform::FileKind::Missing &&
           second.kind != platform::FileKind::Missing && first.identity == second.identity;
}

bool FileExists(const fs::path& path) {
    platform::FileFacts facts;
    return !platform::StatFile(path, facts) && facts.kind != platform::FileKind::Missing &&
           facts.kind != platform::FileKind::Directory;
}

void InjectFileFault(FileStep step, int nth) {
    gFaults[static_cast<std::size_t>(step)] = nth;
}

void ClearFileFaults() {
    gFaults.fill(0);
}

void StopDeadAfterStep(int nth) {
    gStopDeadAfter = nth;
}

int ProtocolStepsTaken() {
    return gStepsTaken;
}

InputFile::InputFile(const fs::path& path, const std::optional<platform::FileIdentity>& expected)
    : path_(path) {
    std::error_code error =
        Attempt(FileStep::OpenRead, [&] { return platform::OpenForReading(path, file_); });
    if (error) {
        file_ = platform::kNoFile;
        if (error == std::errc::invalid_argument) {
            throw FileError("Cannot open file " + DisplayPath(path) + ": not a regular file",
                            error);
        }
        Fail("Cannot open file", path, error);
    }
    platform::FileFacts facts;
    if ((error = platform::StatOpenFile(file_, facts))) {
        Close();
        Fail("Cannot read file", path, error);
    }
    if (expected && facts.identity != *expected) {
        Close();
        throw FileError("Cannot open file " + DisplayPath(path) +
                            ": another file has taken its place meanwhile",
                        std::make_error_code(std::errc::no_such_file_or_directory));
    }
    size_ = facts.size;
}

InputFile::~InputFile() {
    if (file_ != platform::kNoFile) {
        platform::Close(file_);
    }
}

std::size_t InputFile::Read(std::span<std::uint8_t> buffer) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        std::size_t got = 0;
        std::error_code error;
        if (Faulted(FileStep::Read, error) ||
            (error = platform::Read(file_, buffer.data() + total, buffer.size() - total, got))) {
            Fail("Cannot read file", path_, error);
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

void InputFile::Seek(std::uint64_t offset) {
    if (const std::error_code error = platform::Seek(file_, offset)) {
        Fail("Cannot read file", path_, error);
    }
}

void InputFile::ReadExactly(std::span<std::uint8_t> buffer) {
    if (Read(buffer) != buffer.size()) {
        Fail("Cannot read file", path_, std::make_error_code(std::errc::io_error));
    }
}

void InputFile::Close() {
    if (file_ == platform::kNoFile) {
        return;
    }
    const platform::NativeFile file = file_;
    file_ = platform::kNoFile;
    if (const std::error_code error = platform::Close(file)) {
        Fail("Cannot close file", path_, error);
    }
}

DestinationLock::DestinationLock(const fs::path& destination)
    : destination_(destination), path_(SideFilePath(destination, SideFile::Lock)) {
    if (const std::error_code error = platform::TakeLock(path_, file_)) {
        file_ = platform::kNoFile;
        if (error == std::errc::device_or_resource_busy) {
            throw FileError("Plik " + DisplayPath(destination) +
                                " jest właśnie zapisywany przez inne uruchomienie programu. "
                                "Niczego nie zmieniono; spróbuj ponownie, gdy tamto się skończy.",
                            error);
        }
        Fail("Cannot create file", destination, error);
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
        Fail("Cannot create file", destination_, error);
    }
    StepTaken();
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
        std::error_code error;
        if (Faulted(FileStep::Write, error) ||
            (error = platform::Write(file_, bytes.data(), bytes.size(), put))) {
            Fail("Cannot write file", destination_, error);
        }
        if (put == 0) {
            Fail("Cannot write file", destination_,
                 std::make_error_code(std::errc::no_space_on_device));
        }
        bytes = bytes.subspan(put);
    }
    written_ += size;
    // The disk writes this block while the next one is converted, not all of them at the flush.
    platform::StartWriteBack(file_, offset, size);
    StepTaken();
}

// The temporary file complete on the disk, with the source's permissions, and closed.
void OutputFile::Finish() {
    std::error_code error = Attempt(FileStep::Flush, [&] { return platform::FlushToDisk(file_); });
    if (error || (error = platform::TakeOverFacts(file_, like_, keepTime_))) {
        Fail("Cannot write file", destination_, error);
    }
    const platform::NativeFile file = file_;
    file_ = platform::kNoFile;
    if ((error = platform::Close(file))) {
        Fail("Cannot write file", destination_, error);
    }
    StepTaken();
}

void OutputFile::Commit() {
    Finish();
    Rename(temporary_, destination_);
    temporary_.clear();
    platform::FlushFolder(destination_.parent_path());
}

// The file never leaves its own name until the new file takes it in one rename. First it gets a
// second name, which becomes the backup: a hard link, or where the file system has none (FAT and
// some network drives) a copy. An older backup is set aside meanwhile and given up only once the
// new file stands, so that after any failure it is back under its name.
void OutputFile::CommitInPlace(const fs::path& backup) {
    Finish();
    const fs::path oldName = SideFilePath(destination_, SideFile::OldName);
    const fs::path previous = SideFilePath(destination_, SideFile::PreviousBackup);
    const platform::FileKind standing = FactsOf(backup).kind;
    if (standing == platform::FileKind::Directory || standing == platform::FileKind::Other) {
        throw FileError("Cannot rename file " + DisplayPath(destination_) + " to " +
                            DisplayPath(backup) + ": a folder or a device has that name",
                        std::make_error_code(std::errc::file_exists));
    }
    const bool hadBackup = standing == platform::FileKind::Regular;

    if (!Attempt(FileStep::Link, [&] { return platform::HardLink(destination_, oldName); })) {
        StepTaken();
    } else {
        CopyAside(destination_, oldName, like_);
    }
    bool setAside = false;
    try {
        if (hadBackup) {
            Rename(backup, previous);
            setAside = true;
        }
        Rename(oldName, backup);
    } catch (const FileError&) {
        if (setAside) {
            platform::RenameReplacing(previous, backup);
        }
        platform::Remove(oldName);
        throw;
    }
    try {
        Rename(temporary_, destination_);
    } catch (const FileError&) {
        // The file still stands; the backup's name goes back to the older backup.
        if (hadBackup) {
            platform::RenameReplacing(previous, backup);
        } else {
            platform::Remove(backup);
        }
        throw;
    }
    temporary_.clear();
    // Left behind only if the system refuses: the next run on this file removes it.
    if (hadBackup && !platform::Remove(previous)) {
        StepTaken();
    }
    // A read-only file shares its attribute with the backup's name; the rename cleared it.
    platform::SetReadOnly(backup, (like_.mode & 0222) == 0);
    platform::FlushFolder(destination_.parent_path());
}

BlockStream::BlockStream(InputFile& input, OutputFile& output, std::size_t blockBytes,
                         std::uint64_t length, std::size_t roomBytes)
    : input_(input), output_(output), blockBytes_(blockBytes), length_(length) {
    for (Block& block : blocks_) {
        block.reserve(std::max(blockBytes, roomBytes));
        empty_.push_back(&block);
    }
    reader_ = std::thread([this] { ReadBlocks(); });
    writer_ = std::thread([this] { WriteBlocks(); });
}

BlockStream::~BlockStream() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
    writer_.join();
}

void BlockStream::RaiseFailure() {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

std::vector<std::uint8_t>* BlockStream::Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !read_.empty() || endOfFile_ || failure_; });
    RaiseFailure();
    if (read_.empty()) {
        return nullptr;
    }
    current_ = read_.front();
    read_.pop_front();
    return current_;
}

void BlockStream::Write() {
    {
        const std::lock_guard lock(mutex_);
        convert_.push_back(current_);
        current_ = nullptr;
    }
    changed_.notify_all();
}

void BlockStream::Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (convert_.empty() && !writing_) || failure_; });
    RaiseFailure();
}

void BlockStream::ReadBlocks() {
    std::uint64_t done = 0;
    std::unique_lock lock(mutex_);
    while (!endOfFile_) {
        changed_.wait(lock, [this] { return !empty_.empty() || stopping_ || failure_; });
        if (stopping_ || failure_) {
            return;
        }
        Block& block = *empty_.front();
        empty_.pop_front();
        lock.unlock();
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes_, length_ - done));
        std::exception_ptr failure;
        try {
            block.resize(wanted);
            if (length_ == kToTheEnd) {
                block.resize(input_.Read(block));
            } else {
                input_.ReadExactly(block);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done += block.size();
        lock.lock();
        if (failure) {
            failure_ = failure;
        } else {
            // A block shorter than asked for is the last one; an empty one is not a block.
            endOfFile_ = block.size() < wanted || done == length_;
            (block.empty() ? empty_ : read_).push_back(&block);
        }
        changed_.notify_all();
    }
}

void BlockStream::WriteBlocks() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !convert_.empty() || stopping_ || failure_; });
        if (stopping_ || failure_) {
            return;
        }
        Block& block = *convert_.front();
        convert_.pop_front();
        writing_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            output_.Write(block);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        writing_ = false;
        if (failure) {
            failure_ = failure;
        } else {
            empty_.push_back(&block);
        }
        changed_.notify_all();
    }
}

}  // namespace konwpl
