#include "convert/Batch.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "charset/CodePages.h"
#include "convert/PathNames.h"
#include "convert/Questions.h"
#include "convert/WholeFile.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"
#include "convert/files/Platform.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::ScriptedDialog;
using testing::TempDir;
using testing::WriteBytes;

constexpr std::size_t kAdresy = 557;

// An address file of `records` records whose first field holds ą in Mazovia.
Bytes AddressFile(std::size_t records, std::size_t extra = 0) {
    Bytes file(records * kAdresy + extra, 0x00);
    for (std::size_t r = 0; r < records; ++r) {
        file[r * kAdresy + 4] = 1;
        file[r * kAdresy + 5] = 0x86;
    }
    return file;
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(source);
        fs::create_directory(dest);
    }
    void TearDown() override { ClearFileFaults(); }

    std::vector<FileReport> Run(TTypDokumentu type, std::vector<fs::path> files, fs::path to,
                                Edition edition = Edition::Standard) {
        return RunBatch({type, std::move(files), std::move(to), edition}, dialog, convert).files;
    }

    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const auto& question : dialog.asked) {
            captions.push_back(question.caption);
        }
        return captions;
    }

    TempDir temp;
    fs::path source = temp / "zrodlo";
    fs::path dest = temp / "cel";
    ScriptedDialog dialog;
    testing::FixedConvertText convert{PlCharset::Mazovia, PlCharset::CP852};
    BatchProgress progress;
};

TEST_F(BatchTest, NoSelectionDoesNothing) {
    EXPECT_TRUE(Run(tdAdresy, {}, dest).empty());
    EXPECT_TRUE(dialog.asked.empty());
}

TEST_F(BatchTest, ACopyOntoItsOwnFolderIsRefusedForEachFile) {
    WriteBytes(source / "A.REK", {1});
    WriteBytes(source / "B.REK", {2});
    fs::create_directory(temp / "inny");
    // The folder's own text, with a final separator, through .. and through a link: different
    // texts for the same folder.
    std::vector<fs::path> sameFolder = {source, fs::path(source) += "/",
                                        temp / "inny" / ".." / "zrodlo"};
#ifndef _WIN32
    fs::create_directory_symlink(source, temp / "link");
    sameFolder.push_back(temp / "link");
#endif
    for (const fs::path& to : sameFolder) {
        dialog.asked.clear();
        const auto reports = Run(tdNone, {source / "A.REK", source / "B.REK"}, to);
        ASSERT_EQ(dialog.asked.size(), 2u) << to;
        EXPECT_EQ(dialog.asked[0].text, "Nie można nadpisać pliku na siebie!");
        EXPECT_EQ(dialog.asked[0].caption, "Błąd");
        EXPECT_EQ(dialog.asked[0].icon, DialogIcon::Warning);
        EXPECT_EQ(dialog.asked[0].buttons, DialogButtons::Ok);
        EXPECT_EQ(reports[1].outcome, FileOutcome::Skipped);
    }
    EXPECT_EQ(FolderEntries(source), (std::vector<std::string>{"A.REK", "B.REK"}));
    // A root folder is compared like any other, without touching the disk.
    dialog.asked.clear();
    Run(tdNone, {fs::path("/") / "konwpl-no-such-file"}, "/");
    EXPECT_EQ(Captions(), std::vector<std::string>{"Błąd"});
}

TEST_F(BatchTest, TheOverwriteQuestionSkipsOnlyItsFile) {
    for (const char* name : {"A.REK", "B.REK", "C.REK"}) {
        WriteBytes(source / name, AddressFile(1));
    }
    WriteBytes(dest / "B.REK", {9});
    dialog = ScriptedDialog({DialogAnswer::No});

    const auto reports =
        Run(tdAdresy, {source / "A.REK", source / "B.REK", source / "C.REK"}, dest);

    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].text, "Plik " + platform::UpperCasedPath(dest / "B.REK").string() +
                                        " już istnieje!\rCzy na pewno go nadpisać?!");
    EXPECT_EQ(dialog.asked[0].caption, "Pytanie zasadnicze");
    EXPECT_EQ(dialog.asked[0].icon, DialogIcon::Warning);
    EXPECT_EQ(dialog.asked[0].buttons, DialogButtons::YesNo);
    EXPECT_EQ(reports[0].outcome, FileOutcome::Converted);
    EXPECT_EQ(reports[1].outcome, FileOutcome::Skipped);
    EXPECT_EQ(reports[2].outcome, FileOutcome::Converted);
    EXPECT_EQ(ReadBytes(dest / "B.REK"), Bytes{9});
    EXPECT_EQ(ReadBytes(dest / "C.REK")[5], 0xA5);

    // Yes replaces it.
    dialog = ScriptedDialog({DialogAnswer::Yes});
    Run(tdAdresy, {source / "B.REK"}, dest);
    EXPECT_EQ(ReadBytes(dest / "B.REK").size(), kAdresy);
}

