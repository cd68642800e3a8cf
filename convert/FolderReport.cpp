/*
 * Writes and reads back the text report of a folder conversion. FolderReportText walks the plan's
 * entries alongside the report's rows, where row i belongs to entry i. It writes a header and then
 * one blank-line-separated block per file through Lines, ending each line in CR LF.
 * ParseFolderReport reads that text line by line against the same label constants. It keeps a file
 * only when its block says it was converted and carries the written name, the backup and both
 * digests. MarkedUndone adds an undo line to the header, which the parser then reports as undone,
 * and ReportName and ReportOrder name the report files and sort them.
 */
#include "convert/FolderReport.h"

#include <cstdio>

#include "convert/PathNames.h"
#include "convert/files/FileError.h"

namespace konwpl {

namespace fs = std::filesystem;

namespace {

// ParseFolderReport compares the first line with this title to decide whether a text is a report
// at all, so a report carrying any other title is not recognised.
constexpr std::string_view kTitle = "konwpl: raport konwersji całego katalogu";
// The writer and the parser share these labels, and the parser matches them with starts_with.
// Changing a label therefore changes both sides, and a report written with the old label is no
// longer read.
constexpr std::string_view kFile = "Plik: ";
constexpr std::string_view kInPlace = "W miejscu: ";
constexpr std::string_view kState = "Stan: ";
constexpr std::string_view kUndone = "Cofnięto: ";
constexpr std::string_view kResult = "Wynik: ";
constexpr std::string_view kWritten = "Zapisany: ";
constexpr std::string_view kBackup = "Kopia oryginału: ";
constexpr std::string_view kOriginalSha = "SHA-256 oryginału: ";
constexpr std::string_view kWrittenSha = "SHA-256 zapisanego: ";
// ResultText starts a converted file's result with this word. The parser counts a file as
// converted only when its result line starts with it, so results such as "skopiowany bez zmian" do
// not count.
constexpr std::string_view kConverted = "przekonwertowany";
constexpr std::string_view kYes = "tak";

// A file's name on one line of the report: a backslash and the control characters (which a
// name may hold where the system allows it) written as \\ and \xHH, and read back so.
std::string NameText(const fs::path& name) {
    std::string text;
    // Only the last component of the path is written, so every name in the report is a name within
    // its folder.
    for (const char c : DisplayPath(name.filename())) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Five bytes hold the backslash, the x, two hex digits and the terminator.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

fs::path NameFromText(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            name += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            name += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            // Together with the loop's ++i, this steps over all four characters of \xHH.
            i += 3;
        } else {
            name += text[i];
        }
    }
    return PathFromUtf8(name);
}

// The same records field holds a byte count for operations that count bytes, so only the noun
// changes.
std::string AmountText(const FileReport& file) {
    return CountsBytes(file.operation) ? PolishCount(file.records, "bajt", "bajty", "bajtów")
                                       : PolishCount(file.records, "rekord", "rekordy", "rekordów");
}

// A failure outranks a stop by the user, which outranks the finished or running state. Rethrowing
// is how the stored exception_ptr yields its message; an exception not derived from std::exception
// gives the text without detail.
std::string StateText(const MigrationReport& report, bool finished) {
    if (report.failure) {
        try {
            std::rethrow_exception(report.failure);
        } catch (const std::exception& error) {
            return "przerwana przez błąd: " + ErrorText(error);
        } catch (...) {
            return "przerwana przez błąd";
        }
    }
    if (report.stopped) {
        return "przerwana przez użytkownika";
    }
    return finished ? "zakończona" : "w toku";
}

// Accumulates the report's text. Add puts no separator between key and value, so each key carries
// its own ": ". Take moves the text out and belongs at the very end.
class Lines {
public:
    void Add(std::string_view key, std::string_view value) {
        text_.append(key);
        text_.append(value);
        text_ += "\r\n";
    }
    void Blank() { text_ += "\r\n"; }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// Drops trailing CR and spaces, so that lines of a CR LF file compare equal to the bare title and
// labels: "Stan: w toku\r" becomes "Stan: w toku".
std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

std::string ResultText(const FolderEntry& entry, const RowOutcome& row) {
    // Every result except Done returns here; Done falls through to describe the written file.
    switch (row.result) {
        case RowResult::NotStarted:
            return "nierozpoczęty: plik zostaje, jak był";
        case RowResult::Untouched:
            return "bez zmian";
        case RowResult::Left:
            return "pozostawiony, jak był" + (row.note.empty() ? "" : ": " + row.note);
        case RowResult::Stopped:
            return "przerwany: plik zostaje, jak był";
        case RowResult::Failed:
            return "błąd: " + row.note;
        case RowResult::Done:
            break;
    }
    // For a copied file, records holds the byte count.
    if (row.file.outcome == FileOutcome::Copied) {
        return "skopiowany bez zmian: " + PolishCount(row.file.records, "bajt", "bajty", "bajtów");
    }
    std::string text = std::string(kConverted) + ": " + AmountText(row.file);
    // With droppedBytes 3, for example, the text gains "; za ostatnim pełnym rekordem pominięto 3
    // bajty".
    if (row.file.droppedBytes > 0) {
        text += "; za ostatnim pełnym rekordem pominięto " +
                PolishCount(row.file.droppedBytes, "bajt", "bajty", "bajtów");
    }
    (void)entry;
    return text;
}

std::string EditionText(Edition edition) {
    return edition == Edition::Export ? "EKSPORT+UE" : "standardowa";
}

std::string ActionText(FolderAction action) {
    switch (action) {
        case FolderAction::Convert:
            return "konwersja";
        case FolderAction::Copy:
            return "kopia bez zmian";
        case FolderAction::Skip:
            return "pominięcie";
        case FolderAction::Ask:
            return "do decyzji";
    }
    // Reached only for a value outside the four named actions, and gives an empty text.
    return {};
}

// "MAZovia", "mieszane: 10 z 20 rekordów w WIN1250, 10 w MAZovia", "brak".
std::string LettersText(const FolderEntry& entry) {
    const EncodingVerdict& verdict = entry.encoding;
    switch (verdict.encoding) {
        case TextEncoding::Mixed: {
            // A whole-file text type counts lines; the other types count records.
            const bool lines = entry.type == tdCalyPlik;
            std::string text = "mieszane";
            bool first = true;
            // The first encoding present gets "count z total noun" and later ones only their
            // count, giving ": 10 z 20 rekordów w WIN1250, 10 w MAZovia".
            for (std::size_t e = 0; e < kPartEncodings; ++e) {
                const auto encoding = static_cast<TextEncoding>(e);
                if (!verdict.Present(encoding)) {
                    continue;
                }
                text += first
                            ? ": " + std::to_string(verdict.partsIn[e]) + " z " +
                                  std::to_string(verdict.parts) + (lines ? " wierszy" : " rekordów")
                            : ", " + std::to_string(verdict.partsIn[e]);
                text += " w " + std::string(EncodingName(encoding));
                first = false;
            }
            return text;
        }
        case TextEncoding::NotText:
            return "to nie jest tekst";
        case TextEncoding::None:
            // When no encoding is recognised, "nierozpoznane" is written if the entry has letters
            // to convert and "brak" otherwise.
            return entry.lettersToConvert ? "nierozpoznane" : "brak";
        default:
            return std::string(EncodingName(verdict.encoding));
    }
}

std::string PolishCount(std::uint64_t count, std::string_view one, std::string_view few,
                        std::string_view many) {
    // A count of 1 takes `one`, and counts ending in 2–4 other than those ending in 12–14 take
    // `few`; every other count takes `many`. So 22 gives "22 bajty", while 12, 0 and 101 give
    // "bajtów".
    const std::uint64_t ones = count % 10;
    const std::uint64_t tens = count % 100;
    const std::string_view noun =
        count == 1 ? one : (ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14) ? few : many);
    return std::to_string(count) + " " + std::string(noun);
}

fs::path ReportName(std::string_view stamp, int nth) {
    std::string name = "konwpl-raport-" + std::string(stamp);
    // An nth of 1 or below adds no suffix.
    if (nth > 1) {
        name += "-" + std::to_string(nth);
    }
    return fs::path(name + ".txt");
}

std::string ReportOrder(const fs::path& name) {
    // konwpl-raport-YYYYMMDD-HHMMSS[-N].txt: the time, then N (1 when there is none) in digits
    // of one width.
    const std::string text = DisplayPath(name.filename());
    const std::size_t head = std::string_view("konwpl-raport-").size();
    // The 15 characters after the prefix are the time, YYYYMMDD-HHMMSS.
    std::string order = text.substr(head, 15);
    const std::size_t dot = text.rfind('.');
    int nth = 1;
    // A suffix exists only when a '-' follows the time and the dot lies beyond it. For
    // "...-123005-2.txt" this gives nth 2.
    if (dot != std::string::npos && dot > head + 16 && text[head + 15] == '-') {
        nth = std::atoi(text.substr(head + 16, dot - head - 16).c_str());
    }
    char number[16];
    // Zero-padding to nine digits makes string order agree with numeric order: suffix 10 sorts
    // after 2 (000000010 against 000000002). The key looks like "20080624-123005000000002".
    std::snprintf(number, sizeof number, "%09d", nth);
    return order + number;
}

std::string FolderReportText(const MigrationReport& report, bool finished) {
    const FolderPlan& plan = report.plan;
    Lines out;
    out.Add("\xEF\xBB\xBF", kTitle);  // UTF-8, as the mark at its start says to any editor
    out.Add("Rozpoczęto: ", report.started);
    if (finished) {
        out.Add("Zakończono: ", report.finished);
    }
    out.Add("Katalog źródłowy: ", DisplayPath(plan.folder));
    out.Add("Katalog docelowy: ", DisplayPath(plan.destination));
    out.Add(kInPlace, plan.inPlace ? kYes : "nie");
    out.Add("Do standardu: ", CharsetName(plan.to));
    out.Add("Wersja KV720: ", EditionText(plan.edition));
    out.Add(kState, StateText(report, finished));
    // Done rows are split by outcome into converted and copied. Below, NotStarted, Stopped and
    // Failed rows are all counted as "nierozpoczęte".
    std::size_t converted = 0;
    std::size_t copied = 0;
    for (const RowOutcome& row : report.rows) {
        if (row.result == RowResult::Done) {
            (row.file.outcome == FileOutcome::Copied ? copied : converted) += 1;
        }
    }
    out.Add("Pliki: ",
            "przekonwertowane " + std::to_string(converted) + ", skopiowane " +
                std::to_string(copied) + ", bez zmian " +
                std::to_string(report.Count(RowResult::Untouched)) + ", pozostawione " +
                std::to_string(report.Count(RowResult::Left)) + ", nierozpoczęte " +
                std::to_string(report.Count(RowResult::NotStarted) +
                               report.Count(RowResult::Stopped) + report.Count(RowResult::Failed)));
    // The label "Cofnięcie: " does not start with kUndone ("Cofnięto: "), so the parser never
    // mistakes this line for the mark MarkedUndone adds.
    if (plan.inPlace) {
        out.Add("Cofnięcie: ",
                "oryginały przekonwertowanych plików zachowano jako kopie NAZWAtemp08. Przywraca "
                "je przycisk „Przywróć z kopii” w oknie „Cały katalog…” albo polecenie "
                "konwpl-cli restore z nazwą tego katalogu.");
    } else {
        out.Add("Cofnięcie: ", "oryginały w katalogu źródłowym zostały nietknięte.");
    }

    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const FolderEntry& entry = plan.entries[i];
        // Rows are read by the entry's position, so the report needs a row for every entry of the
        // plan.
        const RowOutcome& row = report.rows[i];
        out.Blank();
        out.Add(kFile, NameText(entry.name));
        // The type and edition lines appear only for an entry with a known type; its edition falls
        // back to the plan's.
        if (entry.type) {
            out.Add("Typ: ", std::string(TypeName(*entry.type)) + " (" +
                                 std::to_string(static_cast<int>(*entry.type)) + ")");
            out.Add("Wersja: ", EditionText(entry.edition.value_or(plan.edition)));
        }
        if (entry.read) {
            out.Add("Polskie litery: ", LettersText(entry));
        }
        if (entry.action == FolderAction::Convert || entry.action == FolderAction::Ask) {
            if (entry.from) {
                out.Add("Ze standardu: ", CharsetName(*entry.from));
                out.Add("Do standardu: ", CharsetName(plan.to));
            }
        }
        out.Add("Działanie: ", ActionText(entry.action));
        if (!entry.reason.empty()) {
            out.Add("Powód: ", entry.reason);
        }
        out.Add(kResult, ResultText(entry, row));
        // The written name, the backup and the digests appear only for Done rows. The backup
        // appears only for an in-place write with a backup, and the digests only as a pair, which
        // are the lines the parser requires before it returns a file for undoing.
        if (row.result == RowResult::Done) {
            out.Add(kWritten, NameText(row.file.destination));
            if (row.file.inPlace && entry.file.backup) {
                out.Add(kBackup, NameText(*entry.file.backup));
            }
            if (row.file.sourceDigest && row.file.writtenDigest) {
                out.Add(kOriginalSha, HexOf(*row.file.sourceDigest));
                out.Add(kWrittenSha, HexOf(*row.file.writtenDigest));
            }
        }
    }
    return out.Take();
}

