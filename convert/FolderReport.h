// The report of a folder's conversion, kept beside the data: a text in Polish (UTF-8, lines
// ending in CR LF, so that Notepad shows it as it is), one block per file, each line a name and
// a value. The undo reads back the blocks of the files converted in place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/FolderMigration.h"
#include "convert/Sha256.h"

namespace konwpl {

// "1 rekord", "2 rekordy", "5 rekordów": a count with the Polish form of its noun.
std::string PolishCount(std::uint64_t count, std::string_view one, std::string_view few,
                        std::string_view many);

// How the report, and the window's plan, words a row: its edition ("standardowa",
// "EKSPORT+UE"), its action ("konwersja", "kopia bez zmian", "pominięcie", "do decyzji") and its
// letters ("MAZovia", "mieszane: 10 z 20 rekordów w WIN1250, 10 w MAZovia", "brak").
std::string EditionText(Edition edition);
std::string ActionText(FolderAction action);
std::string LettersText(const FolderEntry& entry);
// What became of a row: "przekonwertowany: 12 rekordów", "pozostawiony, jak był: ...".
std::string ResultText(const FolderEntry& entry, const RowOutcome& row);

// The name of the report of a conversion begun at `stamp` ("20080624-123005"), the `nth` of
// that second (from 1): konwpl-raport-20080624-123005.txt, then ...-123005-2.txt.
std::filesystem::path ReportName(std::string_view stamp, int nth = 1);
// What orders the reports of a folder, the newest last: the time in the name, then the number.
std::string ReportOrder(const std::filesystem::path& name);

// The report's text, as it stands during the run (`finished` false: "w toku") and after it.
std::string FolderReportText(const MigrationReport& report, bool finished);

// A file as the report tells it was converted in place.
struct ReportedFile {
    std::filesystem::path name;    // the file's name in the folder, as it was written
    std::filesystem::path backup;  // its backup's
    std::optional<Sha256Digest> original;
    std::optional<Sha256Digest> written;
};

struct ReportContents {
    bool isReport = false;  // the text is a report of konwpl's
    bool inPlace = false;
    bool undone = false;  // an undo has put back every file it converted in place
    std::vector<ReportedFile> convertedInPlace;
};

ReportContents ParseFolderReport(std::string_view text);

// The report's text with the line that says it was undone, at `when` (local time), added to its
// head: the next undo goes back to the conversion before it.
std::string MarkedUndone(std::string_view text, std::string_view when);

}  // namespace konwpl
