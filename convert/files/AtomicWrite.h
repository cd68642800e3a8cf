// Writing a destination so that it is either whole or as it was, in place with its backup
// kept: the lock every run takes on a destination, the files kept beside it meanwhile and their
// names, the commit, and the recovery after a run that was killed. Each failure is raised as a
// FileError that names the user's file, never one of the side files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "convert/files/Journal.h"
#include "convert/files/Platform.h"

namespace konwpl {

struct FilePlan;

// The suffix of a backup: ADRESY.REK is kept as ADRESY.REKtemp08 beside it.
inline constexpr char8_t kBackupSuffix[] = u8"temp08";

// Where the unconverted file is kept when `file` is converted in place: its upper-cased path
// followed by "temp08".
std::filesystem::path BackupPathOf(const std::filesystem::path& file);

// The files konwpl keeps beside a destination while it writes it. Each name begins with a dot
// and the destination's own name (".ADRESY.REK.konwpl-new"), so that a user who sees one knows
// what it belongs to; a name too long for that is shortened and given a hash of the whole. The
// lock file bears the upper-cased name, as the backup does: files whose names differ only in
// letter case share one backup name, and so one lock.
enum class SideFile {
    Lock,            // held while a run writes the destination; its journal inside
    Temporary,       // the new content, until it takes the destination's name
    OldName,         // in place: a second name (or a copy) of the file being replaced
    PreviousBackup,  // in place: the older backup, set aside until the new file stands
};
std::filesystem::path SideFilePath(const std::filesystem::path& destination, SideFile which);

// True when the last element of `path` is named as SideFilePath names a side file of any
// destination: never a user's file, so the windows do not show it. A backup (NAMEtemp08) is the
// user's data, not one of these.
bool IsSideFile(const std::filesystem::path& path);

// The right to write one destination. Every konwpl run, from any front end, takes it before it
// asks about or writes the file, so a second run on the same file, or on a file whose name
// differs only in letter case, stops at once. Taking it also puts right what a run that was
// killed left beside the destination, as far as the journal in the lock file proves that run
// wrote it: its temporary file goes, and a conversion in place stopped between two renames is
// undone or finished, so that the file stands under its own name and its backup under the
// backup's. Files that bear the side files' names but are not proven so are left where they
// are, and the lock fails as StrangeFiles, naming them. A folder where files can be created
// but never removed is refused before anything is created in it.
class DestinationLock {
public:
    explicit DestinationLock(const std::filesystem::path& destination);
    ~DestinationLock();
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    const std::filesystem::path& destination() const { return destination_; }

    // What this run is doing beside the destination; Record puts it in the lock file, on the
    // disk, before each step that needs it (a step of the writing protocol itself).
    Journal& journal() { return journal_; }
    void Record();
    // Fails as LockLost unless the lock file at the lock's name is still the file held: someone
    // who removed it may have let another run write the destination meanwhile.
    void CheckHeld() const;

private:
    std::filesystem::path destination_;
    std::filesystem::path path_;
    platform::NativeFile file_ = platform::kNoFile;
    Journal journal_;
};

// A destination written so that it is whole or as it was: the bytes go to a temporary file
// beside it, readable by no more people than the source, which Commit flushes to the disk and
// puts under the destination's name. Until then, and whenever anything fails, the destination
// is as it was; the temporary file never outlives the object.
class OutputFile {
public:
    // Writes `plan`'s destination, under `lock`, which must be the destination's. The result
    // takes what the source had (TakeOverFacts): its permissions and access list, its group
    // and owner where the program may give them; with `keepTime` also its time of change (the
    // copy without conversion). A plan without a source (a file of the program's own, such as a
    // folder's report) gives the result the permissions of `plan.facts` alone.
    OutputFile(DestinationLock& lock, const FilePlan& plan, bool keepTime = false);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    // Puts the written bytes under the destination's name, once the lock is found still held
    // and the plan's source unchanged since it was opened (else it fails as LockLost or
    // Changed, and nothing is touched). In place (the destination is the source itself) the
    // file read becomes the backup `plan.backup`, an older backup there giving way only as the
    // new file takes the destination's name, and only while that name still holds the file
    // read; after a failure the file, and any older backup, stand as they were. Elsewhere the
    // new file takes the destination's name in one rename. The plan's source is closed.
    void Commit();

private:
    void Finish();
    void Replace();
    void ReplaceKeepingBackup(const std::filesystem::path& backup);
    void CopyAside(const std::filesystem::path& to, const std::filesystem::path& backup);
    void Discard() noexcept;

    DestinationLock& lock_;
    const FilePlan& plan_;
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    bool keepTime_;
    platform::NativeFile file_ = platform::kNoFile;
    std::uint64_t written_ = 0;  // bytes written so far
};

}  // namespace konwpl
