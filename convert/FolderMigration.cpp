/*
 * Carries out a folder's plan and undoes the last in-place conversion of a folder. MigrateFolder
 * sorts the plan's rows into those that stay as they are and those to run, then runs each Convert
 * or Copy row through the batch driver as a batch of one. PlanAnswers answers that batch's
 * questions from the row's consents, and RowProgress numbers its progress among all the rows run.
 * The report is written before the first row, after each row and at the end. RestoreFolder picks
 * the newest report that can be undone, and RestoreOne puts each file's backup back under its lock
 * after checking both files' SHA-256.
 */
#include "convert/FolderMigration.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "convert/Batch.h"
#include "convert/FolderReport.h"
#include "convert/PathNames.h"
#include "convert/Questions.h"
#include "convert/files/AtomicWrite.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"
#include "convert/files/FileFacts.h"
#include "convert/files/InputFile.h"

namespace konwpl {

namespace fs = std::filesystem;

namespace {

// Digests read 1 MiB at a time, so a stop is asked about after every MiB hashed.
constexpr std::size_t kDigestBlock = std::size_t{1} << 20;
// A report is a few lines a file: anything longer than this is not one of ours.
constexpr std::uint64_t kLongestReport = std::uint64_t{64} << 20;

// One moment in two forms: `shown` goes into the report's text, `stamp` into its file name.
struct LocalTime {
    std::string shown;  // 2008-06-24 12:30:05
    std::string stamp;  // 20080624-123005
};

// The clock is read once, so both strings name the same second in local time; the result of
// localtime is copied at once because it points to shared storage.
LocalTime Now() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now);
    char shown[32];
    char stamp[32];
    std::strftime(shown, sizeof shown, "%Y-%m-%d %H:%M:%S", &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return {shown, stamp};
}

// Only the last component of the path, in its display form, as the Polish messages name files.
std::string Name(const fs::path& path) {
    return DisplayPath(path.filename());
}

// The plan's answers to the batch driver's questions about one row: Yes to those it has shown
// (its consents), No to any other, and the first thing said or asked kept as the reason a row
// was left.
class PlanAnswers : public UserDialog {
public:
    explicit PlanAnswers(const Consents& consents) : consents_(consents) {}

    // A message with only an Ok button is a statement: it is kept as the reason and acknowledged.
    // A real question is answered from the consent for its topic. For example, an Overwrite
    // question with `consents_.overwrite` false gets No, and the question becomes the reason
    // unless one was kept already.
    DialogAnswer Ask(const std::string& text, const std::string&, DialogIcon, DialogButtons buttons,
                     DialogTopic topic) override {
        std::string said = text;
        // Carriage returns split a question into lines; as spaces they keep the reason on one line
        // of the report.
        std::replace(said.begin(), said.end(), '\r', ' ');
        if (buttons == DialogButtons::Ok) {
            Keep(said);
            return DialogAnswer::Ok;
        }
        bool yes = false;
        switch (topic) {
            case DialogTopic::Overwrite:
                yes = consents_.overwrite;
                break;
            case DialogTopic::RecordSize:
                yes = consents_.recordSize;
                break;
            case DialogTopic::ReplaceBackup:
                yes = consents_.replaceBackup;
                break;
            case DialogTopic::Doubt:
                yes = consents_.doubt;
                break;
            // Topics with no consent of their own are always answered No.
            default:
                break;
        }
        if (!yes) {
            Keep("pytanie, którego plan nie przewidział: " + said);
        }
        return yes ? DialogAnswer::Yes : DialogAnswer::No;
    }

    const std::string& Why() const { return why_; }

private:
    // The first reason wins; later messages of the same row are dropped.
    void Keep(const std::string& text) {
        if (why_.empty()) {
            why_ = text;
        }
    }

    Consents consents_;
    std::string why_;
};

// A row's file as its batch of one sees it: file `index` of all the rows carried out.
class RowProgress : public BatchProgress {
public:
    // The batch driver sees a batch of one and would report file 0 of 1; this turns that into row
    // `index` of the `count` rows carried out.
    RowProgress(BatchProgress& outer, std::size_t index, std::size_t count)
        : outer_(outer), index_(index), count_(count) {}