TEST_F(BatchTest, InPlaceTheOverwriteQuestionNamesTheFileItself) {
    WriteBytes(source / "A.REK", AddressFile(1));
    dialog = ScriptedDialog({DialogAnswer::Yes});
    Run(tdAdresy, {source / "A.REK"}, source);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Pytanie zasadnicze"});
    EXPECT_EQ(ReadBytes(source / "A.REK")[5], 0xA5);
    EXPECT_EQ(ReadBytes(source / "A.REKtemp08")[5], 0x86);
}

// Each file's report carries what its plan decided: the operation, which tells what its count
// counts, and whether it was converted in place.
TEST_F(BatchTest, TheReportCarriesThePlansOperationAndPlace) {
    struct Case {
        TTypDokumentu type;
        bool inPlace;
        OperationKind operation;
        std::uint64_t count;
    };
    const Case cases[] = {
        {tdAdresy, false, OperationKind::Records, 2},
        {tdAdresy, true, OperationKind::Records, 2},
        {tdCalyPlik, false, OperationKind::WholeText, 2 * kAdresy + 2},  // and a final CR LF
        {tdNone, false, OperationKind::Copy, 2 * kAdresy},
    };
    for (const Case& c : cases) {
        WriteBytes(source / "A.REK", AddressFile(2));
        fs::remove(source / "A.REKtemp08");
        fs::remove(dest / "A.REK");
        const auto reports = Run(c.type, {source / "A.REK"}, c.inPlace ? source : dest);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].operation, c.operation) << TypeName(c.type);
        EXPECT_EQ(reports[0].inPlace, c.inPlace) << TypeName(c.type);
        EXPECT_EQ(reports[0].records, c.count) << TypeName(c.type);
    }
}

TEST_F(BatchTest, TheStandardEditionAsksWhenTheSizeIsNoWholeNumberOfRecords) {
    WriteBytes(source / "DOBRY.REK", AddressFile(2));     // 1114 bytes
    WriteBytes(source / "ZLY.REK", AddressFile(2, 100));  // 1214 bytes
    const std::string question =
        "Nie wydaje mi się, żeby to był właściwy typ pliku.\r"
        "Czy na pewno chcesz dokonac konwersji za pomocą wybranego narzędzia\r"
        "na pliku ZLY.REK?";

    dialog = ScriptedDialog({DialogAnswer::No});
    auto reports = Run(tdAdresy, {source / "DOBRY.REK", source / "ZLY.REK"}, dest);
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].text, question);
    EXPECT_EQ(dialog.asked[0].caption, "Błąd");
    EXPECT_EQ(dialog.asked[0].buttons, DialogButtons::YesNo);
    EXPECT_EQ(reports[1].outcome, FileOutcome::Skipped);
    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"DOBRY.REK"});

    dialog = ScriptedDialog({DialogAnswer::Yes});
    reports = Run(tdAdresy, {source / "ZLY.REK"}, dest);
    EXPECT_EQ(reports[0].records, 2u);
    EXPECT_EQ(ReadBytes(dest / "ZLY.REK").size(), 2 * kAdresy);

    // The export edition never asks: its records are 685 bytes, and 1214 is no multiple.
    dialog = ScriptedDialog();
    fs::remove(dest / "ZLY.REK");
    reports = Run(tdAdresy, {source / "ZLY.REK"}, dest, Edition::Export);
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(reports[0].records, 1u);
}

TEST_F(BatchTest, TypesWithoutAConverterAreRefused) {
    WriteBytes(source / "X.REK", {});
    for (int code : {6, 19, 22, 255}) {
        dialog.asked.clear();
        const auto reports = Run(static_cast<TTypDokumentu>(code), {source / "X.REK"}, dest);
        ASSERT_EQ(dialog.asked.size(), 1u) << code;
        EXPECT_EQ(dialog.asked[0].text, "Błąd konwersji.");
        EXPECT_EQ(dialog.asked[0].caption, "Brak konwertera");
        EXPECT_EQ(dialog.asked[0].icon, DialogIcon::Error);
        EXPECT_EQ(dialog.asked[0].buttons, DialogButtons::Ok);
        EXPECT_EQ(reports[0].outcome, FileOutcome::Refused);
    }
    EXPECT_TRUE(FolderEntries(dest).empty());
}

TEST_F(BatchTest, CopyAndWholeTextDispatch) {
    WriteBytes(source / "A.TXT", {0x86, 0x0A});
    auto reports = Run(tdNone, {source / "A.TXT"}, dest);
    EXPECT_EQ(reports[0].outcome, FileOutcome::Copied);
    EXPECT_EQ(ReadBytes(dest / "A.TXT"), (Bytes{0x86, 0x0A}));

    dialog = ScriptedDialog({DialogAnswer::Yes});  // overwrite
    reports = Run(tdCalyPlik, {source / "A.TXT"}, dest);
    EXPECT_EQ(reports[0].outcome, FileOutcome::Converted);
    EXPECT_EQ(ReadBytes(dest / "A.TXT"), (Bytes{0xA5, 0x0D, 0x0A}));
}

