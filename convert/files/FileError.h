// A failure of the file system, kept in its parts as LLVM's FileError keeps them: the user's
// file (never one of the side files written beside it), the step that failed on it, and the
// system's cause. Both front ends show the one Polish sentence made from them (ErrorText).
#pragma once

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace konwpl {

// Why a step failed, in terms a user can act on. The system's error codes map to the first
// seven and to Other (CauseOf); the file layer names the rest itself.
enum class FileCause {
    InUse,  // another program holds the file (KV720 running): close it and try again
    NoPermission,
    ReadOnly,  // the disk takes no writing
    DiskFull,
    PathTooLong,
    NotFound,
    DiskError,        // the disk could not read or write
    AnotherRun,       // another run of this program is writing the file
    OnlyBackupLeft,   // the file is gone, and its backup holds the only copy of its data
    NotAFile,         // a folder, a device or a pipe
    Replaced,         // another file has taken its name since it was looked at
    BackupNameTaken,  // a folder or a device bears the name of the file's backup
    Shrunk,           // the file grew shorter while it was read
    Changed,          // the file changed while it was converted (KV720 writing it meanwhile)
    OpenElsewhere,    // another program has it open for writing, so it may change meanwhile
    LockLost,         // the run's lock file was taken away while the file was written
    StrangeFiles,     // files bear the names of this program's side files, and it cannot
                      // tell that it wrote them: `others()` names them
    FolderOnlyGrows,  // an append-only folder: nothing created there could be removed again
    RightsNotKept,    // the file system there cannot keep the file's access list
    Other,            // anything else: the system's error code, and its own text, tell
};

class FileError : public std::runtime_error {
public:
    // What was being done to the file.
    enum class Step {
        Look,  // finding out what stands under its name
        Open,  // opening it for reading
        Read,
        Lock,        // taking the right to write it, which every run takes first
        Create,      // creating its new content beside it
        Write,       // writing its new content
        Flush,       // putting its new content on the disk
        Rename,      // its new content taking its name
        KeepBackup,  // keeping the unconverted file as its backup, `backup()`
        Recover,     // putting right what an interrupted run left beside it
    };

    // The cause read from the system's error code.
    FileError(Step step, std::filesystem::path file, std::error_code code,
              std::filesystem::path backup = {});
    FileError(Step step, std::filesystem::path file, FileCause cause, std::error_code code,
              std::filesystem::path backup = {});
    // Files found beside `file` that are left as they are (StrangeFiles).
    FileError(Step step, std::filesystem::path file, FileCause cause,
              std::vector<std::filesystem::path> others);

    Step step() const { return step_; }
    const std::filesystem::path& file() const { return file_; }
    FileCause cause() const { return cause_; }
    std::error_code code() const { return code_; }
    // The file's backup, where the step or the cause concerns it; empty otherwise.
    const std::filesystem::path& backup() const { return backup_; }
    // Other files the cause concerns, beside the user's file; empty for most.
    const std::vector<std::filesystem::path>& others() const { return others_; }

private:
    Step step_;
    std::filesystem::path file_;
    FileCause cause_;
    std::error_code code_;
    std::filesystem::path backup_;
    std::vector<std::filesystem::path> others_;
};

// The cause of a system's error code: Windows' own codes (a sharing violation is InUse) and
// the POSIX ones alike.
FileCause CauseOf(std::error_code code);

// The cause in Polish words of our own, as it follows the file's name after a colon ("brak
// miejsca na dysku"); Other gives the system's code and its own text, in the user's language.
std::string CauseText(const FileError& error);

// The Polish message of an error that ends a batch, a preview or an inspection, as both front
// ends show it: for a FileError the sentence made of its parts (also its what()), ending in a
// full stop: "Nie można otworzyć pliku /dane/ADRESY.REK: brak uprawnień."
std::string ErrorText(const std::exception& error);

}  // namespace konwpl
