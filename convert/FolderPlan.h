// The plan of a whole folder's conversion: for every regular file of a KV720 folder, its type and
// edition and the encoding of its letters, told from the file itself, and what will be done to
// it, with why. The plan is made once, shown, and carried out exactly as shown (MigrateFolder):
// each row holds the per-file plan (FilePlan) that the batch driver carries out, and the
// questions that the row's action answers Yes.
//
// The type is the record layout that fits the file best, in either edition; the file's name
// (as KV720 names its files) only decides between types that fit alike. A folder is one
// installation, so a type whose record is the same in both editions takes the edition of the
// files whose records tell it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/LetterStats.h"
#include "charset/PlLetters.h"
#include "convert/FilePlan.h"
#include "convert/JobInterfaces.h"
#include "records/REKORDY.h"

namespace konwpl {

enum class FolderAction {
    Convert,  // from the encoding of its own letters to the target
    Copy,     // into another folder unchanged: it needs no conversion (its letters in the target
              // encoding already, no Polish letters, or a type without a converter)
    Skip,     // never touched: konwpl's own files, the backups, files of no KV720 type, and in
              // place a file that needs no conversion
    Ask,      // unsure: the user decides (in the window), konwpl-cli's migrate leaves it
};

// "convert", "copy", "skip", "ask": the names konwpl-cli's plan --json gives them.
std::string_view ActionName(FolderAction action);

// Why a row is asked about. The first ones need only the user's Yes (the row's proposal stands);
// the others need a choice of the type or of the encoding first.
enum AskCause : std::uint16_t {
    kOlderBackup = 1 << 0,        // in place: an older NAMEtemp08 backup would be given up
    kDestinationExists = 1 << 1,  // another folder: a file of that name would be replaced
    kDroppedBytes = 1 << 2,       // bytes after the last whole record would be left out
    kDoubt = 1 << 3,              // the guard doubts the reading (GuardFindings)
    kCaseTwin = 1 << 4,           // another file's name differs only in letter case
    kTypeUnclear = 1 << 5,        // types that fit alike, or a text that is no KV720 file
    kEncodingUnclear = 1 << 6,    // letters present, no encoding told (or one never converted)
    kReadOnly = 1 << 7,           // the file that would be replaced (in place the file itself) is
                                  // read-only: the new one would be read-only too
};

// The questions of the per-file conversion that a row's action answers Yes: the plan has shown
// what each is about. Every other question is answered No, so that a file that changed after it
// was planned is left rather than converted in a way nobody saw.
struct Consents {
    bool overwrite = false;      // in place always: the file is replaced, its original kept
    bool recordSize = false;     // the bytes after the last whole record left out
    bool replaceBackup = false;  // an older backup given up
    bool doubt = false;          // the guard's findings
    bool readOnly = false;       // a read-only file replaced all the same
};

struct FolderEntry {
    std::filesystem::path name;  // the file's name in the folder
    // Where it is read and written, its backup in place, its facts when planned, and its
    // operation (the type and edition below; the copy for a Copy row).
    FilePlan file;
    std::optional<TTypDokumentu> type;  // its KV720 type, when one was told or chosen
    std::optional<Edition> edition;
    bool read = false;              // its letters were read: `encoding` tells them
    EncodingVerdict encoding;       // what its letters are, read through its type's layout
    bool lettersToConvert = false;  // bytes that are Polish letters in some encoding
    std::optional<PlCharset> from;  // the encoding it converts from
    FolderAction action = FolderAction::Skip;
    // What the row would do were it not asked about: the action an Ask row is accepted as.
    FolderAction proposal = FolderAction::Skip;
    std::uint16_t causes = 0;  // an Ask row's AskCause bits
    std::string reason;        // Polish sentences; empty for a plain conversion
    Consents consents;
    std::uint64_t droppedBytes = 0;  // after its last whole record

    // Whether the user's Yes alone settles an Ask row (its type and encoding are known).
    bool CanAccept() const;
};

struct FolderRequest {
    std::filesystem::path folder;
    // The destination folder; empty, or the folder itself: in place, each original kept as its
    // NAMEtemp08 backup.
    std::filesystem::path destination;
    PlCharset to = PlCharset::CP852;
    // The program's edition: the edition of a type whose record is the same in both, unless the
    // folder's files of the other types tell another.
    Edition edition = Edition::Standard;
};

struct FolderPlan {
    std::filesystem::path folder;
    std::filesystem::path destination;
    bool inPlace = false;
    PlCharset to = PlCharset::CP852;
    Edition edition = Edition::Standard;  // the folder's, as its files tell it
    std::vector<FolderEntry> entries;     // one per regular file, by name

    std::size_t Count(FolderAction action) const;
};

// Reads every regular file of the folder, each as far as its analysis goes (a bounded part of
// it, however large), and plans it. `progress` is told of each file (as FileStarted) and may
// stop the planning (KeepGoing), which then raises BatchStopped. A folder that cannot be read,
// or a file that cannot be opened, is raised as FileError.
FolderPlan PlanFolder(const FolderRequest& request, BatchProgress& progress);
FolderPlan PlanFolder(const FolderRequest& request);

// The user's Yes to an Ask row whose proposal stands (CanAccept): it becomes the conversion or
// the copy proposed, its questions agreed to.
void AcceptEntry(FolderPlan& plan, std::size_t index);
// The user's choice for a row: the file read as `type` of `edition`, its letters converted from
// `from` (tdCalyPlik: the whole file as text; tdNone: copied unchanged). The row is planned again
// for that choice, with what the guard finds of it said in its reason, and agreed to.
void ChooseForEntry(FolderPlan& plan, std::size_t index, TTypDokumentu type, Edition edition,
                    PlCharset from);
// The user's "leave it": the row is skipped.
void LeaveEntry(FolderPlan& plan, std::size_t index);
// konwpl-cli's --replace-backup: the Ask rows whose only cause is an older backup are accepted.
void AcceptOlderBackups(FolderPlan& plan);

// A report of a folder's conversion: konwpl-raport-YYYYMMDD-HHMMSS.txt.
bool IsReportName(const std::filesystem::path& name);

}  // namespace konwpl
