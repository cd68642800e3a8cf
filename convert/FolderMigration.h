// A folder's plan carried out, and undone. Each file of the plan goes through the batch driver
// as one press of its type's button would take it (the lock, the backup in place, the writing
// that leaves the destination whole or as it was, the guard), with the plan answering the
// questions it has shown and No to any other. A report of every file, with the SHA-256 of its
// original and of what was written, is kept in the destination folder; the undo reads it.
#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/FolderPlan.h"
#include "convert/JobInterfaces.h"

namespace konwpl {

// What became of one row of the plan.
enum class RowResult {
    NotStarted,  // the run ended (a stop, a failure) before the row's turn
    Done,        // converted or copied as planned
    Untouched,   // a Skip row: nothing to do
    Left,        // an Ask row, or a row whose file turned out otherwise than planned
    Stopped,     // the row being written when the user stopped: its file stands as it was
    Failed,      // the file-system failure that ended the run came on this row
};

struct RowOutcome {
    RowResult result = RowResult::NotStarted;
    std::string note;  // why a row was left, or the failure, in Polish
    FileReport file;   // what the batch driver did: records or bytes, where, the digests
};

struct MigrationReport {
    FolderPlan plan;
    std::vector<RowOutcome> rows;  // one per entry of the plan
    bool stopped = false;
    std::exception_ptr failure;        // the failure that ended the run, if one did
    std::filesystem::path reportFile;  // the report written into the destination folder
    std::string started;               // local time, "2008-06-24 12:30:05"
    std::string finished;

    std::size_t Count(RowResult result) const;
};

// Carries out every Convert and Copy row of `plan`, in order, and keeps the report, rewritten
// after each file, in the destination folder as konwpl-raport-YYYYMMDD-HHMMSS.txt. `progress` is
// told of each file carried out, as of a batch's, and may stop the run between two blocks: the
// file being written then stands as it was. A file-system failure ends the run (the files before
// it stay done) and is kept in `failure`; a failure to write the report itself is raised as
// FileError.
MigrationReport MigrateFolder(const FolderPlan& plan, BatchProgress& progress);

// What the undo did to one file that the last conversion of a folder converted in place.
enum class RestoreResult {
    Restored,         // the original is back under the file's name; its backup is gone
    AlreadyRestored,  // the file is the original already
    Changed,          // changed since it was converted: kept, with its backup
    FileMissing,      // the file is gone: its backup, kept, holds the original
    BackupMissing,    // no backup to put back: the file is kept
    BackupChanged,    // the backup is not the original the report names: both are kept
};

struct RestoredFile {
    std::filesystem::path name;
    RestoreResult result = RestoreResult::Restored;
    std::string message;  // Polish, naming the file
};

struct RestoreReport {
    std::filesystem::path reportFile;  // the report read; empty when the folder has none
    bool isReport = false;             // it is a report of konwpl's
    bool inPlace = false;              // whether that conversion was made in place
    bool stopped = false;             // the user stopped the undo: the files after are as they were
    std::vector<RestoredFile> files;  // every file that it converted in place
    std::string message;              // what the undo found, in Polish, when it did nothing

    // There is a report, and every file it tells was converted in place is its original again.
    bool AllRestored() const;
};

// The reports in `folder` (konwpl-raport-...), the newest first.
std::vector<std::filesystem::path> FolderReports(const std::filesystem::path& folder);

// Puts back the originals of the files that the last conversion of `folder` converted in place,
// each from its NAMEtemp08 backup under its own name, where the file is still exactly what was
// written and the backup exactly the original (their SHA-256). Anything else is kept as it is
// and named; nothing else in the folder is touched. The last conversion is told by the newest
// report that converted a file and has not been undone: once every file of a report is back,
// the report says so, and the next undo goes back to the conversion before it (a folder
// converted in two runs, the second for the files the first left, is undone in two). A
// conversion into this folder from another stops the search: nothing before it is undone. Each file
// is put back under its lock, in one rename. `progress` is told of each file and may stop the undo
// while a file is read (`stopped`; the file stands as it was). A file-system failure is raised as
// FileError: the files before it are restored, the one it came on stands as it was.
RestoreReport RestoreFolder(const std::filesystem::path& folder, BatchProgress& progress);
RestoreReport RestoreFolder(const std::filesystem::path& folder);

}  // namespace konwpl
