/*
 * Tests how FileError turns a failed step, the user's file, an optional backup path and a system
 * error code into a Polish sentence. The error code is sorted into a FileCause. The step chooses
 * how the sentence opens. A cause given outright, such as another run or only a backup left,
 * replaces the sentence as a whole. ErrorText then gives one text for this and for other
 * exceptions that end a batch.
 */
#include "convert/files/FileError.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "convert/PathNames.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using Step = FileError::Step;

const fs::path kFile = fs::path("dane") / "ADRESY.REK";
const fs::path kBackup = fs::path("dane") / "ADRESY.REKtemp08";

// Builds the expected text with the path rendered by DisplayPath, the same way the messages render
// it.
std::string Named(const char* start, const fs::path& file, const std::string& rest) {
    return start + DisplayPath(file) + rest;
}

// The system's codes for the causes a user can act on, each told in Polish words of our own.
TEST(FileErrorTest, TheCauseIsToldInPolishWordsOfOurOwn) {
    const std::string inUse =
        "plik jest używany przez inny program. Zamknij ten program (na przykład KV720) i "
        "spróbuj ponownie";
    // Several codes share one cause: both permission codes mean NoPermission, not_a_directory
    // means NotFound, and both busy codes mean InUse.
    const struct {
        std::errc code;
        FileCause cause;
        std::string text;
    } cases[] = {
        {std::errc::permission_denied, FileCause::NoPermission, "brak uprawnień"},
        {std::errc::operation_not_permitted, FileCause::NoPermission, "brak uprawnień"},
        {std::errc::read_only_file_system, FileCause::ReadOnly, "dysk jest tylko do odczytu"},
        {std::errc::no_space_on_device, FileCause::DiskFull, "brak miejsca na dysku"},
        {std::errc::filename_too_long, FileCause::PathTooLong, "ścieżka jest za długa"},
        {std::errc::no_such_file_or_directory, FileCause::NotFound,
         "nie ma takiego pliku ani folderu"},
        {std::errc::not_a_directory, FileCause::NotFound, "nie ma takiego pliku ani folderu"},
        {std::errc::device_or_resource_busy, FileCause::InUse, inUse},
        {std::errc::text_file_busy, FileCause::InUse, inUse},
        {std::errc::io_error, FileCause::DiskError, "błąd odczytu lub zapisu na dysku"},
    };
    for (const auto& c : cases) {
        const FileError error(Step::Open, kFile, std::make_error_code(c.code));
        EXPECT_EQ(error.cause(), c.cause) << c.text;
        EXPECT_EQ(CauseText(error), c.text);
        // The Open step opens with its own words and ends with the cause text and a full stop.
        EXPECT_EQ(std::string(error.what()),
                  Named("Nie można otworzyć pliku ", kFile, ": " + c.text + "."));
    }

    // Anything else: the system's number, and its own text where it has one.
    const auto other = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    // A code with no listed cause is Other. The system's own text can differ between platforms, so
    // only the opening words and the final full stop are checked.
    const FileError error(Step::Read, kFile, other);
    EXPECT_EQ(error.cause(), FileCause::Other);
    const std::string start = Named("Nie można odczytać pliku ", kFile,
                                    ": błąd systemu nr " + std::to_string(other.value()));
    // rfind from position 0 checks that the message starts with these words.
    EXPECT_EQ(std::string(error.what()).rfind(start, 0), 0u) << error.what();
    EXPECT_EQ(std::string(error.what()).back(), '.');
}

