// The batch driver: one press of a type button, over every selected file in turn, with the
// questions that decide whether each file may be written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "convert/JobInterfaces.h"
#include "records/REKORDY.h"

namespace konwpl {

// What a front end hands to the driver: the button's type code, the selected files (full
// paths, in the order shown), the folder that the destination list shows, and the edition.
struct BatchRequest {
    TTypDokumentu type = tdNone;
    std::vector<std::filesystem::path> sources;
    std::filesystem::path destDir;
    Edition edition = Edition::Standard;
    // Each file converted from the encoding its own letters are written in (konwpl-cli's
    // --from auto), into the chosen target; a file whose letters give no verdict is skipped.
    bool sourceFromFile = false;
    // Each file's report carries the SHA-256 of its source and of what was written, made while
    // the bytes pass (a folder's conversion keeps them in its report, for the undo).
    bool digests = false;
};

// Handles every file of the request in order, each at most once however it is named. For each
// it decides where the file is read and written, takes that destination's lock, asks its
// questions and runs the operation of the type. After the questions about the destination, the
// size and the backup, a conversion looks at the file itself and asks again when it does not
// look like what was chosen: its letters already in the target encoding or in another one than
// the source, or its records of another type. A file-system failure leaves as FileError and
// ends the batch: the files before it stay done (`progress` has been told of each), the files
// after it are not touched. The returned report lists every file handled.
BatchReport RunBatch(const BatchRequest& request, UserDialog& dialog, ConvertText& convert,
                     BatchProgress& progress);
BatchReport RunBatch(const BatchRequest& request, UserDialog& dialog, ConvertText& convert);

// Asks before the backup of a file converted in place is given up for a new one: true when
// there is none, or on Yes. The older backup is not touched here; it goes only when the new
// conversion is complete.
bool ConfirmBackupReplace(const std::filesystem::path& backupPath, UserDialog& dialog);

// The standard edition's size check: a whole number of records of the type. Always true in the
// export edition, and for types without a record size.
bool FitsRecordSize(const std::filesystem::path& path, TTypDokumentu type, Edition edition);
// The same for a file of `size` bytes, as its facts or FileSizeOf give it (-1: no file, which
// never fits).
bool FitsRecordSize(std::int64_t size, TTypDokumentu type, Edition edition);

// The size of the file at `path` as its folder reports it, or -1 when no entry is there.
std::int64_t FileSizeOf(const std::filesystem::path& path);

}  // namespace konwpl
