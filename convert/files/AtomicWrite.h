// Writing a destination so that it is either whole or as it was, in place with its backup
// kept: the lock every run takes on a destination, the files kept beside it meanwhile and their
// names, the commit, and the recovery after a run that was killed. Each failure is raised as a
// FileError that names the user's file, never one of the side files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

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
// what it belongs to; a name too long for that is shortened and given a hash of the whole.
enum class SideFile {
    Lock,            // held while a run writes the destination
    Temporary,       // the new content, until it takes the destination's name
    OldName,         // in place: a second name (or a copy) of the file being replaced
    PreviousBackup,  // in place: the older backup, set aside until the new file stands
};
std::filesystem::path SideFilePath(const std::filesystem::path& destination, SideFile which);

// The right to write one destination. Every konwpl run, from any front end, takes it before it
// asks about or writes the file, so a second run on the same file stops at once. Taking it also
// puts right what a run that was killed left beside the destination: its temporary file goes,
// and a conversion in place stopped between two renames is undone or finished, so that the file
// stands under its own name and its backup under the backup's.
class DestinationLock {
public:
    explicit DestinationLock(const std::filesystem::path& destination);
    ~DestinationLock();
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    const std::filesystem::path& destination() const { return destination_; }

private:
    std::filesystem::path destination_;
    std::filesystem::path path_;
    platform::NativeFile file_ = platform::kNoFile;
};

// A destination written so that it is whole or as it was: the bytes go to a temporary file
// beside it, readable by no more people than the source, which Commit flushes to the disk and
// puts under the destination's name. Until then, and whenever anything fails, the destination
// is as it was; the temporary file never outlives the object.
class OutputFile {
public:
    // `like` is the source: the result gets its permission bits and, where the program may set
    // it, its owner; with `keepTime` also its time of change (the copy without conversion).
    OutputFile(const DestinationLock& lock, const platform::FileFacts& like, bool keepTime = false);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    // Puts the written bytes under the name of `plan`'s destination, the lock's. In place (the
    // destination is the source itself) its current file becomes the backup `plan.backup`, an
    // older backup there giving way only as the new file takes the destination's name; after a
    // failure the file, and any older backup, stand as they were. Elsewhere the new file takes
    // the destination's name in one rename.
    void Commit(const FilePlan& plan);

private:
    void Finish();
    void Replace();
    void ReplaceKeepingBackup(const std::filesystem::path& backup);
    void Discard() noexcept;

    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    platform::FileFacts like_;
    bool keepTime_;
    platform::NativeFile file_ = platform::kNoFile;
    std::uint64_t written_ = 0;  // bytes written so far
};

}  // namespace konwpl