// Each step names the user's file, and the backup where the step is about it.
TEST(FileErrorTest, EachStepIsToldOfTheUsersFile) {
    const auto full = std::make_error_code(std::errc::no_space_on_device);
    // Lock, Create, Write, Flush and Rename all read as saving the file. Only KeepBackup names the
    // backup, in parentheses, and Recover has a sentence of its own.
    const struct {
        Step step;
        std::string sentence;
    } cases[] = {
        {Step::Look, Named("Nie można sprawdzić pliku ", kFile, ": brak miejsca na dysku.")},
        {Step::Open, Named("Nie można otworzyć pliku ", kFile, ": brak miejsca na dysku.")},
        {Step::Read, Named("Nie można odczytać pliku ", kFile, ": brak miejsca na dysku.")},
        {Step::Lock, Named("Nie można zapisać pliku ", kFile, ": brak miejsca na dysku.")},
        {Step::Create, Named("Nie można zapisać pliku ", kFile, ": brak miejsca na dysku.")},
        {Step::Write, Named("Nie można zapisać pliku ", kFile, ": brak miejsca na dysku.")},
        {Step::Flush, Named("Nie można zapisać pliku ", kFile, ": brak miejsca na dysku.")},
        {Step::Rename, Named("Nie można zapisać pliku ", kFile, ": brak miejsca na dysku.")},
        {Step::KeepBackup, Named("Nie można zachować kopii zapasowej pliku ", kFile,
                                 Named(" (", kBackup, "): brak miejsca na dysku."))},
        {Step::Recover, Named("Nie można uporządkować plików, które przerwana konwersja "
                              "zostawiła przy pliku ",
                              kFile, ": brak miejsca na dysku.")},
    };
    for (const auto& c : cases) {
        // The backup is passed to every step, yet only KeepBackup's text shows it.
        const FileError error(c.step, kFile, full, kBackup);
        EXPECT_EQ(error.step(), c.step);
        EXPECT_EQ(error.file(), kFile);
        EXPECT_EQ(error.code(), full);
        EXPECT_EQ(std::string(error.what()), c.sentence);
    }
}

// A second run on the file, and a file of which only the backup is left: what the user is to do
// is told in a sentence of its own.
TEST(FileErrorTest, AnotherRunAndTheOnlyBackupLeftHaveSentencesOfTheirOwn) {
    // device_or_resource_busy on its own would be InUse, as the first test shows. The AnotherRun
    // cause given here replaces the whole sentence.
    const FileError locked(Step::Lock, kFile, FileCause::AnotherRun,
                           std::make_error_code(std::errc::device_or_resource_busy));
    EXPECT_EQ(std::string(locked.what()),
              Named("Plik ", kFile,
                    " jest właśnie zapisywany przez inne uruchomienie programu. Niczego nie "
                    "zmieniono; spróbuj ponownie, gdy tamto się skończy."));

    // With OnlyBackupLeft, the backup path is kept and named as the only remaining copy of the
    // data.
    const FileError gone(Step::Open, kFile, FileCause::OnlyBackupLeft,
                         std::make_error_code(std::errc::no_such_file_or_directory), kBackup);
    EXPECT_EQ(gone.backup(), kBackup);
    EXPECT_EQ(std::string(gone.what()),
              Named("Nie ma pliku ", kFile,
                    Named(". Jedyną kopią jego danych jest teraz kopia zapasowa ", kBackup,
                          ". Niczego nie zmieniono.")));
}

// What both front ends show for any error that ends a batch.
TEST(FileErrorTest, ErrorTextWordsEveryErrorThatEndsABatch) {
    // ErrorText uses a FileError's own text and words a filesystem_error as a Look step on its
    // path. It gives its own text for bad_alloc and passes any other exception's what() through
    // unchanged.
    const auto denied = std::make_error_code(std::errc::permission_denied);
    EXPECT_EQ(ErrorText(FileError(Step::Write, kFile, denied)),
              Named("Nie można zapisać pliku ", kFile, ": brak uprawnień."));
    EXPECT_EQ(ErrorText(fs::filesystem_error("absolute", kFile, denied)),
              Named("Nie można sprawdzić pliku ", kFile, ": brak uprawnień."));
    EXPECT_EQ(ErrorText(std::bad_alloc()), "Brak pamięci.");
    EXPECT_EQ(ErrorText(std::runtime_error("Przerwano.")), "Przerwano.");
}

}  // namespace
}  // namespace konwpl
