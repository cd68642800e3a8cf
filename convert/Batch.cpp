#include "convert/Batch.h"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "convert/FileAnalysis.h"
#include "convert/FileDigests.h"
#include "convert/FilePlan.h"
#include "convert/Guard.h"
#include "convert/PathNames.h"
#include "convert/Questions.h"
#include "convert/RecordEngine.h"
#include "convert/WholeFile.h"
#include "convert/files/AtomicWrite.h"
#include "convert/files/FileError.h"
#include "convert/files/FileFacts.h"

namespace konwpl {

namespace fs = std::filesystem;
using platform::FileFacts;
using platform::FileKind;

namespace {

// A folder's text without trailing separators, so that C:\DANE and C:\DANE\ read alike; a
// root (C:\, /) keeps its separator.
fs::path::string_type FolderText(const fs::path& folder) {
    fs::path::string_type text = folder.native();
    const std::size_t rootLength = folder.root_path().native().size();
    // '/' separates on every system, the preferred separator (a backslash on Windows) too.
    const auto separator = [](auto c) { return c == '/' || c == fs::path::preferred_separator; };
    while (text.size() > rootLength && separator(text.back())) {
        text.pop_back();
    }
    return text;
}

// A copy onto the source itself: the same folder text, or the same file under another form.
bool CopyOntoItself(const fs::path& source, const fs::path& sourceDir, const fs::path& destDir) {
    return FolderText(sourceDir) == FolderText(destDir) ||
           SameFile(source, destDir / source.filename());
}

void Tell(UserDialog& dialog, const std::string& text) {
    AskAbout(dialog, DialogTopic::Message, text);
}

bool ConfirmOverwrite(const fs::path& destination, UserDialog& dialog) {
    const std::string text =
        "Plik " + DisplayPath(destination) + " już istnieje!\rCzy na pewno go nadpisać?!";
    return AskAbout(dialog, DialogTopic::Overwrite, text) == DialogAnswer::Yes;
}

// A backup holds the original of an earlier conversion in place: converted again, even into
// another folder, it would stand there as if it were the file's present data.
bool ConfirmBackupSource(const fs::path& source, UserDialog& dialog) {
    const std::string text = "Plik " + DisplayPath(source.filename()) +
                             " to kopia zapasowa z wcześniejszej konwersji: przechowuje plik "
                             "sprzed tamtej konwersji, nie jego obecną postać.\rCzy na pewno go "
                             "konwertować?";
    return AskAbout(dialog, DialogTopic::BackupSource, text) == DialogAnswer::Yes;
}

// A file that its owner made read-only (on Windows the attribute, elsewhere no write bits) is
// replaced only on a Yes of its own, whatever the other answers.
bool ConfirmReadOnly(const fs::path& destination, UserDialog& dialog) {
    const std::string text =
        "Plik " + DisplayPath(destination) + " jest tylko do odczytu!\rCzy na pewno go nadpisać?!";
    return AskAbout(dialog, DialogTopic::ReadOnly, text) == DialogAnswer::Yes;
}

bool ConfirmRecordSize(const fs::path& name, UserDialog& dialog) {
    const std::string text =
        "Nie wydaje mi się, żeby to był właściwy typ pliku.\r"
        "Czy na pewno chcesz dokonac konwersji za pomocą wybranego narzędzia\r"
        "na pliku " +
        DisplayPath(name) + "?";
    return AskAbout(dialog, DialogTopic::RecordSize, text) == DialogAnswer::Yes;
}

// Why a path that is there cannot be a source or a destination; empty for a regular file.
std::string NotAFile(const fs::path& path, FileKind kind) {
    switch (kind) {
        case FileKind::Directory:
            return DisplayPath(path) + " jest folderem, a nie plikiem: pominięto go.";
        case FileKind::Other:
            return DisplayPath(path) +
                   " nie jest zwykłym plikiem (to urządzenie, potok lub gniazdo): pominięto go.";
        case FileKind::Missing:
        case FileKind::Regular:
            break;
    }
    return {};
}

// A source that is not there. When its backup is, that backup is all that is left of the file:
// say so, and touch nothing.
[[noreturn]] void ReportMissing(const fs::path& source) {
    const auto missing = std::make_error_code(std::errc::no_such_file_or_directory);
    const fs::path backup = BackupPathOf(source);
    if (FileExists(backup)) {
        throw FileError(FileError::Step::Open, source, FileCause::OnlyBackupLeft, missing, backup);
    }
    throw FileError(FileError::Step::Open, source, missing);
}

// One batch: the request, the front end's three services, and the files handled so far.
class Batch {
public:
    Batch(const BatchRequest& request, UserDialog& dialog, ConvertText& convert,
          BatchProgress& progress)
        : request_(request),
          operation_(OperationOf(request.type, request.edition)),
          dialog_(dialog),
          convert_(convert),
          progress_(progress) {}

