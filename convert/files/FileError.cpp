/*
 * Builds the Polish message of a FileError from its step, file, cause, code, backup and other
 * files, and maps system error codes to causes. The constructors store the parts, then replace the
 * runtime_error base with the sentence built from them, so what() returns the message. Five causes
 * get whole sentences of their own; every other cause is the step's text and CauseText joined by a
 * colon. ErrorText turns any exception that ends a job into the message shown, going through a
 * FileError where it can.
 */
#include "convert/files/FileError.h"

#include <new>
#include <optional>
#include <utility>

#include "convert/PathNames.h"
#include "convert/files/Platform.h"

namespace konwpl {

namespace fs = std::filesystem;

namespace {

// The names of files beside the user's file, as they stand in its folder.
std::string NamesOf(const std::vector<fs::path>& files) {
    // Only the last part of each path is shown, with ", " between names, so a single file gets no
    // separator.
    std::string names;
    for (const fs::path& file : files) {
        names += (names.empty() ? "" : ", ") + DisplayPath(file.filename());
    }
    return names;
}

// The start of the sentence: the step, and the file it failed on.
std::string StepText(const FileError& error) {
    // When no file is known, the text ends at the word for file, with no trailing space.
    std::string file;  // with the space before it, when there is a file to name
    if (!error.file().empty()) {
        file = ' ';
        file += DisplayPath(error.file());
    }
    // Lock, Create, Write, Flush and Rename all read to the user as failing to save the file.
    switch (error.step()) {
        case FileError::Step::Look:
            return "Nie można sprawdzić pliku" + file;
        case FileError::Step::Open:
            return "Nie można otworzyć pliku" + file;
        case FileError::Step::Read:
            return "Nie można odczytać pliku" + file;
        case FileError::Step::Lock:
        case FileError::Step::Create:
        case FileError::Step::Write:
        case FileError::Step::Flush:
        case FileError::Step::Rename:
            return "Nie można zapisać pliku" + file;
        case FileError::Step::KeepBackup:
            return "Nie można zachować kopii zapasowej pliku" + file +
                   (error.backup().empty() ? "" : " (" + DisplayPath(error.backup()) + ")");
        case FileError::Step::Recover:
            return "Nie można uporządkować plików, które przerwana konwersja zostawiła przy pliku" +
                   file;
    }
    // Reached only by a step outside the enumerators listed.
    return "Nie można użyć pliku" + file;
}

std::string Sentence(const FileError& error) {
    const std::string file = DisplayPath(error.file());
    // These five causes get a whole sentence naming the file and saying that nothing was changed;
    // the rest fall to the step and cause texts.
    switch (error.cause()) {
        case FileCause::AnotherRun:
            return "Plik " + file +
                   " jest właśnie zapisywany przez inne uruchomienie programu. Niczego nie "
                   "zmieniono; spróbuj ponownie, gdy tamto się skończy.";
        case FileCause::OnlyBackupLeft:
            return "Nie ma pliku " + file +
                   ". Jedyną kopią jego danych jest teraz kopia zapasowa " +
                   DisplayPath(error.backup()) + ". Niczego nie zmieniono.";
        case FileCause::Changed:
            return "Plik " + file +
                   " zmienił się w trakcie konwersji (być może działa KV720). Niczego nie "
                   "zmieniono; zamknij program, który go zmienia, i spróbuj ponownie.";
        case FileCause::OpenElsewhere:
            return "Plik " + file +
                   " jest otwarty w innym programie, który może go zmieniać (na przykład w KV720). "
                   "Niczego nie zmieniono; zamknij ten program i spróbuj ponownie.";
        case FileCause::StrangeFiles:
            // The count chooses between singular and plural Polish grammar.
            if (error.others().size() == 1) {
                return "Przy pliku " + file +
                       " leży plik, którego ten program nie może uznać za swój: " +
                       NamesOf(error.others()) +
                       ". Niczego nie zmieniono; jeśli nie jest potrzebny, usuń go i spróbuj "
                       "ponownie.";
            }
            return "Przy pliku " + file +
                   " leżą pliki, których ten program nie może uznać za swoje: " +
                   NamesOf(error.others()) +
                   ". Niczego nie zmieniono; jeśli nie są potrzebne, usuń je i spróbuj ponownie.";
        default:
            // Step Open with cause NoPermission on file X gives "Nie można otworzyć pliku X: brak
            // uprawnień."
            return StepText(error) + ": " + CauseText(error) + ".";
    }
}

}  // namespace

// The cause comes from CauseOf, so the same error code always maps to the same cause.
FileError::FileError(Step step, fs::path file, std::error_code code, fs::path backup)
    : FileError(step, std::move(file), CauseOf(code), code, std::move(backup)) {}

FileError::FileError(Step step, fs::path file, FileCause cause, std::error_code code,
                     fs::path backup)
    : std::runtime_error(std::string()),
      step_(step),
      file_(std::move(file)),
      cause_(cause),
      code_(code),
      backup_(std::move(backup)) {
    // The base is first built with an empty string because the sentence reads members that are
    // initialized only after the base; once they stand, the base is assigned the real message.
    static_cast<std::runtime_error&>(*this) = std::runtime_error(Sentence(*this));
}

FileError::FileError(Step step, fs::path file, FileCause cause, std::vector<fs::path> others)
    : std::runtime_error(std::string()),
      step_(step),
      file_(std::move(file)),
      cause_(cause),
      code_(std::make_error_code(std::errc::file_exists)),
      others_(std::move(others)) {
    static_cast<std::runtime_error&>(*this) = std::runtime_error(Sentence(*this));
}

FileCause CauseOf(std::error_code code) {
    // The platform's own mapping is tried first and wins over the portable checks below.
    if (const std::optional<FileCause> own = platform::SystemCause(code)) {
        return *own;
    }
    using std::errc;
    // Comparing with errc uses error-condition equivalence, so system-category codes match these
    // conditions too.
    if (code == errc::permission_denied || code == errc::operation_not_permitted) {
        return FileCause::NoPermission;
    }
    if (code == errc::read_only_file_system) {
        return FileCause::ReadOnly;
    }
    if (code == errc::no_space_on_device) {
        return FileCause::DiskFull;
    }
    if (code == errc::filename_too_long) {
        return FileCause::PathTooLong;
    }
    if (code == errc::no_such_file_or_directory || code == errc::not_a_directory) {
        return FileCause::NotFound;
    }
    if (code == errc::device_or_resource_busy || code == errc::text_file_busy) {
        return FileCause::InUse;
    }
    if (code == errc::io_error) {
        return FileCause::DiskError;
    }
    // Anything unmatched is Other, whose text carries the raw code.
    return FileCause::Other;
}

// Each cause except Other returns its own fixed phrase; OnlyBackupLeft and StrangeFiles also name
// files.
std::string CauseText(const FileError& error) {
    switch (error.cause()) {
        case FileCause::InUse:
            return "plik jest używany przez inny program. Zamknij ten program (na przykład KV720) "
                   "i spróbuj ponownie";
        case FileCause::NoPermission:
            return "brak uprawnień";
        case FileCause::ReadOnly:
            return "dysk jest tylko do odczytu";
        case FileCause::DiskFull:
            return "brak miejsca na dysku";
        case FileCause::PathTooLong:
            return "ścieżka jest za długa";
        case FileCause::NotFound:
            return "nie ma takiego pliku ani folderu";
        case FileCause::DiskError:
            return "błąd odczytu lub zapisu na dysku";
        case FileCause::AnotherRun:
            return "plik jest właśnie zapisywany przez inne uruchomienie programu";
        case FileCause::OnlyBackupLeft:
            return "pliku nie ma, a jedyną kopią jego danych jest kopia zapasowa " +
                   DisplayPath(error.backup());
        case FileCause::NotAFile:
            return "to nie jest zwykły plik";
        case FileCause::Replaced:
            return "w międzyczasie jego miejsce zajął inny plik";
        case FileCause::BackupNameTaken:
            return "nazwę kopii zapasowej nosi folder lub urządzenie";
        case FileCause::Shrunk:
            return "plik skrócił się w trakcie odczytu";
        case FileCause::Changed:
            return "plik zmienił się w trakcie konwersji (być może działa KV720)";
        case FileCause::OpenElsewhere:
            return "plik jest otwarty w innym programie, który może go zmieniać (na przykład w "
                   "KV720). Zamknij ten program i spróbuj ponownie";
        case FileCause::LockLost:
            return "w trakcie konwersji ktoś usunął jego blokadę, więc mogło go zmieniać inne "
                   "uruchomienie programu. Niczego nie zmieniono";
        case FileCause::StrangeFiles:
            return "przy nim leżą pliki, których ten program nie może uznać za swoje: " +
                   NamesOf(error.others());
        case FileCause::FolderOnlyGrows:
            return "w jego folderze wolno tylko dodawać pliki, a nie usuwać ich ani zmieniać ich "
                   "nazw, więc nie dałoby się tam niczego uporządkować. Niczego nie zmieniono";
        case FileCause::RightsNotKept:
            return "nie da się tam zachować jego uprawnień (listy kontroli dostępu)";
        case FileCause::Other:
            break;
    }
    // For code 1234 this gives "błąd systemu nr 1234", followed by the platform's text in
    // parentheses when that text is not empty.
    std::string text = "błąd systemu nr " + std::to_string(error.code().value());
    if (const std::string own = platform::SystemText(error.code()); !own.empty()) {
        text += " (" + own + ")";
    }
    return text;
}

std::string ErrorText(const std::exception& error) {
    // A FileError's what() is already the full sentence.
    if (const auto* file = dynamic_cast<const FileError*>(&error)) {
        return file->what();
    }
    // A path that the standard library could not make absolute or look at.
    if (const auto* path = dynamic_cast<const fs::filesystem_error*>(&error)) {
        // A filesystem_error is rebuilt as a Look failure on its first path, so that its message
        // takes the same form as the file layer's.
        return FileError(FileError::Step::Look, path->path1(), path->code()).what();
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        // A fixed Polish sentence meaning out of memory.
        return "Brak pamięci.";
    }
    // Any other exception shows its own what() unchanged.
    return error.what();
}

}  // namespace konwpl
