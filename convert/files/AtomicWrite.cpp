#include "convert/files/AtomicWrite.h"

#include <cstdint>
#include <string>
#include <vector>

#include "convert/FilePlan.h"
#include "convert/PathNames.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"
#include "convert/files/FileFacts.h"
#include "convert/files/InputFile.h"

namespace konwpl {

namespace fs = std::filesystem;

using platform::FileFacts;
using platform::FileKind;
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

// What stands at `path` itself, a link not followed: side files are never links.
FileFacts EntryAt(const fs::path& path, const fs::path& file) {
    FileFacts facts;
    if (const std::error_code error = platform::StatEntry(path, facts)) {
        throw FileError(Step::Recover, file, error);
    }
    return facts;
}

bool There(const FileFacts& facts) {
    return facts.kind != FileKind::Missing;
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

// Puts right what a killed run left beside `file`, as far as its journal proves it (see
// DestinationLock and OutputFile::ReplaceKeepingBackup): the file under its own name, its
// backup under the backup's, and none of konwpl's own files. The file itself is never missing
// at any step of a run. A side file is moved or removed only when the journal proves it the
// run's, and removed only when nothing is lost with it: the run's new content that never took
// the file's name, or a second name or copy of a file that still stands. Returns the side files
// left as they were.
std::vector<fs::path> RecoverInterruptedRun(const fs::path& file, const Journal& journal) {
    const fs::path backupPath = BackupPathOf(file);
    const fs::path temporaryPath = SideFilePath(file, SideFile::Temporary);
    const fs::path oldNamePath = SideFilePath(file, SideFile::OldName);
    const fs::path previousPath = SideFilePath(file, SideFile::PreviousBackup);

    const FileFacts now = EntryAt(file, file);
    FileFacts backup = EntryAt(backupPath, file);
    const FileFacts temporary = EntryAt(temporaryPath, file);
    const FileFacts oldName = EntryAt(oldNamePath, file);
    const FileFacts previous = EntryAt(previousPath, file);

    const auto same = [](const FileFacts& a, const FileFacts& b) {
        return There(a) && There(b) && a.identity == b.identity;
    };
    // The new file took the file's name: the conversion was complete.
    const bool committed = journal.temporary.state == MadeFile::State::Made &&
                           now.kind == FileKind::Regular &&
                           now.identity == journal.temporary.identity;
    // A whole copy of the file read, kept as its backup (the copy is renamed so only once it is
    // complete).
    const bool backupIsCopy =
        journal.copy.state == MadeFile::State::Made && journal.copy.Matches(backup);
    std::vector<fs::path> left;

    if (There(previous)) {
        if (!journal.previous || !journal.previous->Matches(previous)) {
            left.push_back(previousPath);
        } else if (committed || same(backup, previous)) {
            // The older backup given up for the new one, or a second name of the backup.
            Remove(previousPath, Step::Recover, file);
        } else if (!There(backup) || same(backup, now) || (There(now) && backupIsCopy)) {
            // The new file never took the file's name: the older backup is still the backup, and
            // at most a second name or a copy of the file stands in its place.
            Rename(previousPath, backupPath, Step::Recover, file);
            backup = EntryAt(backupPath, file);
        } else {
            left.push_back(previousPath);
            left.push_back(backupPath);
        }
    }
    // A backup that is only a second name of the file itself keeps nothing.
    if (same(backup, now)) {
        Remove(backupPath, Step::Recover, file);
        backup = {};
    }
    // A second name of the file, or a copy of it while it still stands unconverted.
    if (There(oldName)) {
        if (same(oldName, now) || (There(now) && !committed && journal.copy.Matches(oldName))) {
            Remove(oldNamePath, Step::Recover, file);
        } else {
            left.push_back(oldNamePath);
        }
    }
    if (There(temporary)) {
        // After the new file and the file read had swapped names, the temporary name holds the
        // file read, which the backup keeps too.
        const bool originalKept =
            journal.original && journal.original->Matches(temporary) &&
            (same(backup, temporary) || same(now, temporary) ||
             (journal.copy.state == MadeFile::State::Made && journal.copy.Matches(backup)));
        if (journal.temporary.Matches(temporary) || originalKept) {
            Remove(temporaryPath, Step::Recover, file);
        } else {
            left.push_back(temporaryPath);
        }
    }
    return left;
}

// The side files of `file` that stand there at all.
std::vector<fs::path> SideFilesStanding(const fs::path& file) {
    std::vector<fs::path> standing;
    for (const SideFile which :
         {SideFile::Temporary, SideFile::OldName, SideFile::PreviousBackup}) {
        const fs::path path = SideFilePath(file, which);
        if (There(EntryAt(path, file))) {
            standing.push_back(path);
        }
    }
    return standing;
}

// The text of the lock file, up to a size no journal reaches.
std::string LockFileText(platform::NativeFile file) {
    std::string text(64 * 1024, '\0');
    std::size_t total = 0;
    if (platform::Seek(file, 0)) {
        return {};
    }
    while (total < text.size()) {
        std::size_t got = 0;
        if (platform::Read(file, text.data() + total, text.size() - total, got) || got == 0) {
            break;
        }
        total += got;
    }
    text.resize(total);
    return text;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    return a.parent_path() == b.parent_path() ||
           (platform::kCaseBlindFileSystem &&
            UpperCaseName(a.parent_path()) == UpperCaseName(b.parent_path()));
}

}  // namespace

fs::path BackupPathOf(const fs::path& file) {
    fs::path backup = platform::UpperCasedPath(file);
    backup += fs::path(kBackupSuffix);
    return backup;
}

fs::path SideFilePath(const fs::path& destination, SideFile which) {
    const std::u8string name = which == SideFile::Lock
                                   ? UpperCaseText(destination.filename().u8string())
                                   : destination.filename().u8string();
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

bool IsSideFile(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    for (const SideFile kind :
         {SideFile::Lock, SideFile::Temporary, SideFile::OldName, SideFile::PreviousBackup}) {
        // Every side file of a kind begins with a dot and ends as that of a file named "x" does,
        // the shortened ones too: the kind's suffix follows ".x".
        const std::u8string sample = SideFilePath(u8"x", kind).u8string();
        const std::u8string_view suffix = std::u8string_view(sample).substr(2);
        if (name.size() > 1 + suffix.size() && name.front() == u8'.' && name.ends_with(suffix)) {
            return true;
        }
    }
    return false;
}

DestinationLock::DestinationLock(const fs::path& destination)
    : destination_(destination), path_(SideFilePath(destination, SideFile::Lock)) {
    // There neither the lock file nor anything a run writes could ever be removed again.
    if (platform::FolderOnlyGrows(destination.parent_path())) {
        throw FileError(Step::Lock, destination, FileCause::FolderOnlyGrows,
                        std::make_error_code(std::errc::operation_not_permitted));
    }
    if (const std::error_code error = platform::TakeLock(path_, file_)) {
        file_ = platform::kNoFile;
        if (error == std::errc::device_or_resource_busy) {
            throw FileError(Step::Lock, destination, FileCause::AnotherRun, error);
        }
        // A lock file of another user's, or one that others may write: its journal proves
        // nothing, and it is not this run's to remove.
        if (FileFacts standing; error == std::errc::permission_denied &&
                                !platform::StatEntry(path_, standing) && There(standing) &&
                                (!platform::OwnedByThisUser(standing) || (standing.mode & 077))) {
            throw FileError(Step::Lock, destination, FileCause::StrangeFiles,
                            std::vector<fs::path>{path_});
        }
        throw FileError(Step::Lock, destination, error);
    }
    // The journal of a run that was killed, if it is about a file of this folder (the lock is
    // shared by the names that differ only in letter case).
    const std::optional<Journal> earlier = ReadJournal(LockFileText(file_));
    std::vector<fs::path> left;
    try {
        if (earlier && SameFolder(earlier->file, destination)) {
            left = RecoverInterruptedRun(earlier->file, *earlier);
        }
    } catch (...) {
        // Stopped half way: the journal stays, for the next run to go on from.
        platform::Close(file_);
        throw;
    }
    try {
        if (!earlier || earlier->file != destination) {
            for (const fs::path& path : SideFilesStanding(destination)) {
                left.push_back(path);
            }
        }
        if (!left.empty()) {
            throw FileError(Step::Recover, destination, FileCause::StrangeFiles, std::move(left));
        }
        journal_.file = destination;
        Record();
    } catch (...) {
        platform::ReleaseLock(path_, file_);
        throw;
    }
}

DestinationLock::~DestinationLock() {
    platform::ReleaseLock(path_, file_);
}

void DestinationLock::Record() {
    const std::string text = JournalText(journal_);
    if (const std::error_code error = Attempt(FileStep::Journal, [&] {
            return platform::ReplaceContent(file_, text.data(), text.size());
        })) {
        throw FileError(Step::Lock, destination_, error);
    }
    ProtocolStepTaken();
}

void DestinationLock::CheckHeld() const {
    FileFacts held;
    FileFacts named;
    if (platform::StatOpenFile(file_, held) || platform::StatEntry(path_, named) || !There(named) ||
        named.identity != held.identity) {
        throw FileError(Step::Lock, destination_, FileCause::LockLost,
                        std::make_error_code(std::errc::no_such_file_or_directory));
    }
}

OutputFile::OutputFile(DestinationLock& lock, const FilePlan& plan, bool keepTime)
    : lock_(lock),
      plan_(plan),
      destination_(lock.destination()),
      temporary_(SideFilePath(lock.destination(), SideFile::Temporary)),
      keepTime_(keepTime) {
    // The lock's holder has put right, or refused, any temporary file of an earlier run; none
    // can appear since. It is noted before it is made, and by its identity once it is.
    lock_.journal().temporary = {MadeFile::State::Creating, {}};
    lock_.Record();
    if (const std::error_code error =
            Attempt(FileStep::Create, [&] { return platform::CreateNew(temporary_, file_); })) {
        file_ = platform::kNoFile;
        temporary_.clear();
        throw FileError(Step::Create, destination_, error);
    }
    ProtocolStepTaken();
    FileFacts made;
    if (const std::error_code error = platform::StatOpenFile(file_, made)) {
        Discard();
        throw FileError(Step::Create, destination_, error);
    }
    lock_.journal().temporary = {MadeFile::State::Made, made.identity};
    try {
        lock_.Record();
    } catch (const FileError&) {
        Discard();
        throw;
    }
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

void OutputFile::Commit() {
    Finish();
    lock_.CheckHeld();
    if (plan_.input) {
        plan_.input->CheckUnchanged();
    }
    if (plan_.InPlace()) {
        ReplaceKeepingBackup(*plan_.backup);
    } else {
        if (plan_.input) {
            plan_.input->Close();
        }
        Replace();
    }
    platform::FlushFolder(destination_.parent_path());
}

// The temporary file complete on the disk, with what the source had, and closed.
void OutputFile::Finish() {
    if (const std::error_code error =
            Attempt(FileStep::Flush, [&] { return platform::FlushToDisk(file_); })) {
        throw FileError(Step::Flush, destination_, error);
    }
    const fs::path replaced = FileExists(destination_) ? destination_ : fs::path();
    FileFacts like = plan_.facts;
    if (plan_.keepReadOnly) {
        like.mode &= ~std::uint32_t{0222};
    }
    if (const std::error_code error = platform::TakeOverFacts(
            file_, like, plan_.input ? plan_.input->Native() : platform::kNoFile, replaced,
            keepTime_)) {
        if (error == std::errc::operation_not_supported) {
            throw FileError(Step::Write, destination_, FileCause::RightsNotKept, error);
        }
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

// A whole copy of the file read, at `to`, on the disk before it returns, with its permissions
// and its time of change: a file system without hard links gets the backup `backup` this way.
// It is read from the file opened for the conversion, the very file converted.
void OutputFile::CopyAside(const fs::path& to, const fs::path& backup) {
    const auto fail = [&](std::error_code error) {
        throw FileError(Step::KeepBackup, destination_, error, backup);
    };
    InputFile& input = *plan_.input;
    lock_.journal().copy = {MadeFile::State::Creating, {}};
    lock_.Record();
    platform::NativeFile copy = platform::kNoFile;
    if (const std::error_code error =
            Attempt(FileStep::Create, [&] { return platform::CreateNew(to, copy); })) {
        fail(error);
    }
    ProtocolStepTaken();
    try {
        FileFacts made;
        if (const std::error_code error = platform::StatOpenFile(copy, made)) {
            fail(error);
        }
        lock_.journal().copy = {MadeFile::State::Made, made.identity};
        lock_.Record();
        input.Seek(0);
        std::vector<std::uint8_t> block(std::size_t{1} << 20);
        std::uint64_t copied = 0;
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
            copied += got;
            ProtocolStepTaken();
        }
        if (copied != plan_.facts.size) {
            throw FileError(Step::Read, destination_, FileCause::Changed,
                            std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        std::error_code error;
        if ((error = platform::FlushToDisk(copy)) ||
            (error = platform::TakeOverFacts(copy, plan_.facts, input.Native(), destination_,
                                             /*keepTime=*/true))) {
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

// The file never leaves its own name until the new file takes it, and takes it only from the
// file that was read. First the file gets a second name, which becomes the backup: a hard link,
// or where the file system has none (FAT and some network drives) a copy. An older backup is
// set aside meanwhile and given up only once the new file stands, so that after any failure it
// is back under its name. Each step is noted in the journal before it is taken.
void OutputFile::ReplaceKeepingBackup(const fs::path& backup) {
    const fs::path oldName = SideFilePath(destination_, SideFile::OldName);
    const fs::path previous = SideFilePath(destination_, SideFile::PreviousBackup);
    const FileProof original = FileProof::Of(plan_.facts);
    const FileFacts standing = FactsOf(backup);
    if (standing.kind == FileKind::Directory || standing.kind == FileKind::Other) {
        throw FileError(Step::KeepBackup, destination_, FileCause::BackupNameTaken,
                        std::make_error_code(std::errc::file_exists), backup);
    }
    const bool hadBackup = standing.kind == FileKind::Regular;
    const auto changed = [&] {
        return FileError(Step::Read, destination_, FileCause::Changed,
                         std::make_error_code(std::errc::resource_unavailable_try_again));
    };

    lock_.journal().original = original;
    lock_.Record();
    if (!Attempt(FileStep::Link, [&] { return platform::HardLink(destination_, oldName); })) {
        ProtocolStepTaken();
        // The second name is the file read only if the name still held it.
        if (!original.Matches(FactsOf(oldName))) {
            platform::Remove(oldName);
            throw changed();
        }
    } else {
        CopyAside(oldName, backup);
    }
    bool setAside = false;
    try {
        if (hadBackup) {
            lock_.journal().previous = FileProof::Of(standing);
            lock_.Record();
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
    // The file read, its name and its backup's, back as they were.
    const auto undo = [&] {
        if (hadBackup) {
            platform::RenameReplacing(previous, backup);
        } else {
            platform::Remove(backup);
        }
    };
    const auto standsUnder = [&](const fs::path& path) {
        FileFacts facts;
        return !platform::StatEntry(path, facts) && original.Matches(facts);
    };
    try {
        plan_.input->Close();
    } catch (const FileError&) {
        undo();
        throw;
    }
    // Where the system can, the new file and the file standing under the name swap names in
    // one step, and the swap is undone unless what stood there was the file read: no program
    // saving the file meanwhile loses what it saved. Elsewhere the name is looked at just
    // before the rename.
    const std::error_code exchange = Attempt(
        FileStep::Rename, [&] { return platform::ExchangeNames(temporary_, destination_); });
    if (!exchange) {
        ProtocolStepTaken();
        if (!standsUnder(temporary_)) {
            platform::ExchangeNames(temporary_, destination_);
            undo();
            throw changed();
        }
        // The temporary name holds the file read now, which the backup keeps: the new file
        // stands, whatever becomes of that second name (the next run removes it).
        if (!platform::Remove(temporary_)) {
            ProtocolStepTaken();
        }
        temporary_.clear();
    } else if (exchange == std::errc::operation_not_supported) {
        if (!standsUnder(destination_)) {
            undo();
            throw changed();
        }
        try {
            Replace();
        } catch (const FileError&) {
            undo();
            throw;
        }
    } else {
        undo();
        throw FileError(Step::Rename, destination_, exchange);
    }
    // Left behind only if the system refuses: the next run on this file removes it.
    if (hadBackup && !platform::Remove(previous)) {
        ProtocolStepTaken();
    }
    // A read-only file shares its attribute with the backup's name; the rename cleared it.
    platform::SetReadOnly(backup, (plan_.facts.mode & 0222) == 0);
}

}  // namespace konwpl