    FileReport Handle(const fs::path& source);

private:
    FileReport Refused(const fs::path& source, const std::string& why) {
        Tell(dialog_, why);
        return {source, FileOutcome::Refused};
    }
    FileReport ConvertOneFile(const fs::path& name, const FilePlan& plan, DestinationLock& lock);
    bool LooksRight(const fs::path& name, const FilePlan& plan, EncodingPair& encodings);

    const BatchRequest& request_;
    const Operation operation_;  // every file's: the batch has one type and one edition
    UserDialog& dialog_;
    ConvertText& convert_;
    BatchProgress& progress_;
    std::set<platform::FileIdentity> handled_;  // every file read or written, by identity
};

FileReport Batch::Handle(const fs::path& source) {
    const fs::path name = source.filename();
    const fs::path sourceDir = source.parent_path();
    const fs::path& destDir = request_.destDir;
    const bool copy = operation_.kind == OperationKind::Copy;

    if (copy && CopyOntoItself(source, sourceDir, destDir)) {
        Tell(dialog_, "Nie można nadpisać pliku na siebie!");
        return {source, FileOutcome::Skipped};
    }
    FilePlan plan =
        copy ? PrepareCopy(name, sourceDir, destDir) : PrepareFiles(name, sourceDir, destDir);
    plan.operation = operation_;

    // A backup converted in place would get a backup of its own, and the file it keeps would
    // be converted: it is left alone (into another folder it converts like any file), also when
    // it is reached through a link.
    if (plan.InPlace() && IsBackupName(name)) {
        return Refused(source, "Plik " + DisplayPath(source) +
                                   " to kopia zapasowa z wcześniejszej konwersji: nie będzie "
                                   "konwertowany w miejscu, pominięto go.");
    }
    if (plan.InPlace() && IsBackupName(plan.source.filename())) {
        return Refused(source, "Plik " + DisplayPath(source) + " wskazuje na kopię zapasową " +
                                   DisplayPath(plan.source) +
                                   " z wcześniejszej konwersji: nie będzie konwertowany w "
                                   "miejscu, pominięto go.");
    }
    // A folder, a device or a pipe is refused before anything is opened, locked or renamed.
    if (const std::string why = NotAFile(source, FactsOf(plan.source).kind); !why.empty()) {
        return Refused(source, why);
    }
    if (plan.InPlace()) {
        if (const FileKind kind = FactsOf(*plan.backup).kind;
            kind == FileKind::Directory || kind == FileKind::Other) {
            return Refused(source, "Nie można zachować kopii zapasowej pliku " +
                                       DisplayPath(source) + ": nazwę " +
                                       DisplayPath(*plan.backup) +
                                       " nosi folder lub urządzenie. Pominięto plik.");
        }
    } else {
        if (const std::string why = NotAFile(plan.destination, FactsOf(plan.destination).kind);
            !why.empty()) {
            return Refused(source, why);
        }
    }

    // From here until the file is done no other run writes this destination. Taking the lock
    // may have put right an earlier run's interruption, so the source is looked at again, and
    // then opened once: what is asked about, judged and converted is read from that opening.
    DestinationLock lock(plan.destination);
    const FileKind kind = FactsOf(plan.source).kind;
    if (kind == FileKind::Missing) {
        ReportMissing(plan.source);
    }
    if (const std::string why = NotAFile(source, kind); !why.empty()) {
        return Refused(source, why);
    }
    OpenSource(plan);
    if (!handled_.insert(plan.facts.identity).second) {
        Tell(dialog_, "Plik " + DisplayPath(source) +
                          " był już w tej serii obsłużony pod inną nazwą: pominięto go.");
        return {source, FileOutcome::Skipped};
    }

    // Copied unchanged, a backup is only kept once more.
    if (operation_.Converts() && IsBackupName(name) && !ConfirmBackupSource(source, dialog_)) {
        return {source, FileOutcome::Skipped};
    }
    // The backup's name is shared by every file whose name differs only in letter case: one of
    // theirs is never given up for this file.
    if (plan.InPlace() && FileExists(*plan.backup)) {
        if (const std::vector<fs::path> twins = LetterCaseTwins(plan.source); !twins.empty()) {
            return Refused(source, "Kopia zapasowa " + DisplayPath(*plan.backup) +
                                       " może należeć do pliku " + DisplayPath(twins.front()) +
                                       ", którego nazwa różni się od nazwy pliku " +
                                       DisplayPath(source) +
                                       " tylko wielkością liter: nie będzie zastąpiona. "
                                       "Pominięto plik.");
        }
    }
    // The file that will be replaced: in place that is the source itself. A destination that
    // bears a backup's name holds the only unconverted copy of a file: the backup question asks
    // before it is given up, as in place. A read-only one asks a question of its own, and the
    // new file is read-only too.
    if (const FileFacts standing = FactsOf(plan.destination); standing.kind == FileKind::Regular) {
        if (!ConfirmOverwrite(plan.destination, dialog_) ||
            (!plan.InPlace() && IsBackupName(plan.destination.filename()) &&
             !ConfirmBackupReplace(plan.destination, dialog_))) {
            return {source, FileOutcome::Skipped};
        }
        if ((standing.mode & 0222) == 0) {
            if (!ConfirmReadOnly(plan.destination, dialog_)) {
                return {source, FileOutcome::Skipped};
            }
            plan.keepReadOnly = true;
        }
    }
    FileReport report = ConvertOneFile(name, plan, lock);
    report.source = source;
    if (report.outcome == FileOutcome::Converted || report.outcome == FileOutcome::Copied) {
        report.destination = plan.destination;
        handled_.insert(FactsOf(plan.destination).identity);
    }
    return report;
}

// The step for one file after the questions about its destination: the size check, the backup
// question in place, then the plan's operation.
FileReport Batch::ConvertOneFile(const fs::path& name, const FilePlan& plan,
                                 DestinationLock& lock) {
    const Operation& operation = plan.operation;
    FileReport report(plan.source, FileOutcome::Skipped);
    report.operation = operation.kind;
    report.inPlace = plan.InPlace();
    if (!FitsRecordSize(static_cast<std::int64_t>(plan.facts.size), operation.type,
                        operation.edition) &&
        !ConfirmRecordSize(name, dialog_)) {
        return report;
    }
    if (plan.InPlace() && !ConfirmBackupReplace(*plan.backup, dialog_)) {
        return report;
    }
    EncodingPair encodings = convert_.Chosen();
    if (operation.Converts() && !LooksRight(name, plan, encodings)) {
        return report;
    }
    // With the encoding taken from the file, this file converts from it.
    FixedConversion fromFile(encodings.from, encodings.to);
    ConvertText& convert = request_.sourceFromFile ? fromFile : convert_;
    FileDigests digests;
    FileDigests* const digesting = request_.digests ? &digests : nullptr;

    switch (operation.kind) {
        case OperationKind::Copy:
            report.records = CopyWithoutConversion(plan, lock, progress_, digesting);
            report.outcome = FileOutcome::Copied;
            break;
        case OperationKind::WholeText:
            report.records = ConvertWholeText(plan, lock, convert, progress_, digesting);
            report.outcome = FileOutcome::Converted;
            break;
        case OperationKind::Records: {
            const RecordFileResult result =
                ConvertRecordFile(plan, lock, *operation.layout, convert, progress_, digesting);
            report.records = result.records;
            report.droppedBytes = result.droppedBytes;
            report.outcome = FileOutcome::Converted;
            break;
        }
        case OperationKind::None:
            AskAbout(dialog_, DialogTopic::NoConverter, "Błąd konwersji.");
            report.outcome = FileOutcome::Refused;
            return report;
    }
    if (digesting != nullptr) {
        const FileDigests::Digests made = digests.Finish();
        report.sourceDigest = made.source;
        report.writtenDigest = made.written;
    }
    return report;
}

// The file itself, once the questions about its destination are answered: its letters and its
// records against what was chosen. A question answered No, or (with the encoding taken from
// the file) letters that tell no encoding to convert from, skips it. Sets `encodings` to the
// pair to use.
bool Batch::LooksRight(const fs::path& name, const FilePlan& plan, EncodingPair& encodings) {
    if (!request_.sourceFromFile && encodings.from == encodings.to) {
        return true;  // nothing is converted: the text comes back as it was
    }
    // A whole text is not read as records of every layout (GuardFindings asks nothing about its
    // type) unless it turns out not to be a text.
    FileAnalysis analysis =
        AnalyseFile(*plan.input, plan.operation, plan.operation.kind == OperationKind::Records);
    analysis.path = name;  // the questions name the file as the user chose it
    if (request_.sourceFromFile) {
        const SourceFromLetters source = SourceFromFile(analysis, encodings.to);
        if (!source.from) {
            Tell(dialog_, source.whyNot);
            return false;
        }
        encodings.from = *source.from;
    }
    const ConversionChoice choice{plan.operation, encodings.from, encodings.to};
    for (const std::string& question : GuardQuestions(analysis, choice)) {
        if (AskAbout(dialog_, DialogTopic::Doubt, question) != DialogAnswer::Yes) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::int64_t FileSizeOf(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) {
        return -1;
    }
    const fs::file_status status = fs::status(absolute, error);
    if (!fs::exists(status)) {
        return -1;
    }
    if (!fs::is_regular_file(status)) {
        return 0;
    }
    const std::uintmax_t size = fs::file_size(absolute, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

bool FitsRecordSize(const fs::path& path, TTypDokumentu type, Edition edition) {
    // The export edition looks at no file.
    return edition == Edition::Export || FitsRecordSize(FileSizeOf(path), type, edition);
}

bool FitsRecordSize(std::int64_t size, TTypDokumentu type, Edition edition) {
    if (edition == Edition::Export) {
        return true;
    }
    const std::int64_t recordSize = ExpectedRecordSize(type);
    if (recordSize == 0) {
        return true;
    }
    // A file that is not there (-1) never fits; an empty one always does.
    return size % recordSize == 0;
}

bool ConfirmBackupReplace(const fs::path& backupPath, UserDialog& dialog) {
    if (!FileExists(backupPath)) {
        return true;
    }
    const std::string text = "Wykryto isttnienie kopii zapasowej pliku\r" +
                             DisplayPath(backupPath) +
                             "\rOznacza to, że konwersja była już dokonana na tym pliku."
                             "\rCzy jesteś pewny, że chcesz usunąć istniejącą kopię pliku"
                             "\ri dokonać powtórnej konwersji?";
    return AskAbout(dialog, DialogTopic::ReplaceBackup, text) == DialogAnswer::Yes;
}

BatchReport RunBatch(const BatchRequest& request, UserDialog& dialog, ConvertText& convert,
                     BatchProgress& progress) {
    BatchReport report;
    Batch batch(request, dialog, convert, progress);
    try {
        for (std::size_t index = 0; index < request.sources.size(); ++index) {
            const fs::path& source = request.sources[index];
            if (!progress.KeepGoing(0)) {
                throw BatchStopped{};
            }
            progress.FileStarted(
                index, request.sources.size(), source,
                static_cast<std::uint64_t>(std::max<std::int64_t>(0, FileSizeOf(source))));
            FileReport file = batch.Handle(source);
            progress.FileDone(file);
            report.files.push_back(std::move(file));
        }
    } catch (const BatchStopped&) {
        report.stopped = true;
    }
    return report;
}

BatchReport RunBatch(const BatchRequest& request, UserDialog& dialog, ConvertText& convert) {
    BatchProgress silent;
    return RunBatch(request, dialog, convert, silent);
}

}  // namespace konwpl