TEST_F(BatchTest, AFailureEndsTheBatchAndKeepsWhatWasDone) {
    for (const char* name : {"A.REK", "B.REK", "C.REK"}) {
        WriteBytes(source / name, AddressFile(1));
    }
    // Each file is opened once, to be looked at and converted: B.REK cannot be opened.
    InjectFileFault(FileStep::OpenRead, 2);
    EXPECT_THROW(Run(tdAdresy, {source / "A.REK", source / "B.REK", source / "C.REK"}, dest),
                 FileError);
    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"A.REK"});
}

// A file that is not there ends the batch with the reason at once: no question comes first.
TEST_F(BatchTest, AMissingFileIsReportedBeforeAnyQuestion) {
    for (TTypDokumentu type : {tdAdresy, tdCalyPlik, tdNone}) {
        dialog.asked.clear();
        try {
            Run(type, {source / "BRAK.REK"}, dest);
            ADD_FAILURE() << "no error for type " << int{type};
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("BRAK.REK"), std::string::npos);
        }
        EXPECT_TRUE(dialog.asked.empty());
    }
    EXPECT_TRUE(FolderEntries(dest).empty());
}

// The answers of a user who says Yes to everything but giving up an older backup.
ScriptedDialog KeepingBackups() {
    return ScriptedDialog({}, DialogAnswer::Yes, {DialogTopic::ReplaceBackup});
}

// Running the same in-place conversion again, or naming one file twice, converts it once: the
// unconverted original stays in the backup.
TEST_F(BatchTest, AFileIsConvertedOnceHoweverOftenItIsNamed) {
    const Bytes original = AddressFile(1);
    const struct {
        const char* name;
        std::vector<std::vector<fs::path>> runs;
    } cases[] = {
        {"the same command twice", {{source / "A.REK"}, {source / "A.REK"}}},
        {"one file under two names", {{source / "A.REK", source / "." / "A.REK"}}},
        {"a file and its backup in one run",
         {{source / "A.REK"}, {source / "A.REK", source / "A.REKtemp08"}}},
        {"its backup, then the file",
         {{source / "A.REK"}, {source / "A.REKtemp08", source / "A.REK"}}},
    };
    for (const auto& c : cases) {
        fs::remove_all(source);
        fs::create_directory(source);
        WriteBytes(source / "A.REK", original);
        for (const auto& files : c.runs) {
            dialog = KeepingBackups();
            Run(tdAdresy, files, source);
        }
        EXPECT_EQ(ReadBytes(source / "A.REK")[5], 0xA5) << c.name;  // converted once
        EXPECT_EQ(ReadBytes(source / "A.REKtemp08"), original) << c.name;
        EXPECT_EQ(FolderEntries(source), (std::vector<std::string>{"A.REK", "A.REKtemp08"}))
            << c.name;
    }
}

// A backup chosen as a source into another folder holds the file as it was before an earlier
// conversion: it is converted only on a Yes to a question whose default is No; copied unchanged,
// it is only kept once more.
TEST_F(BatchTest, ABackupIntoAnotherFolderIsAskedAbout) {
    WriteBytes(source / "A.REKtemp08", AddressFile(1));
    for (const DialogAnswer answer : {DialogAnswer::No, DialogAnswer::Yes}) {
        fs::remove_all(dest);
        fs::create_directory(dest);
        dialog = ScriptedDialog({answer});
        const std::vector<FileReport> files = Run(tdAdresy, {source / "A.REKtemp08"}, dest);
        ASSERT_EQ(dialog.asked.size(), 1u);
        const testing::Question& asked = dialog.asked.front();
        EXPECT_EQ(asked.topic, DialogTopic::BackupSource);
        EXPECT_EQ(FormOf(asked.topic).byDefault, DialogAnswer::No);
        EXPECT_NE(asked.text.find("A.REKtemp08 to kopia zapasowa"), std::string::npos);
        EXPECT_EQ(files.at(0).outcome,
                  answer == DialogAnswer::Yes ? FileOutcome::Converted : FileOutcome::Skipped);
        EXPECT_EQ(fs::exists(dest / "A.REKTEMP08"), answer == DialogAnswer::Yes);
    }
    fs::remove_all(dest);
    fs::create_directory(dest);
    dialog = ScriptedDialog({}, DialogAnswer::No);
    EXPECT_EQ(Run(tdNone, {source / "A.REKtemp08"}, dest).at(0).outcome, FileOutcome::Copied);
    EXPECT_TRUE(dialog.asked.empty());
}