    void FileStarted(std::size_t, std::size_t, const fs::path& source,
                     std::uint64_t bytes) override {
        outer_.FileStarted(index_, count_, source, bytes);
    }
    bool KeepGoing(std::uint64_t done) override { return outer_.KeepGoing(done); }
    void FileDone(const FileReport& report) override { outer_.FileDone(report); }

private:
    BatchProgress& outer_;
    std::size_t index_;
    std::size_t count_;
};

// Whether the file is still the one planned: the same file, of the same size and time of change.
bool AsPlanned(const platform::FileFacts& planned, const platform::FileFacts& now) {
    // A file replaced by another fails on identity; one rewritten at the same size fails on its
    // time of change.
    return now.kind == platform::FileKind::Regular && now.identity == planned.identity &&
           now.size == planned.size && now.modified == planned.modified;
}

// Writes `text` as the file `path`: whole, or as it was.
void WriteWhole(const fs::path& path, const std::string& text) {
    FilePlan plan;
    plan.destination = path;
    plan.facts.mode = 0644;  // readable by everyone who may read the folder, as a text a user saves
    // The lock comes before the output file, which is built on it. Commit renames the temporary
    // file over the path, so a reader of the report sees the old text or the new, never a part.
    DestinationLock lock(path);
    OutputFile output(lock, plan);
    output.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    output.Commit();
}

// Tries nth = 1, 2, … until nothing stands at the name; a second run started in the same second
// finds the first's report and goes on to nth 2.
fs::path NewReportPath(const fs::path& folder, const std::string& stamp) {
    for (int nth = 1;; ++nth) {
        const fs::path path = folder / ReportName(stamp, nth);
        if (!FileExists(path)) {
            return path;
        }
    }
}

// One Read of at most kLongestReport bytes, which returns fewer only at the end of the file. The
// string is cut to what was read, and a longer file is read only as far as that limit.
std::string ReadText(const fs::path& path) {
    InputFile file(path);
    std::string text(static_cast<std::size_t>(std::min(file.Size(), kLongestReport)), '\0');
    text.resize(file.Read(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size())));
    file.Close();
    return text;
}

// The SHA-256 of the file, read in blocks; `progress` may stop the reading between two.
Sha256Digest DigestOf(const fs::path& path, BatchProgress& progress) {
    // The loop ends when Read returns 0 at the end of the file. KeepGoing is told the running byte
    // count, and a stop raises BatchStopped, which RestoreFolder catches.
    InputFile file(path);
    Sha256 sha;
    std::vector<std::uint8_t> block(kDigestBlock);
    std::uint64_t done = 0;
    while (const std::size_t got = file.Read(block)) {
        sha.Update(std::span(block).first(got));
        done += got;
        if (!progress.KeepGoing(done)) {
            throw BatchStopped{};
        }
    }
    file.Close();
    return sha.Finish();
}

