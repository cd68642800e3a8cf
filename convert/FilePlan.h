// Where one file of a batch is read and written and what is done to it, decided once, before
// anything is asked, and handed to the operation that writes it: the questions, the lock, the
// operation and the report all speak of the same files and the same operation.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "convert/Operation.h"
#include "convert/files/InputFile.h"
#include "convert/files/Platform.h"

namespace konwpl {

struct FilePlan {
    // The file read. In place a symbolic link is followed to the file it points to, whose folder
    // then holds the backup; the link itself stays a link.
    std::filesystem::path source;
    // The file written; in place, the source itself.
    std::filesystem::path destination;
    // In place: where the unconverted file is kept (its upper-cased path followed by "temp08").
    std::optional<std::filesystem::path> backup;
    // The source as the driver found it, once it held the destination's lock.
    platform::FileFacts facts;
    // The source, opened once (OpenSource): what is judged, asked about and converted is read
    // from it, so that it is one and the same file, and a change made to it meanwhile is seen.
    std::shared_ptr<InputFile> input;
    // What is done to it: the copy, the whole text, its records, or nothing (no converter).
    Operation operation;
    // The destination replaced is read-only, and the user has said it may be replaced: the new
    // file is read-only too.
    bool keepReadOnly = false;

    bool InPlace() const { return backup.has_value(); }
};

// A name ending in "temp08", in any letter case: what a conversion in place leaves beside a file
// (its backup), never a file of the user's to convert.
bool IsBackupName(const std::filesystem::path& name);

// The file that the engine writes for `name` in `destDir`: on Windows the upper-cased path; where
// letter case tells files apart, a file of that name in any letter case, else a new one bearing
// the upper-cased name.
std::filesystem::path EngineDestination(const std::filesystem::path& name,
                                        const std::filesystem::path& destDir);

// The path handling and the in-place test of the conversions: the source and the destination
// upper-cased as the engine names files, and in place when the two are one file, whether their
// texts match (c:\dane\ and C:\DANE\) or not (dir/../dir, a link). Looks at the disk, changes
// nothing.
FilePlan PrepareFiles(const std::filesystem::path& name, const std::filesystem::path& sourceDir,
                      const std::filesystem::path& destDir);

// Opens the plan's source for its conversion, letting no other program write it meanwhile
// where the system can forbid it (Windows), and takes its facts from the open file. A failure
// is raised as FileError.
void OpenSource(FilePlan& plan);

// The same for the copy without conversion: the names as they stand, never in place (the driver
// refuses a copy onto the source itself).
FilePlan PrepareCopy(const std::filesystem::path& name, const std::filesystem::path& sourceDir,
                     const std::filesystem::path& destDir);

}  // namespace konwpl