// Where only the backup is left (a run stopped between two renames by an older konwpl, or the
// file deleted), the backup is the only copy: say so, and change nothing.
TEST_F(BatchTest, WhenOnlyTheBackupIsLeftNothingIsTouched) {
    for (TTypDokumentu type : {tdAdresy, tdCalyPlik}) {
        WriteBytes(source / "A.REKtemp08", AddressFile(1));
        dialog = ScriptedDialog();
        try {
            Run(type, {source / "A.REK"}, source);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("Jedyną kopią"), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("A.REKtemp08"), std::string::npos);
        }
        EXPECT_TRUE(dialog.asked.empty());
        EXPECT_EQ(FolderEntries(source), std::vector<std::string>{"A.REKtemp08"});
        EXPECT_EQ(ReadBytes(source / "A.REKtemp08"), AddressFile(1));
    }
}

// A second run on a file being written stops at once with a clear message and changes nothing.
TEST_F(BatchTest, ASecondRunOnTheSameDestinationStopsAtOnce) {
    WriteBytes(source / "A.REK", AddressFile(1));
    WriteBytes(dest / "A.REK", {7});
    const DestinationLock other(source / "A.REK");
    const DestinationLock otherInto(dest / "A.REK");
    for (const fs::path& to : {source, dest}) {
        dialog = ScriptedDialog();
        try {
            Run(tdAdresy, {source / "A.REK"}, to);
            ADD_FAILURE() << "not stopped";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("jest właśnie zapisywany"), std::string::npos);
        }
        EXPECT_TRUE(dialog.asked.empty());
    }
    EXPECT_EQ(ReadBytes(source / "A.REK"), AddressFile(1));
    EXPECT_EQ(ReadBytes(dest / "A.REK"), Bytes{7});
}

// Only regular files are sources: a folder (as a glob like /data/* gives it, or with a final
// separator) is refused with a message naming it, before anything is renamed or written.
TEST_F(BatchTest, AFolderAmongTheFilesIsRefused) {
    fs::create_directory(source / "KATALOG");
    WriteBytes(source / "KATALOG" / "temp08", {3});
    WriteBytes(source / "A.REK", AddressFile(1));
    fs::path trailing = source / "KATALOG";
    trailing += fs::path::preferred_separator;
    for (const fs::path& folder : {source / "KATALOG", trailing}) {
        for (const fs::path& to : {source, dest}) {
            for (TTypDokumentu type : {tdAdresy, tdNone, tdCalyPlik}) {
                if (type == tdNone && to == source) {
                    continue;
                }
                dialog = ScriptedDialog();
                const auto reports = Run(type, {folder, source / "A.REK"}, to);
                ASSERT_EQ(reports.size(), 2u);
                EXPECT_EQ(reports[0].outcome, FileOutcome::Refused) << folder;
                ASSERT_FALSE(dialog.asked.empty());
                EXPECT_NE(dialog.asked[0].text.find("jest folderem"), std::string::npos);
                EXPECT_NE(reports[1].outcome, FileOutcome::Refused);
                fs::remove(source / "A.REKtemp08");
            }
        }
    }
    EXPECT_TRUE(fs::is_directory(source / "KATALOG"));
    EXPECT_EQ(ReadBytes(source / "KATALOG" / "temp08"), Bytes{3});
    EXPECT_FALSE(fs::exists(dest / "KATALOG"));
    EXPECT_FALSE(fs::exists(source / "KATALOGtemp08"));
}

// A folder where the backup would go: the file is refused before anything is written, and the
// engine on its own stops before anything is renamed.
TEST_F(BatchTest, AFolderInTheWayOfTheBackupStopsTheFile) {
    WriteBytes(source / "A.REK", AddressFile(1));
    fs::create_directory(source / "A.REKtemp08");
    const auto reports = Run(tdAdresy, {source / "A.REK"}, source);
    EXPECT_EQ(reports[0].outcome, FileOutcome::Refused);
    ASSERT_FALSE(dialog.asked.empty());
    EXPECT_NE(dialog.asked.back().text.find("folder lub urządzenie"), std::string::npos);

    testing::LockedPlan files("A.REK", source, source);
    EXPECT_THROW(ConvertWholeText(files.plan, files.lock, convert, progress), FileError);
    EXPECT_EQ(ReadBytes(source / "A.REK"), AddressFile(1));
    EXPECT_TRUE(fs::is_empty(source / "A.REKtemp08"));
}

// A file that is a link is read through; in place the file it points to is converted, its
// backup lies beside that file, and the link stays a link. A destination that is a link is
// written through, too.
TEST_F(BatchTest, LinksAreFollowedAndStayLinks) {
    fs::create_directory(temp / "dane");
    WriteBytes(temp / "dane" / "A.REK", AddressFile(1));
    try {
        fs::create_symlink(temp / "dane" / "A.REK", source / "A.REK");
    } catch (const fs::filesystem_error&) {
        GTEST_SKIP() << "no symbolic links here";
    }
    dialog = KeepingBackups();
    Run(tdAdresy, {source / "A.REK"}, source);
    EXPECT_TRUE(fs::is_symlink(source / "A.REK"));
    EXPECT_EQ(ReadBytes(temp / "dane" / "A.REK")[5], 0xA5);
    EXPECT_EQ(ReadBytes(temp / "dane" / "A.REKtemp08"), AddressFile(1));
    EXPECT_EQ(FolderEntries(source), std::vector<std::string>{"A.REK"});

    fs::create_symlink(temp / "dane" / "B.REK", dest / "B.REK");
    WriteBytes(temp / "dane" / "B.REK", {1});
    WriteBytes(source / "B.REK", AddressFile(2));
    Run(tdAdresy, {source / "B.REK"}, dest);
    EXPECT_TRUE(fs::is_symlink(dest / "B.REK"));
    EXPECT_EQ(ReadBytes(temp / "dane" / "B.REK").size(), 2 * kAdresy);
}