// Each check that fails returns its result without touching either file; only the last step
// renames. The report's names are cut to their file names, so only files in `folder` are looked
// at.
RestoredFile RestoreOne(const fs::path& folder, const ReportedFile& reported,
                        BatchProgress& progress) {
    const fs::path file = folder / reported.name.filename();
    const fs::path backup = folder / reported.backup.filename();
    const std::string name = Name(file);
    const std::string backupName = Name(backup);
    RestoredFile restored{reported.name.filename(), RestoreResult::Restored, {}};
    // Records the outcome and returns a copy of `restored`.
    const auto keep = [&](RestoreResult result, std::string message) {
        restored.result = result;
        restored.message = std::move(message);
        return restored;
    };
    // Only the backup that the conversion kept for the file is put back in its place.
    if (BackupPathOf(file).filename() != backup.filename()) {
        return keep(RestoreResult::BackupChanged, "Raport nie wskazuje kopii zapasowej pliku " +
                                                      name + ": plik zostaje, jak jest.");
    }

    // No conversion of the file runs meanwhile, and what an interrupted one left is put right.
    const DestinationLock lock(file);
    // Taken under the lock, and compared again after both digests.
    const platform::FileFacts facts = FactsOf(file);
    if (facts.kind != platform::FileKind::Regular) {
        return keep(RestoreResult::FileMissing,
                    FileExists(backup) ? "Pliku " + name +
                                             " już nie ma; jego oryginał zostaje w kopii "
                                             "zapasowej " +
                                             backupName + "."
                                       : "Pliku " + name + " ani jego kopii zapasowej " +
                                             backupName + " już nie ma.");
    }
    // The original under its own name means an earlier undo already put it back; the backup is not
    // checked then.
    const Sha256Digest now = DigestOf(file, progress);
    if (now == *reported.original) {
        return keep(RestoreResult::AlreadyRestored, "Plik " + name + " jest już oryginałem.");
    }
    // Neither the original nor what the conversion wrote: another program has written the file
    // since.
    if (now != *reported.written) {
        return keep(RestoreResult::Changed,
                    "Plik " + name +
                        " zmienił się od konwersji (zapisał go inny program, na przykład KV720): "
                        "zostaje, jak jest, a jego oryginał zostaje w kopii zapasowej " +
                        backupName + ".");
    }
    if (FactsOf(backup).kind != platform::FileKind::Regular) {
        return keep(RestoreResult::BackupMissing, "Nie ma kopii zapasowej " + backupName +
                                                      " pliku " + name +
                                                      ": plik zostaje, jak jest.");
    }
    if (DigestOf(backup, progress) != *reported.original) {
        return keep(RestoreResult::BackupChanged,
                    "Kopia zapasowa " + backupName + " nie jest oryginałem pliku " + name +
                        " zapisanym w raporcie: oba pliki zostają, jak są.");
    }
    // The file was not written to while it was read.
    if (!AsPlanned(facts, FactsOf(file))) {
        // A write during the hashing shows as a new size or time of change against the facts taken
        // before it.
        return keep(RestoreResult::Changed,
                    "Plik " + name +
                        " zmienił się w czasie przywracania: zostaje, jak jest, a jego oryginał "
                        "zostaje w kopii zapasowej " +
                        backupName + ".");
    }
    // One rename: the file is either the converted one with its backup beside it, or the
    // original under its own name.
    if (const std::error_code error =
            Attempt(FileStep::Rename, [&] { return platform::RenameReplacing(backup, file); })) {
        // A failed rename is raised, not reported as a result; the file and its backup stand as
        // they were.
        throw FileError(FileError::Step::Rename, file, error, backup);
    }
    // Makes the rename itself reach the disk before the file is reported restored.
    platform::FlushFolder(folder);
    restored.message = "Przywrócono oryginał pliku " + name + ".";
    return restored;
}

}  // namespace

std::size_t MigrationReport::Count(RowResult result) const {
    return static_cast<std::size_t>(std::count_if(
        rows.begin(), rows.end(), [&](const RowOutcome& row) { return row.result == result; }));
}

MigrationReport MigrateFolder(const FolderPlan& plan, BatchProgress& progress) {
    MigrationReport report;
    report.plan = plan;
    // One row per plan entry; rows after a stop or a failure stay NotStarted.
    report.rows.resize(plan.entries.size());
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const FolderEntry& entry = plan.entries[i];
        switch (entry.action) {
            case FolderAction::Skip:
                report.rows[i].result = RowResult::Untouched;
                break;
            case FolderAction::Ask:
                report.rows[i].result = RowResult::Left;
                break;
            case FolderAction::Convert:
            case FolderAction::Copy:
                todo.push_back(i);
                break;
        }
    }
    // The name comes from the start time, and the report is written before any file is touched. A
    // run that dies still leaves a report of its plan.
    const LocalTime started = Now();
    report.started = started.shown;
    report.reportFile = NewReportPath(plan.destination, started.stamp);
    WriteWhole(report.reportFile, FolderReportText(report, false));

    // `k` numbers the rows carried out for the progress; `i` indexes the plan and the report.
    for (std::size_t k = 0; k < todo.size(); ++k) {
        const std::size_t i = todo[k];
        const FolderEntry& entry = plan.entries[i];
        RowOutcome& row = report.rows[i];
        const fs::path source = plan.folder / entry.name;
        try {
            // A file that changed after it was planned is not converted in a way nobody saw.
            if (!AsPlanned(entry.file.facts, FactsOf(source))) {
                // The `continue` skips the rewrite at the end of the loop; the next write carries
                // this row.
                row.result = RowResult::Left;
                row.note = "plik zmienił się od przygotowania planu";
                continue;
            }
            BatchRequest request;
            // A Copy row runs as tdNone, a byte copy; a Convert row uses its planned type.
            request.type = entry.action == FolderAction::Copy ? tdNone : entry.file.operation.type;
            request.edition = entry.edition.value_or(plan.edition);
            request.sources = {source};
            request.destDir = plan.destination;
            // The batch keeps the SHA-256 of the original and of what was written; RestoreOne
            // compares files against these.
            request.digests = true;
            // With no `from`, the conversion is from `plan.to` to itself.
            FixedConversion conversion(entry.from.value_or(plan.to), plan.to);
            PlanAnswers answers(entry.consents);
            RowProgress rowProgress(progress, k, todo.size());
            const BatchReport batch = RunBatch(request, answers, conversion, rowProgress);
            // Later rows stay NotStarted; the final report is still written below.
            if (batch.stopped) {
                row.result = RowResult::Stopped;
                report.stopped = true;
                break;
            }
            // The batch had one source, so its one file report is the row's.
            row.file = batch.files.front();
            const FileOutcome outcome = row.file.outcome;
            if (outcome == FileOutcome::Converted || outcome == FileOutcome::Copied) {
                row.result = RowResult::Done;
            } else {
                row.result = RowResult::Left;
                // Empty when the batch left the file without asking or saying anything.
                row.note = answers.Why();
            }
        } catch (const std::exception& error) {
            row.result = RowResult::Failed;
            row.note = ErrorText(error);
            report.failure = std::current_exception();
            break;
        }
        WriteWhole(report.reportFile, FolderReportText(report, false));
    }
    report.finished = Now().shown;
    WriteWhole(report.reportFile, FolderReportText(report, true));
    return report;
}

