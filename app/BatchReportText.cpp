/*
 * Turns a BatchSummary into one Polish status line. Files are grouped by outcome through
 * WithOutcome, whose pointers point into summary.files and so live as long as the summary, and
 * each non-empty group yields one sentence. The sentences keep a fixed order (converted, copied,
 * skipped, refused, bytes left out per file, then how the batch ended and how many selected files
 * were never reached) and are joined by spaces.
 */
#include "app/BatchReportText.h"

#include <QDir>
#include <QStringList>

namespace konwpl {

namespace {

QString NameOf(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.filename().u16string());
}

QString Shown(const std::filesystem::path& folder) {
    return QDir::toNativeSeparators(QString::fromStdU16String(folder.u16string()));
}

QString Files(std::uint64_t count) {
    return CountOf(count, QStringLiteral("plik"), QStringLiteral("pliki"),
                   QStringLiteral("plików"));
}

QString Bytes(std::uint64_t count) {
    return CountOf(count, QStringLiteral("bajt"), QStringLiteral("bajty"),
                   QStringLiteral("bajtów"));
}

// What one converted file holds: its records, or for the whole-text conversion its bytes.
QString Amount(const FileReport& file) {
    // Whether records or bytes are named is decided by CountsBytes on the file's operation; either
    // way the number comes from records.
    if (CountsBytes(file.operation)) {
        return Bytes(file.records);
    }
    return CountOf(file.records, QStringLiteral("rekord"), QStringLiteral("rekordy"),
                   QStringLiteral("rekordów"));
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // Either test suffices: lexical equality covers folders that do not exist, and equivalent
    // catches links and other spellings of one folder; when equivalent reports an error the two
    // count as different.
    return a.lexically_normal() == b.lexically_normal() ||
           (std::filesystem::equivalent(a, b, error) && !error);
}

// The folder a file went to: the batch's destination as the user named it, unless the engine
// wrote elsewhere (through a link, in place).
std::filesystem::path WrittenTo(const FileReport& file, const std::filesystem::path& destDir) {
    // A file with no destination recorded is reported under the batch's destination.
    if (file.destination.empty() || SameFolder(file.destination.parent_path(), destDir)) {
        return destDir;
    }
    return file.destination.parent_path();
}

// "do /dane/nowe", or "w miejscu (w /dane)" when the files were converted in place.
QString WhereTo(const std::vector<const FileReport*>& files, const std::filesystem::path& destDir) {
    // Only the first file decides the folder and the in-place wording for the whole group; callers
    // pass a non-empty list.
    const std::filesystem::path folder = WrittenTo(*files.front(), destDir);
    return files.front()->inPlace ? QStringLiteral("w miejscu (w %1)").arg(Shown(folder))
                                  : QStringLiteral("do %1").arg(Shown(folder));
}

QStringList NamesOf(const std::vector<const FileReport*>& files) {
    QStringList names;
    for (const FileReport* file : files) {
        names << NameOf(file->source);
    }
    return names;
}

std::vector<const FileReport*> WithOutcome(const BatchSummary& summary, FileOutcome outcome) {
    std::vector<const FileReport*> chosen;
    for (const FileReport& file : summary.files) {
        if (file.outcome == outcome) {
            chosen.push_back(&file);
        }
    }
    return chosen;
}

}  // namespace

QString CountOf(std::uint64_t count, const QString& one, const QString& few, const QString& many) {
    // Polish plural forms: 22 has ones 2 and tens 22, so it takes few; 12 has tens 12, so it takes
    // many; 101 and 0 also fall to many, and only exactly 1 takes one.
    const std::uint64_t ones = count % 10;
    const std::uint64_t tens = count % 100;
    const QString& noun =
        count == 1 ? one : (ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14) ? few : many);
    return QStringLiteral("%1 %2").arg(count).arg(noun);
}

QString ReportText(const BatchSummary& summary) {
    // With nothing selected, the summary's other fields are not looked at.
    if (summary.selected == 0) {
        return QStringLiteral("Nie zaznaczono żadnego pliku źródłowego: nic nie zrobiono.");
    }
    QStringList sentences;
    const auto converted = WithOutcome(summary, FileOutcome::Converted);
    if (!converted.empty()) {
        QStringList each;
        for (const FileReport* file : converted) {
            each << QStringLiteral("%1 (%2)").arg(NameOf(file->source), Amount(*file));
        }
        // The first converted file alone decides whether the sentence says the conversion was done
        // as text.
        const QString how = converted.front()->operation == OperationKind::WholeText
                                ? QStringLiteral(" jako tekst")
                                : QString();
        sentences << QStringLiteral("Skonwertowano%1 %2 %3: %4.")
                         .arg(how, Files(converted.size()), WhereTo(converted, summary.destDir),
                              each.join(QStringLiteral(", ")));
    }
    const auto copied = WithOutcome(summary, FileOutcome::Copied);
    if (!copied.empty()) {
        sentences << QStringLiteral("Skopiowano bez konwersji %1 %2: %3.")
                         .arg(Files(copied.size()), WhereTo(copied, summary.destDir),
                              NamesOf(copied).join(QStringLiteral(", ")));
    }
    const auto skipped = WithOutcome(summary, FileOutcome::Skipped);
    if (!skipped.empty()) {
        sentences << QStringLiteral("Pominięto %1: %2.")
                         .arg(Files(skipped.size()), NamesOf(skipped).join(QStringLiteral(", ")));
    }
    const auto refused = WithOutcome(summary, FileOutcome::Refused);
    if (!refused.empty()) {
        sentences << QStringLiteral("Brak konwertera dla: %1.")
                         .arg(NamesOf(refused).join(QStringLiteral(", ")));
    }
    // Every handled file is checked whatever its outcome, so bytes left out are reported even for
    // files that appear in no sentence above.
    for (const FileReport& file : summary.files) {
        if (file.droppedBytes > 0) {
            sentences << QStringLiteral("%1: pominięto %2 na końcu pliku.")
                             .arg(NameOf(file.source), Bytes(file.droppedBytes));
        }
    }

    // The unfinished file was reached too: 5 selected, 2 handled and one unfinished give 3 reached
    // and 2 left untouched.
    const std::size_t reached = summary.files.size() + (summary.unfinished ? 1 : 0);
    switch (summary.end) {
        case BatchEnd::Whole:
            break;
        case BatchEnd::Stopped:
            sentences << (summary.unfinished
                              ? QStringLiteral("Przerwano na pliku %1: plik docelowy bez zmian.")
                                    .arg(NameOf(*summary.unfinished))
                              : QStringLiteral("Przerwano."));
            break;
        case BatchEnd::Failed:
            sentences << (summary.unfinished
                              ? QStringLiteral("Błąd przy pliku %1: konwersję przerwano.")
                                    .arg(NameOf(*summary.unfinished))
                              : QStringLiteral("Błąd: konwersję przerwano."));
            break;
    }
    // A whole batch never reports untouched files, and the guard keeps the unsigned subtraction
    // from wrapping.
    if (summary.end != BatchEnd::Whole && reached < summary.selected) {
        const std::size_t left = summary.selected - reached;
        sentences << (left == 1 ? QStringLiteral("Następnego pliku nie ruszono.")
                                : QStringLiteral("Następnych plików (%1) nie ruszono.").arg(left));
    }
    // Reached when some files were selected but no group, dropped bytes or ending sentence
    // applied.
    if (sentences.isEmpty()) {
        return QStringLiteral("Nic nie zrobiono.");
    }
    return sentences.join(QLatin1Char(' '));
}

}  // namespace konwpl