#ifndef _WIN32
// A pipe, a device or a terminal is refused without waiting for it; in place it stays what it
// was, and nothing is written.
TEST_F(BatchTest, PipesAndDevicesAreRefusedWithoutBlocking) {
    ASSERT_EQ(::mkfifo((source / "FIFO.REK").c_str(), 0600), 0);
    for (const fs::path& special :
         {source / "FIFO.REK", fs::path("/dev/zero"), fs::path("/dev/null")}) {
        for (const fs::path& to : {special.parent_path(), dest}) {
            if (to != dest && special.parent_path() != source) {
                continue;  // never in place in /dev
            }
            dialog = ScriptedDialog();
            const auto reports = Run(tdAdresy, {special}, to);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].outcome, FileOutcome::Refused) << special;
            ASSERT_EQ(dialog.asked.size(), 1u);
            EXPECT_NE(dialog.asked[0].text.find("nie jest zwykłym plikiem"), std::string::npos);
        }
    }
    EXPECT_TRUE(fs::is_fifo(source / "FIFO.REK"));
    EXPECT_EQ(FolderEntries(source), std::vector<std::string>{"FIFO.REK"});
    EXPECT_TRUE(FolderEntries(dest).empty());
}

// Bytes that are overlong forms of '/', '.' and NUL stay those bytes: the name written is the
// source's, inside the destination folder, and no other file is touched.
TEST_F(BatchTest, MalformedNamesStayInsideTheirFolders) {
    WriteBytes(temp / "VICTIM.REK", {1, 2, 3});
    WriteBytes(source / "VICTIM.REKtemp08", {4});
    const std::string names[] = {"\xC0\xAE\xC0\xAE\xC0\xAFVICTIM.REK", "x\xC0\x80y.rek",
                                 "\xC0\xAF\xC0\xAFVICTIM.REK"};
    for (const std::string& raw : names) {
        const fs::path name(raw);
        WriteBytes(source / name, AddressFile(1));
        dialog = ScriptedDialog();
        Run(tdAdresy, {source / name}, dest);
        Run(tdAdresy, {source / name}, source);
    }
    EXPECT_EQ(ReadBytes(temp / "VICTIM.REK"), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadBytes(source / "VICTIM.REKtemp08"), Bytes{4});
    EXPECT_EQ(FolderEntries(dest).size(), 3u);
    EXPECT_EQ(FolderEntries(source).size(), 1u + 2 * 3);  // each file and its backup
}
#endif

// Address records whose first four fields (capacities 40, 40, 40, 37) hold a name and an
// address, in `charset`.
Bytes PolishAddresses(PlCharset charset, std::size_t records = 3) {
    const char* const values[] = {"Przedsiębiorstwo Handlowe Żółw", "ul. Źródlana 15",
                                  "Łódź, województwo łódzkie",
                                  "Spółka z ograniczoną odpowiedzialnością"};
    Bytes file(records * kAdresy, 0x00);
    for (std::size_t r = 0; r < records; ++r) {
        std::size_t offset = r * kAdresy + 4;
        for (const char* value : values) {
            const std::string text = FromUtf8(value, charset);
            file[offset] = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 37));
            std::copy_n(text.begin(), file[offset], file.begin() + offset + 1);
            offset += 41;
        }
    }
    return file;
}