ReportContents ParseFolderReport(std::string_view text) {
    ReportContents contents;
    // The byte-order mark written before the title is removed so that the first line compares
    // equal to kTitle.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    ReportedFile file;
    bool converted = false;
    bool inFile = false;
    // Commits the current block only if it is a file block marked as converted and carrying a
    // name, a backup and both digests, then resets for the next block. It runs at each "Plik: "
    // line and once after the last line.
    const auto close = [&] {
        if (inFile && converted && !file.name.empty() && !file.backup.empty() && file.original &&
            file.written) {
            contents.convertedInPlace.push_back(file);
        }
        file = ReportedFile{};
        converted = false;
    };
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        // The last line may lack a newline; then find returns npos, substr takes the rest, and the
        // whole remainder is consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The first line alone decides; a text that is not a report returns with isReport false
        // and nothing else set.
        if (first) {
            contents.isReport = line == kTitle;
            first = false;
            if (!contents.isReport) {
                return contents;
            }
            continue;
        }
        const auto value = [&](std::string_view key) { return line.substr(key.size()); };
        if (line.starts_with(kFile)) {
            close();
            inFile = true;
        } else if (!inFile && line.starts_with(kInPlace)) {
            contents.inPlace = value(kInPlace) == kYes;
        } else if (!inFile && line.starts_with(kUndone)) {
            contents.undone = true;
        } else if (line.starts_with(kResult)) {
            converted = value(kResult).starts_with(kConverted);
        } else if (line.starts_with(kWritten)) {
            file.name = NameFromText(value(kWritten));
        } else if (line.starts_with(kBackup)) {
            file.backup = NameFromText(value(kBackup));
        } else if (line.starts_with(kOriginalSha)) {
            file.original = DigestFromHex(value(kOriginalSha));
        } else if (line.starts_with(kWrittenSha)) {
            file.written = DigestFromHex(value(kWrittenSha));
        }
    }
    close();
    // A report of a run that did not convert in place yields no files to put back, whatever its
    // blocks say.
    if (!contents.inPlace) {
        contents.convertedInPlace.clear();
    }
    return contents;
}

std::string MarkedUndone(std::string_view text, std::string_view when) {
    // After the line of the run's state, before the first file.
    const std::size_t state = text.find(std::string("\n") + std::string(kState));
    const std::size_t at =
        state == std::string_view::npos ? std::string_view::npos : text.find('\n', state + 1);
    const std::string line = std::string(kUndone) + std::string(when) +
                             ": przywrócono oryginały przekonwertowanych plików.\r\n";
    // Without a state line, the mark is appended at the end. The parser then reads it only if no
    // file block precedes it.
    if (at == std::string_view::npos) {
        return std::string(text) + line;
    }
    return std::string(text.substr(0, at + 1)) + line + std::string(text.substr(at + 1));
}

}  // namespace konwpl
