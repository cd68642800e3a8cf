// The record engine: converts the text fields of one KV720 record file, into another folder or
// in place, where the unconverted file is kept under a "temp08" backup name.
#pragma once

#include <cstdint>

#include "convert/FileDigests.h"
#include "convert/FilePlan.h"
#include "convert/JobInterfaces.h"
#include "convert/files/AtomicWrite.h"
#include "records/REKORDY.h"

namespace konwpl {

struct RecordFileResult {
    std::uint64_t records = 0;       // whole records converted and written
    std::uint64_t droppedBytes = 0;  // the bytes after the last whole record, left out
};

// Converts every whole record of `plan.source` into `plan.destination`, whose lock the caller
// holds: each text field of the layout through `convert`, every other byte as it was. The
// destination is replaced only once the converted file is complete; in place the unconverted
// file then becomes the backup. A failure of the file system is raised as FileError, and a stop
// from `progress` as BatchStopped; either way the destination (and the backup) are as they were.
// `digests`, when given, sees the whole source (the bytes left out too) and every byte written.
RecordFileResult ConvertRecordFile(const FilePlan& plan, DestinationLock& lock,
                                   const RecordLayout& layout, ConvertText& convert,
                                   BatchProgress& progress, FileDigests* digests = nullptr);

}  // namespace konwpl