// After its own questions a conversion looks at the file: letters already in the target, or in
// another encoding than the source, or records of another type, are asked about (No skips);
// the copy, and a conversion between one encoding and itself, never are.
TEST_F(BatchTest, AFileThatDoesNotLookAsChosenIsAskedAbout) {
    const struct {
        const char* name;
        TTypDokumentu type;
        PlCharset file, from, to;
        const char* question;  // a part of it; nullptr: none asked
        Edition edition = Edition::Standard;
    } cases[] = {
        {"as chosen", tdAdresy, PlCharset::Mazovia, PlCharset::Mazovia, PlCharset::CP852, nullptr},
        {"converted already", tdAdresy, PlCharset::CP852, PlCharset::Mazovia, PlCharset::CP852,
         "wygląda na już przekonwertowany do CP-852"},
        {"another encoding", tdAdresy, PlCharset::Win1250, PlCharset::Mazovia, PlCharset::CP852,
         "wyglądają na zapisane w WIN1250, a nie w MAZovia"},
        {"whole text of records", tdCalyPlik, PlCharset::Mazovia, PlCharset::Mazovia,
         PlCharset::CP852, "wygląda na plik rekordów typu tdAdresy, a nie na tekst"},
        {"records of the export edition", tdAdresy, PlCharset::Mazovia, PlCharset::Mazovia,
         PlCharset::CP852,
         "wygląda na plik typu tdAdresy wersji standardowej, a nie wersji "
         "EKSPORT+UE",
         Edition::Export},
        {"another type", tdKpKw, PlCharset::Mazovia, PlCharset::Mazovia, PlCharset::CP852,
         "nie wygląda na plik typu tdKpKw (bardziej pasuje tdAdresy)"},
        {"one encoding into itself", tdAdresy, PlCharset::CP852, PlCharset::CP852, PlCharset::CP852,
         nullptr},
        {"the copy", tdNone, PlCharset::CP852, PlCharset::Mazovia, PlCharset::CP852, nullptr},
    };
    for (const auto& c : cases) {
        for (const DialogAnswer answer : {DialogAnswer::No, DialogAnswer::Yes}) {
            fs::remove_all(dest);
            fs::create_directory(dest);
            WriteBytes(source / "ADRESY.REK", PolishAddresses(c.file, 3));
            dialog = ScriptedDialog({}, DialogAnswer::Yes);
            if (answer == DialogAnswer::No) {
                dialog = ScriptedDialog({}, DialogAnswer::Yes, {DialogTopic::Doubt});
            }
            testing::FixedConvertText chosen(c.from, c.to);
            const auto reports =
                RunBatch({c.type, {source / "ADRESY.REK"}, dest, c.edition}, dialog, chosen).files;
            std::vector<const testing::Question*> doubts;
            for (const auto& question : dialog.asked) {
                if (question.topic == DialogTopic::Doubt) {
                    doubts.push_back(&question);
                }
            }
            if (c.question == nullptr) {
                EXPECT_TRUE(doubts.empty()) << c.name << ": " << doubts.front()->text;
                EXPECT_NE(reports[0].outcome, FileOutcome::Skipped) << c.name;
                continue;
            }
            ASSERT_EQ(doubts.size(), 1u) << c.name;
            EXPECT_NE(doubts[0]->text.find(c.question), std::string::npos)
                << c.name << ": " << doubts[0]->text;
            EXPECT_EQ(doubts[0]->caption, "Pytanie zasadnicze");
            EXPECT_EQ(doubts[0]->icon, DialogIcon::Warning);
            EXPECT_EQ(doubts[0]->buttons, DialogButtons::YesNo);
            EXPECT_EQ(reports[0].outcome,
                      answer == DialogAnswer::Yes ? FileOutcome::Converted : FileOutcome::Skipped)
                << c.name;
            EXPECT_EQ(FolderEntries(dest).empty(), answer == DialogAnswer::No) << c.name;
        }
    }
}

// With the encoding taken from the file each file converts from its own: a file whose letters
// tell none, tell the target already, or tell two encodings, is skipped with a message.
TEST_F(BatchTest, TheSourceEncodingCanComeFromEachFile) {
    WriteBytes(source / "WIN.REK", PolishAddresses(PlCharset::Win1250));
    WriteBytes(source / "MAZ.REK", PolishAddresses(PlCharset::Mazovia));
    WriteBytes(source / "PUSTY.REK", Bytes(kAdresy, 0x00));
    WriteBytes(source / "GOTOWY.REK", PolishAddresses(PlCharset::CP852));
    Bytes parts = PolishAddresses(PlCharset::Mazovia, 2);
    const Bytes converted = PolishAddresses(PlCharset::Win1250, 2);
    parts.insert(parts.end(), converted.begin(), converted.end());
    WriteBytes(source / "CZESC.REK", parts);
    testing::FixedConvertText toCP852(PlCharset::Mazovia, PlCharset::CP852);
    BatchRequest request{tdAdresy,
                         {source / "WIN.REK", source / "MAZ.REK", source / "PUSTY.REK",
                          source / "GOTOWY.REK", source / "CZESC.REK"},
                         dest,
                         Edition::Standard};
    request.sourceFromFile = true;

    const auto reports = RunBatch(request, dialog, toCP852).files;

    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(ReadBytes(dest / "WIN.REK"), PolishAddresses(PlCharset::CP852));
    EXPECT_EQ(ReadBytes(dest / "MAZ.REK"), PolishAddresses(PlCharset::CP852));
    EXPECT_EQ(reports[2].outcome, FileOutcome::Skipped);
    EXPECT_EQ(reports[3].outcome, FileOutcome::Skipped);
    EXPECT_EQ(reports[4].outcome, FileOutcome::Skipped);
    EXPECT_EQ(FolderEntries(dest), (std::vector<std::string>{"MAZ.REK", "WIN.REK"}));
    ASSERT_EQ(dialog.asked.size(), 3u);
    EXPECT_NE(dialog.asked[0].text.find("Nie da się rozpoznać"), std::string::npos);
    EXPECT_NE(dialog.asked[1].text.find("są już zapisane w CP-852"), std::string::npos);
    EXPECT_EQ(dialog.asked[2].text,
              "Polskie litery w pliku CZESC.REK wyglądają na zapisane w kilku standardach: 2 z 4 "
              "rekordów w MAZovia, 2 w WIN1250. Pominięto go.");
    EXPECT_EQ(dialog.asked[2].buttons, DialogButtons::Ok);
}