// A report with no files and no stop counts as all restored.
bool RestoreReport::AllRestored() const {
    return isReport && !stopped &&
           std::all_of(files.begin(), files.end(), [](const RestoredFile& file) {
               return file.result == RestoreResult::Restored ||
                      file.result == RestoreResult::AlreadyRestored;
           });
}

std::vector<fs::path> FolderReports(const fs::path& folder) {
    std::vector<fs::path> reports;
    std::error_code error;
    // The error code ends the loop on the first failure to list the folder; that failure is raised
    // below.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (IsReportName(it->path().filename())) {
            reports.push_back(it->path());
        }
    }
    if (error) {
        throw FileError(FileError::Step::Look, folder, error);
    }
    // ReportOrder decides the order, the greatest first: the newest report comes first.
    std::sort(reports.begin(), reports.end(), [](const fs::path& a, const fs::path& b) {
        return ReportOrder(a.filename()) > ReportOrder(b.filename());
    });
    return reports;
}

RestoreReport RestoreFolder(const fs::path& folder, BatchProgress& progress) {
    RestoreReport report;
    ReportContents contents;
    std::string text;
    // `text` and `contents` keep the report that was chosen, so marking it undone rewrites exactly
    // the text read.
    for (const fs::path& candidate : FolderReports(folder)) {
        text = ReadText(candidate);
        contents = ParseFolderReport(text);
        // A report that is not konwpl's, or whose conversion changed nothing here or was undone
        // already, is passed over.
        if (!contents.isReport || contents.undone ||
            (contents.inPlace && contents.convertedInPlace.empty())) {
            continue;
        }
        // A report of a conversion from another folder is taken too; it ends the search, so
        // nothing older is undone.
        report.reportFile = candidate;
        break;
    }
    if (report.reportFile.empty()) {
        report.message = "W katalogu " + DisplayPath(folder) +
                         " nie ma raportu konwersji, którą można by cofnąć (konwpl-raport-…): "
                         "nie ma czego przywracać.";
        return report;
    }
    report.isReport = true;
    report.inPlace = contents.inPlace;
    const std::string reportName = Name(report.reportFile);
    if (!contents.inPlace) {
        report.message = "Ostatnia konwersja (raport " + reportName +
                         ") zapisała pliki w tym katalogu, a ich oryginały w innym zostały "
                         "nietknięte: nie ma czego przywracać.";
        return report;
    }
    const std::size_t count = contents.convertedInPlace.size();
    try {
        for (std::size_t k = 0; k < count; ++k) {
            const ReportedFile& file = contents.convertedInPlace[k];
            const fs::path path = folder / file.name.filename();
            progress.FileStarted(k, count, path, FactsOf(path).size);
            // A stop between files; a stop during RestoreOne's digests lands in the same catch.
            if (!progress.KeepGoing(0)) {
                throw BatchStopped{};
            }
            report.files.push_back(RestoreOne(folder, file, progress));
        }
    } catch (const BatchStopped&) {
        report.stopped = true;
    }
    // Marked undone only when every file is back, so the next undo finds the report before it.
    if (report.AllRestored()) {
        WriteWhole(report.reportFile, MarkedUndone(text, Now().shown));
    }
    return report;
}

RestoreReport RestoreFolder(const fs::path& folder) {
    BatchProgress silent;
    return RestoreFolder(folder, silent);
}

}  // namespace konwpl