// Files under the side files' names that no run is proven to have written are never trusted:
// a set-aside backup and a new file planted beside a file and its backup would have taken the
// backup's place at the next run, even one that answers No to everything. The run stops, names
// them, and changes nothing.
TEST_F(BatchTest, PlantedSideFilesStopTheFileAndAreNamed) {
    WriteBytes(source / "A.REK", AddressFile(2));
    WriteBytes(source / "A.REKtemp08", AddressFile(1));
    WriteBytes(source / ".A.REK.konwpl-prev", {9});
    WriteBytes(source / ".A.REK.konwpl-new", {9});
    for (const DialogAnswer answer : {DialogAnswer::No, DialogAnswer::Yes}) {
        dialog = ScriptedDialog({}, answer);
        try {
            Run(tdAdresy, {source / "A.REK"}, source);
            ADD_FAILURE() << "no failure";
        } catch (const FileError& error) {
            EXPECT_EQ(error.cause(), FileCause::StrangeFiles);
            EXPECT_EQ(std::string(error.what()),
                      "Przy pliku " + DisplayPath(platform::UpperCasedPath(source / "A.REK")) +
                          " leżą pliki, których ten program nie może uznać za swoje: "
                          ".A.REK.konwpl-new, .A.REK.konwpl-prev. Niczego nie zmieniono; jeśli nie "
                          "są potrzebne, usuń je i spróbuj ponownie.");
        }
        EXPECT_TRUE(dialog.asked.empty());
        EXPECT_EQ(ReadBytes(source / "A.REKtemp08"), AddressFile(1));
        EXPECT_EQ(ReadBytes(source / "A.REK"), AddressFile(2));
        EXPECT_EQ(ReadBytes(source / ".A.REK.konwpl-prev"), Bytes{9});
    }
}

// A destination that bears a backup's name holds the only unconverted copy of a file: replacing
// it takes a Yes to the backup question too, which the answer to the overwrite question is not.
TEST_F(BatchTest, ADestinationNamedAsABackupIsGivenUpOnlyOnTheBackupQuestion) {
    WriteBytes(source / "A.REKtemp08", AddressFile(1));
    WriteBytes(dest / "A.REKtemp08", {7});
    dialog = ScriptedDialog({}, DialogAnswer::Yes, {DialogTopic::ReplaceBackup});
    auto reports = Run(tdAdresy, {source / "A.REKtemp08"}, dest);
    EXPECT_EQ(reports[0].outcome, FileOutcome::Skipped);
    // The backup chosen as a source is asked about first, then its destination.
    ASSERT_EQ(dialog.asked.size(), 3u);
    EXPECT_EQ(dialog.asked[0].topic, DialogTopic::BackupSource);
    EXPECT_EQ(dialog.asked[1].topic, DialogTopic::Overwrite);
    EXPECT_EQ(dialog.asked[2].topic, DialogTopic::ReplaceBackup);
    EXPECT_EQ(dialog.asked[2].caption, "Zapytanie strategiczne");
    EXPECT_EQ(dialog.asked[2].text,
              "Wykryto isttnienie kopii zapasowej pliku\r" +
                  DisplayPath(EngineDestination("A.REKtemp08", dest)) +
                  "\rOznacza to, że konwersja była już dokonana na tym pliku."
                  "\rCzy jesteś pewny, że chcesz usunąć istniejącą kopię pliku"
                  "\ri dokonać powtórnej konwersji?");
    EXPECT_EQ(ReadBytes(dest / "A.REKtemp08"), Bytes{7});

    dialog = ScriptedDialog();
    reports = Run(tdAdresy, {source / "A.REKtemp08"}, dest);
    EXPECT_EQ(reports[0].outcome, FileOutcome::Converted);
    EXPECT_EQ(ReadBytes(dest / "A.REKtemp08")[5], 0xA5);
}

// A read-only destination is replaced only on a Yes to a question that says it is read-only,
// No by default; the new file is read-only too. In place the file itself is that destination.
TEST_F(BatchTest, AReadOnlyDestinationIsAskedAboutAndStaysReadOnly) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "into another folder");
        const fs::path to = inPlace ? source : dest;
        fs::remove(source / "A.REKtemp08");
        WriteBytes(source / "A.REK", AddressFile(1));
        if (!inPlace) {
            WriteBytes(dest / "A.REK", {7});
        }
        fs::permissions(to / "A.REK",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const Bytes before = ReadBytes(to / "A.REK");

        dialog = ScriptedDialog({}, DialogAnswer::Yes, {DialogTopic::ReadOnly});
        EXPECT_EQ(Run(tdAdresy, {source / "A.REK"}, to)[0].outcome, FileOutcome::Skipped);
        ASSERT_EQ(dialog.asked.size(), 2u);
        EXPECT_EQ(dialog.asked[1].topic, DialogTopic::ReadOnly);
        EXPECT_EQ(dialog.asked[1].caption, "Pytanie zasadnicze");
        EXPECT_EQ(dialog.asked[1].buttons, DialogButtons::YesNo);
        EXPECT_EQ(FormOf(DialogTopic::ReadOnly).byDefault, DialogAnswer::No);
        EXPECT_EQ(dialog.asked[1].text, "Plik " +
                                            DisplayPath(platform::UpperCasedPath(to / "A.REK")) +
                                            " jest tylko do odczytu!\rCzy na pewno go nadpisać?!");
        EXPECT_EQ(ReadBytes(to / "A.REK"), before);

        dialog = ScriptedDialog();
        EXPECT_EQ(Run(tdAdresy, {source / "A.REK"}, to)[0].outcome, FileOutcome::Converted);
        EXPECT_EQ(ReadBytes(to / "A.REK")[5], 0xA5);
        EXPECT_EQ(fs::status(to / "A.REK").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(to / "A.REK", fs::perms::owner_write, fs::perm_options::add);
    }
}

#ifndef _WIN32
// Where letter case tells files apart, adresy.rek and ADRESY.REK share one backup name, and so
// one lock. A backup there is never given up for the other file: it is refused with a message,
// whatever the answers, and both files and the backup stay as they were.
TEST_F(BatchTest, ALetterCaseTwinsBackupIsNeverGivenUp) {
    WriteBytes(source / "ADRESY.REK", AddressFile(1));
    WriteBytes(source / "adresy.rek", AddressFile(2));
    dialog = ScriptedDialog();
    EXPECT_EQ(Run(tdAdresy, {source / "ADRESY.REK"}, source)[0].outcome, FileOutcome::Converted);
    const Bytes converted = ReadBytes(source / "ADRESY.REK");
    ASSERT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), AddressFile(1));

    for (const char* name : {"adresy.rek", "ADRESY.REK"}) {
        dialog = ScriptedDialog();
        EXPECT_EQ(Run(tdAdresy, {source / name}, source)[0].outcome, FileOutcome::Refused) << name;
        ASSERT_EQ(dialog.asked.size(), 1u);
        EXPECT_NE(dialog.asked[0].text.find("tylko wielkością liter"), std::string::npos)
            << dialog.asked[0].text;
    }
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), AddressFile(1));
    EXPECT_EQ(ReadBytes(source / "adresy.rek"), AddressFile(2));
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), converted);
    EXPECT_EQ(FolderEntries(source),
              (std::vector<std::string>{"ADRESY.REK", "ADRESY.REKtemp08", "adresy.rek"}));
}

// A link to a backup, converted in place, would convert the backup: it is refused.
TEST_F(BatchTest, ALinkToItsOwnBackupIsNotConvertedInPlace) {
    WriteBytes(source / "A.REKtemp08", AddressFile(1));
    fs::create_symlink("A.REKtemp08", source / "A.REK");
    dialog = ScriptedDialog();
    EXPECT_EQ(Run(tdAdresy, {source / "A.REK"}, source)[0].outcome, FileOutcome::Refused);
    EXPECT_EQ(ReadBytes(source / "A.REKtemp08"), AddressFile(1));
    EXPECT_EQ(FolderEntries(source), (std::vector<std::string>{"A.REK", "A.REKtemp08"}));
}
#endif

TEST(FileSizeTest, SizesAreSixtyFourBit) {
    TempDir temp;
    EXPECT_EQ(FileSizeOf(temp / "brak"), -1);
    EXPECT_FALSE(FitsRecordSize(temp / "brak", tdAdresy, Edition::Standard));
    EXPECT_TRUE(FitsRecordSize(temp / "brak", tdAdresy, Edition::Export));
    WriteBytes(temp / "pusty", {});
    EXPECT_TRUE(FitsRecordSize(temp / "pusty", tdAdresy, Edition::Standard));
    EXPECT_TRUE(FitsRecordSize(temp / "brak", tdCalyPlik, Edition::Standard));

    // A sparse file past 2 GiB: a whole number of address records, and one byte more.
    const std::uintmax_t big = 557ull * 3'856'000;  // 2 147 792 000 bytes
    WriteBytes(temp / "duzy", {});
    fs::resize_file(temp / "duzy", big);
    EXPECT_EQ(FileSizeOf(temp / "duzy"), static_cast<std::int64_t>(big));
    EXPECT_TRUE(FitsRecordSize(temp / "duzy", tdAdresy, Edition::Standard));
    fs::resize_file(temp / "duzy", big + 1);
    EXPECT_FALSE(FitsRecordSize(temp / "duzy", tdAdresy, Edition::Standard));
}

}  // namespace
}  // namespace konwpl
