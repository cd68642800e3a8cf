// konwpl-cli end to end: the built program run as a user or a script would run it, with its
// standard input redirected from a file (so never a terminal), its output and exit status read
// back. Portable: under Wine the Windows build runs the same tests against konwpl-cli.exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../TestFiles.h"
#include "RunCli.h"
#include "charset/CodePages.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iterator>
#endif

namespace konwpl::testing {
namespace {

namespace fs = std::filesystem;

// The standard address record of the tests: field 1 (offset 4) holds "łęąć" in Mazovia (four
// letters spelt as a Polish word could be); a Mazovia ą also stands before it, after its text
// within its capacity, and after the last field.
Bytes AddressRecord() {
    Bytes record(557, 0x00);
    record[0] = 0x86;
    record[4] = 4;
    record[5] = 0x92;
    record[6] = 0x91;
    record[7] = 0x86;
    record[8] = 0x8D;
    record[9] = 0x86;
    record[550] = 0x86;
    return record;
}

// The same converted from Mazovia to CP-852: only the four characters of field 1 change.
Bytes ConvertedAddressRecord() {
    Bytes record = AddressRecord();
    record[5] = 0x88;
    record[6] = 0xA9;
    record[7] = 0xA5;
    record[8] = 0x86;
    return record;
}

Bytes Repeated(const Bytes& record, int times) {
    Bytes bytes;
    for (int i = 0; i < times; ++i) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class KonwplCli : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(src());
        fs::create_directory(out());
        fs::create_directory(io_ / "io");
    }

    // Folders with Polish names: konwpl-cli reads every path as the user typed it.
    fs::path src() const { return dir_ / u8"źródło Łódź"; }
    fs::path out() const { return dir_ / u8"docelowy ŻÓŁW"; }
    std::string Src(const fs::path& name) const { return (src() / name).string(); }

    // Runs konwpl-cli with `args`, `input` as its standard input.
    CliRun Cli(const std::vector<std::string>& args, const std::string& input = {}) {
        return RunCli(args, io_ / "io", input);
    }

    TempDir dir_;
    TempDir io_;
};

TEST_F(KonwplCli, ConvertsIntoAnotherFolderQuietly) {
    const Bytes source = Repeated(AddressRecord(), 3);
    WriteBytes(src() / "adresy.rek", source);

    const CliRun run = Cli({"-t", "adresy", "-d", out().string(), Src("adresy.rek")});

    EXPECT_EQ(run.status, kDone);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(FolderEntries(out()), std::vector<std::string>{"ADRESY.REK"});
    EXPECT_EQ(ReadBytes(out() / "ADRESY.REK"), Repeated(ConvertedAddressRecord(), 3));
    EXPECT_EQ(ReadBytes(src() / "adresy.rek"), source);
}

TEST_F(KonwplCli, ConvertsInPlaceKeepingTheBackup) {
    WriteBytes(src() / "ADRESY.REK", Repeated(AddressRecord(), 2));

    const CliRun run = Cli({"--yes", "-t", "17", "-d", src().string(), Src("ADRESY.REK")});

    EXPECT_EQ(run.status, kDone);
    EXPECT_TRUE(Contains(run.err, "[Pytanie zasadnicze]\nPlik ")) << run.err;
    EXPECT_TRUE(Contains(run.err,
                         "ADRESY.REK już istnieje!\nCzy na pewno go nadpisać?!\n"
                         "Tak/Nie [t/n]: tak (--yes)\n"))
        << run.err;
    EXPECT_EQ(FolderEntries(src()), (std::vector<std::string>{"ADRESY.REK", "ADRESY.REKtemp08"}));
    EXPECT_EQ(ReadBytes(src() / "ADRESY.REKtemp08"), Repeated(AddressRecord(), 2));
    EXPECT_EQ(ReadBytes(src() / "ADRESY.REK"), Repeated(ConvertedAddressRecord(), 2));
}

// Run again with --yes, the in-place conversion asks about the backup, which holds the only
// unconverted copy, and skips the file: --yes does not give that copy up, --replace-backup does.
TEST_F(KonwplCli, InPlaceAgainGivesUpTheBackupOnlyWithReplaceBackup) {
    WriteBytes(src() / "ADRESY.REK", AddressRecord());
    const std::vector<std::string> again = {"--yes", "-t",           "adresy",
                                            "-d",    src().string(), Src("ADRESY.REK")};
    ASSERT_EQ(Cli(again).status, kDone);

    const CliRun run = Cli(again);
    EXPECT_EQ(run.status, kSkipped);
    EXPECT_TRUE(Contains(run.err, "[Zapytanie strategiczne]\nWykryto isttnienie kopii")) << run.err;
    EXPECT_TRUE(Contains(run.err, "nie (--replace-backup answers Yes)")) << run.err;
    EXPECT_EQ(ReadBytes(src() / "ADRESY.REKtemp08"), AddressRecord());
    EXPECT_EQ(ReadBytes(src() / "ADRESY.REK"), ConvertedAddressRecord());

    // --force too: the file looks converted already.
    std::vector<std::string> replacing = again;
    replacing.insert(replacing.begin(), {"--replace-backup", "--force"});
    EXPECT_EQ(Cli(replacing).status, kDone);
    // Converted twice: the CP-852 ą (A5) is a Mazovia Ń and becomes E3, the CP-852 ć (86) is a
    // Mazovia ą; 88 and A9 are no Mazovia letters.
    Bytes twice = ConvertedAddressRecord();
    twice[7] = 0xE3;
    twice[8] = 0xA5;
    EXPECT_EQ(ReadBytes(src() / "ADRESY.REKtemp08"), ConvertedAddressRecord());
    EXPECT_EQ(ReadBytes(src() / "ADRESY.REK"), twice);
    EXPECT_EQ(FolderEntries(src()), (std::vector<std::string>{"ADRESY.REK", "ADRESY.REKtemp08"}));
}

// A backup chosen as a source into another folder holds the file as it was before an earlier
// conversion: the question is printed and answered No, also under --yes; --force converts it.
TEST_F(KonwplCli, ABackupChosenAsASourceIsAskedAbout) {
    WriteBytes(src() / "ADRESY.REKtemp08", AddressRecord());
    const std::vector<std::string> args = {"--yes", "-t",           "17",
                                           "-d",    out().string(), Src("ADRESY.REKtemp08")};
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, kSkipped);
    EXPECT_TRUE(Contains(run.err,
                         "[Pytanie zasadnicze]\nPlik ADRESY.REKtemp08 to kopia zapasowa "
                         "z wcześniejszej konwersji"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "nie (--force answers Yes)")) << run.err;
    EXPECT_TRUE(FolderEntries(out()).empty());

    std::vector<std::string> forced = args;
    forced.insert(forced.begin(), "--force");
    EXPECT_EQ(Cli(forced).status, kDone);
    EXPECT_EQ(ReadBytes(out() / "ADRESY.REKTEMP08"), ConvertedAddressRecord());
    EXPECT_EQ(ReadBytes(src() / "ADRESY.REKtemp08"), AddressRecord());
}

// Polish letters in the names of the folders and the files, as a user in Łódź has them: read
// from the command line, named in the report and in the questions, upper-cased for the file
// written (ą to Ą), and the backup named after the file.
TEST_F(KonwplCli, PolishNamesFromEndToEnd) {
    const fs::path name = u8"żółw ąćęłńóśźż.rek";
    const fs::path upper = u8"ŻÓŁW ĄĆĘŁŃÓŚŹŻ.REK";
    WriteBytes(src() / name, AddressRecord());

    const CliRun into = Cli({"-v", "-t", "adresy", "-d", out().string(), Src(name)});
    EXPECT_EQ(into.status, kDone) << into.err;
    EXPECT_EQ(into.out, Src(name) + ": tdAdresy, 1 records converted\n");
    EXPECT_EQ(FolderEntries(out()), std::vector<std::string>{upper.string()});
    EXPECT_EQ(ReadBytes(out() / upper), ConvertedAddressRecord());

    // The file is converted already: converting it again takes --force.
    const CliRun inPlace =
        Cli({"--yes", "--force", "-t", "adresy", "-d", out().string(), (out() / upper).string()});
    EXPECT_EQ(inPlace.status, kDone) << inPlace.err;
    EXPECT_TRUE(Contains(inPlace.err, upper.string() + " już istnieje!")) << inPlace.err;
    EXPECT_EQ(FolderEntries(out()),
              (std::vector<std::string>{upper.string(), upper.string() + "temp08"}));
    fs::path backup = out() / upper;
    backup += "temp08";
    EXPECT_EQ(ReadBytes(backup), ConvertedAddressRecord());
}

#ifdef _WIN32
// A bare drive, -d C:, is that drive's current folder, as it is for copy and every other
// command of cmd.exe (the drive's root, unless the user has changed into a folder of it).
TEST_F(KonwplCli, ABareDriveIsItsCurrentFolder) {
    WriteBytes(src() / u8"żółw.rek", AddressRecord());
    const std::string folder = out().string();
    ASSERT_EQ(folder[1], ':') << folder;

    const int status =
        RunCommand("cd /d \"" + folder + "\" && \"" + CliProgram() + "\" -t adresy -d " +
                   folder.substr(0, 2) + " \"" + Src(u8"żółw.rek") + "\" <NUL >NUL 2>NUL");

    EXPECT_EQ(status, kDone);
    EXPECT_EQ(FolderEntries(out()), std::vector<std::string>{"ŻÓŁW.REK"});
}
#endif

struct AnswerCase {
    const char* name;
    std::vector<std::string> flags;
    std::string input;
    int status;
    const char* answer;  // as printed after the prompt
    bool replaced;
};

TEST_F(KonwplCli, TheOverwriteQuestionIsAnsweredByTheFlagsOrNo) {
    const AnswerCase cases[] = {
        {"--yes", {"--yes"}, "", kDone, "tak (--yes)", true},
        {"--no", {"--no"}, "t\n", kSkipped, "nie (--no)", false},
        {"no flag, stdin a file", {}, "t\n", kSkipped, "nie (--yes answers Yes)", false},
    };
    const Bytes old = BytesOf("an older file");
    for (const AnswerCase& c : cases) {
        WriteBytes(src() / "ADRESY.REK", AddressRecord());
        WriteBytes(out() / "ADRESY.REK", old);
        std::vector<std::string> args = c.flags;
        args.insert(args.end(), {"-t", "tdAdresy", "-d", out().string(), Src("ADRESY.REK")});

        const CliRun run = Cli(args, c.input);

        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_TRUE(Contains(
            run.err, "Czy na pewno go nadpisać?!\nTak/Nie [t/n]: " + std::string(c.answer) + "\n"))
            << c.name << ": " << run.err;
        EXPECT_EQ(ReadBytes(out() / "ADRESY.REK"), c.replaced ? ConvertedAddressRecord() : old)
            << c.name;
    }
}

TEST_F(KonwplCli, TheSizeCheckAsksInTheStandardEditionOnly) {
    Bytes source = Repeated(AddressRecord(), 2);
    source.resize(1214, 0x86);  // two records of 557 bytes and 100 more
    WriteBytes(src() / "ADRESY.REK", source);

    const CliRun standard = Cli({"-t", "adresy", "-d", out().string(), Src("ADRESY.REK")});
    EXPECT_EQ(standard.status, kSkipped);
    EXPECT_TRUE(Contains(standard.err, "Nie wydaje mi się, żeby to był właściwy typ pliku.\n"))
        << standard.err;
    EXPECT_TRUE(FolderEntries(out()).empty());

    // The export record is 685 bytes: one whole record, no question.
    const CliRun eksport =
        Cli({"--eksport", "-t", "adresy", "-d", out().string(), Src("ADRESY.REK")});
    EXPECT_EQ(eksport.status, kDone);
    EXPECT_EQ(eksport.err, "");
    EXPECT_EQ(ReadBytes(out() / "ADRESY.REK").size(), 685u);
}

TEST_F(KonwplCli, TypesWithoutConverterAreRefused) {
    WriteBytes(src() / "PLIK.REK", Bytes(1368 * 205, 0x86));  // fits both record sizes
    for (const char* type : {"6", "tdNumXXXX"}) {
        const CliRun run = Cli({"-t", type, "-d", out().string(), Src("PLIK.REK")});
        EXPECT_EQ(run.status, kSkipped) << type;
        EXPECT_EQ(run.err, "[Brak konwertera]\nBłąd konwersji.\n") << type;
        EXPECT_TRUE(FolderEntries(out()).empty()) << type;
    }
}

// A missing FILE ends the run with its reason (exit 3), with no question first, and the -v
// lines of the files before it are already printed.
TEST_F(KonwplCli, AFileSystemFailureEndsTheRunAfterTheFilesBefore) {
    for (const char* type : {"21", "adresy"}) {
        // Records for their type, a text for the whole-text conversion.
        const Bytes file =
            std::string(type) == "21"
                ? testing::BytesOf(FromUtf8("Zakład Usług Różnych\r\n", PlCharset::Mazovia))
                : AddressRecord();
        for (const char* name : {"A.REK", "B.REK", "D.REK"}) {
            WriteBytes(src() / name, file);
        }
        fs::remove_all(out());
        fs::create_directory(out());
        const CliRun run = Cli({"-v", "-t", type, "-d", out().string(), Src("A.REK"), Src("B.REK"),
                                Src("MISSING.REK"), Src("D.REK")});

        EXPECT_EQ(run.status, kFailure) << type;
        EXPECT_TRUE(run.err.starts_with("konwpl-cli: Nie można otworzyć pliku ")) << run.err;
        EXPECT_TRUE(Contains(run.err, "MISSING.REK: nie ma takiego pliku ani folderu.\n"))
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
        EXPECT_TRUE(run.out.starts_with(Src("A.REK") + ": ")) << run.out;
        EXPECT_EQ(FolderEntries(out()), (std::vector<std::string>{"A.REK", "B.REK"}));
    }
}

TEST_F(KonwplCli, WholeTextWithTheChosenEncodings) {
    WriteBytes(src() / "list.txt", BytesOf("Za\xBF\xF3\xB3\xE6\nx"));

    const CliRun run = Cli({"-t", "tdCalyPlik", "-f", "win1250", "-o", "CP-852", "-v", "-d",
                            out().string(), Src("list.txt")});

    EXPECT_EQ(run.status, kDone);
    EXPECT_EQ(run.out, (src() / "list.txt").string() + ": tdCalyPlik, 11 bytes written\n");
    EXPECT_EQ(ReadBytes(out() / "LIST.TXT"), BytesOf("Za\xBE\xA2\x88\x86\r\nx\r\n"));
}

TEST_F(KonwplCli, CopiesWithoutConversion) {
    const Bytes bytes = BytesOf("\x86\x8D\r\n\x00\x01");
    WriteBytes(src() / "dane.bin", bytes);

    const CliRun run = Cli({"-t", "0", "-v", "-d", out().string(), Src("dane.bin")});

    EXPECT_EQ(run.status, kDone);
    EXPECT_EQ(run.out, (src() / "dane.bin").string() + ": tdNone, copied\n");
    EXPECT_EQ(ReadBytes(out() / "dane.bin"), bytes);
    // The same folder is refused, as the window refuses it.
    const CliRun same = Cli({"-t", "0", "-d", src().string(), Src("dane.bin")});
    EXPECT_EQ(same.status, kSkipped);
    EXPECT_EQ(same.err, "[Błąd]\nNie można nadpisać pliku na siebie!\n");
}

TEST_F(KonwplCli, VerboseNamesEveryFileInOrder) {
    Bytes b = Repeated(AddressRecord(), 2);
    b.resize(b.size() + 100, 0x20);
    WriteBytes(src() / "B.REK", b);
    WriteBytes(src() / "A.REK", AddressRecord());
    WriteBytes(out() / "A.REK", BytesOf("old"));

    const CliRun run = Cli({"--no", "--eksport", "-v", "-t", "adresy", "-d", out().string(),
                            Src("B.REK"), Src("A.REK")});

    // The export record is 685 bytes: one whole record of B.REK, and 529 bytes left out.
    EXPECT_EQ(run.status, kSkipped);
    EXPECT_EQ(run.out, Src("B.REK") +
                           ": tdAdresy, 1 records converted, 529 bytes after the last whole "
                           "record left out\n" +
                           Src("A.REK") + ": tdAdresy, skipped\n");
}

// Only regular files are sources; a folder among the FILEs is refused by name, and the others
// go on.
TEST_F(KonwplCli, AFolderAmongTheFilesIsRefused) {
    fs::create_directory(src() / "KATALOG");
    WriteBytes(src() / "A.REK", AddressRecord());
    const CliRun run = Cli({"-t", "adresy", "-d", out().string(), Src("KATALOG"), Src("A.REK")});
    EXPECT_EQ(run.status, kSkipped);
    EXPECT_TRUE(Contains(run.err, "KATALOG jest folderem")) << run.err;
    EXPECT_EQ(FolderEntries(out()), std::vector<std::string>{"A.REK"});
}

#ifndef _WIN32
std::string Quoted(const std::string& text) {
    return '"' + text + '"';
}

// What cannot be written to standard output is a failure, not a success.
TEST_F(KonwplCli, AFailedWriteToStandardOutputIsAFailure) {
    WriteBytes(src() / "A.REK", AddressRecord());
    for (const char* redirect : {">/dev/full", ">&-"}) {
        const std::string command = Quoted(CliProgram()) + " -v -t adresy -d " +
                                    Quoted(out().string()) + ' ' + Quoted(Src("A.REK")) + ' ' +
                                    redirect + " 2>/dev/null";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == kFailure) << redirect;
        fs::remove_all(out());
        fs::create_directory(out());
    }
}

// Ctrl+C or SIGTERM in the middle of a conversion: it stops between two blocks, in place the
// file stands under its own name as it was, and none of konwpl's own files is left.
TEST_F(KonwplCli, ASignalStopsTheConversionAndLeavesNothingBehind) {
    // A sparse gigabyte of address records takes seconds to convert.
    const std::uintmax_t size = 557ull * 2'000'000;
    // Ctrl+C, a request to end, the terminal closed.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        WriteBytes(src() / "A.REK", {});
        fs::resize_file(src() / "A.REK", size);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string dest = src().string();
            const std::string file = Src("A.REK");
            ::freopen("/dev/null", "r", stdin);
            ::freopen("/dev/null", "w", stderr);
            ::execl(CliProgram().c_str(), "konwpl-cli", "--yes", "-t", "adresy", "-d", dest.c_str(),
                    file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Once the temporary file has grown, the conversion is under way.
        const fs::path temporary = src() / ".A.REK.konwpl-new";
        for (int i = 0; i < 500 && !(fs::exists(temporary) && fs::file_size(temporary) > 0); ++i) {
            ::usleep(10'000);
        }
        ::kill(child, signal);
        int raw = 0;
        ASSERT_EQ(::waitpid(child, &raw, 0), child);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
        EXPECT_EQ(FolderEntries(src()), std::vector<std::string>{"A.REK"});
        EXPECT_EQ(fs::file_size(src() / "A.REK"), size);
    }
}

// A question waiting for its answer on a terminal, and Ctrl+C, a request to end or the terminal
// closed: the run stops with the signal's status, not as a No, and leaves nothing behind.
TEST_F(KonwplCli, ASignalWhileAQuestionWaitsStopsTheRun) {
    WriteBytes(src() / "A.REK", AddressRecord());
    WriteBytes(out() / "A.REK", {7});
    const fs::path errors = dir_ / "errors.txt";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        const std::string side = ::ptsname(terminal);
        fs::remove(errors);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setsid();
            const int in = ::open(side.c_str(), O_RDWR);
            ::dup2(in, STDIN_FILENO);
            ::freopen(errors.c_str(), "w", stderr);
            const std::string dest = out().string();
            const std::string file = Src("A.REK");
            ::execl(CliProgram().c_str(), "konwpl-cli", "-t", "adresy", "-d", dest.c_str(),
                    file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Once the overwrite question has been asked, the run waits for its answer.
        for (int i = 0; i < 500; ++i) {
            std::ifstream asked(errors);
            const std::string text{std::istreambuf_iterator<char>(asked), {}};
            if (Contains(text, "Tak/Nie [t/n]: ")) {
                break;
            }
            ::usleep(10'000);
        }
        ::kill(child, signal);
        int raw = 0;
        ASSERT_EQ(::waitpid(child, &raw, 0), child);
        ::close(terminal);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
        EXPECT_EQ(ReadBytes(out() / "A.REK"), Bytes{7});
        EXPECT_EQ(FolderEntries(out()), std::vector<std::string>{"A.REK"});
    }
}

// Whatever bytes a name holds, no terminal line shows them raw: the -v line, the questions and
// the messages show escapes, and a line break in a name forges no line.
TEST_F(KonwplCli, NamesAreShownSafelyInEveryLine) {
    const std::string name = "a\x1B[2J\nfake.rek: tdAdresy, 999 records converted\xFF.REK";
    const std::string shown = "a\\x1B[2J\\x0Afake.rek: tdAdresy, 999 records converted\\xFF.REK";
    WriteBytes(src() / name, AddressRecord());
    const CliRun run = Cli({"-v", "--yes", "-t", "adresy", "-d", src().string(), Src(name)});
    EXPECT_EQ(run.status, kDone) << run.err;
    EXPECT_EQ(run.out, (src() / shown).string() + ": tdAdresy, 1 records converted\n");
    EXPECT_TRUE(Contains(run.err, "Plik " + (src() / shown).string() + " już istnieje!"))
        << run.err;
    EXPECT_FALSE(Contains(run.out + run.err, "\x1B"));

    const CliRun missing = Cli({"-t", "adresy", "-d", src().string(), Src("b\x1B[2J.REK")});
    EXPECT_EQ(missing.status, kFailure);
    EXPECT_TRUE(Contains(missing.err, "b\\x1B[2J.REK: nie ma takiego pliku")) << missing.err;
    const CliRun usage = Cli({"-t", "\x1B[2J", "-d", src().string(), Src(name)});
    EXPECT_EQ(usage.status, kUsage);
    EXPECT_FALSE(Contains(usage.err, "\x1B")) << usage.err;
}

// Files under the side files' names that no run is proven to have written stop the run (exit
// 3), named, whatever the options; the backup stays the backup.
TEST_F(KonwplCli, PlantedSideFilesAreNamedAndNothingIsChanged) {
    WriteBytes(src() / "ADRESY.REK", AddressRecord());
    WriteBytes(src() / "ADRESY.REKtemp08", {1, 2, 3});
    WriteBytes(src() / ".ADRESY.REK.konwpl-prev", {9});
    WriteBytes(src() / ".ADRESY.REK.konwpl-new", {9});
    for (const char* answer : {"--no", "--yes"}) {
        const CliRun run = Cli(
            {answer, "--replace-backup", "-t", "adresy", "-d", src().string(), Src("ADRESY.REK")});
        EXPECT_EQ(run.status, kFailure) << answer;
        EXPECT_TRUE(Contains(run.err,
                             "nie może uznać za swoje: .ADRESY.REK.konwpl-new, "
                             ".ADRESY.REK.konwpl-prev."))
            << run.err;
        EXPECT_EQ(ReadBytes(src() / "ADRESY.REKtemp08"), (Bytes{1, 2, 3}));
        EXPECT_EQ(ReadBytes(src() / "ADRESY.REK"), AddressRecord());
    }
}
#endif

// A destination that bears a backup's name is given up only with --replace-backup (or the
// user's own Yes to the backup question), never with --yes alone.
TEST_F(KonwplCli, ADestinationNamedAsABackupIsGivenUpOnlyWithReplaceBackup) {
    WriteBytes(src() / "ADRESY.REKtemp08", AddressRecord());
    WriteBytes(out() / "ADRESY.REKtemp08", {7});
    // --force: a backup chosen as a source is converted only with it.
    std::vector<std::string> args = {
        "--yes", "--force", "-t", "adresy", "-d", out().string(), Src("ADRESY.REKtemp08")};
    CliRun run = Cli(args);
    EXPECT_EQ(run.status, kSkipped);
    EXPECT_TRUE(Contains(run.err, "nie (--replace-backup answers Yes)")) << run.err;
    EXPECT_EQ(ReadBytes(out() / "ADRESY.REKtemp08"), Bytes{7});
    args.insert(args.begin(), "--replace-backup");
    run = Cli(args);
    EXPECT_EQ(run.status, kDone) << run.err;
    EXPECT_EQ(ReadBytes(out() / "ADRESY.REKtemp08"), ConvertedAddressRecord());
}

// A read-only destination is replaced only with --force, never with --yes alone; the new file
// is read-only too.
TEST_F(KonwplCli, AReadOnlyDestinationIsReplacedOnlyWithForce) {
    WriteBytes(src() / "ADRESY.REK", AddressRecord());
    WriteBytes(out() / "ADRESY.REK", {7});
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(out() / "ADRESY.REK", readOnly);
    std::vector<std::string> args = {"--yes", "-t",           "adresy",
                                     "-d",    out().string(), Src("ADRESY.REK")};
    CliRun run = Cli(args);
    EXPECT_EQ(run.status, kSkipped);
    EXPECT_TRUE(Contains(run.err, "jest tylko do odczytu!\nCzy na pewno go nadpisać?!\n"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "nie (--force answers Yes)")) << run.err;
    EXPECT_EQ(ReadBytes(out() / "ADRESY.REK"), Bytes{7});
    args.insert(args.begin(), "--force");
    run = Cli(args);
    EXPECT_EQ(run.status, kDone) << run.err;
    EXPECT_EQ(ReadBytes(out() / "ADRESY.REK"), ConvertedAddressRecord());
    EXPECT_EQ(fs::status(out() / "ADRESY.REK").permissions() & fs::perms::owner_write,
              fs::perms::none);
    fs::permissions(out() / "ADRESY.REK", fs::perms::owner_write, fs::perm_options::add);
}

// An address record whose first field holds a company's name in `charset`.
Bytes NamedAddress(PlCharset charset) {
    const std::string name = FromUtf8("Zakład Usług Różnych Żółć i Syn", charset);
    Bytes record(557, 0x00);
    record[4] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), record.begin() + 5);
    return record;
}

// A file that does not look as chosen: its question is printed, --yes does not answer it and
// --force does; --from auto takes each file's own encoding.
TEST_F(KonwplCli, DoubtsAreAnsweredOnlyByForce) {
    WriteBytes(src() / "A.REK", Repeated(NamedAddress(PlCharset::Win1250), 2));
    const std::vector<std::string> fromMazovia = {"--yes", "-t",           "adresy",
                                                  "-d",    out().string(), Src("A.REK")};
    const CliRun asked = Cli(fromMazovia);
    EXPECT_EQ(asked.status, kSkipped);
    EXPECT_TRUE(Contains(asked.err,
                         "Polskie litery w pliku A.REK wyglądają na zapisane w "
                         "WIN1250, a nie w MAZovia.\nCzy na pewno konwertować z "
                         "MAZovia?\nTak/Nie [t/n]: nie (--force answers Yes)\n"))
        << asked.err;
    EXPECT_TRUE(FolderEntries(out()).empty());

    std::vector<std::string> forced = fromMazovia;
    forced.insert(forced.begin(), "--force");
    EXPECT_EQ(Cli(forced).status, kDone);
    EXPECT_EQ(FolderEntries(out()), std::vector<std::string>{"A.REK"});

    fs::remove(out() / "A.REK");
    const CliRun automatic =
        Cli({"-f", "auto", "-t", "adresy", "-d", out().string(), Src("A.REK")});
    EXPECT_EQ(automatic.status, kDone) << automatic.err;
    EXPECT_EQ(ReadBytes(out() / "A.REK"), Repeated(NamedAddress(PlCharset::CP852), 2));

    // A file without Polish letters tells no encoding: skipped, with a message.
    Bytes plain(557, 0x00);
    plain[4] = 3;
    std::copy_n("Jan", 3, plain.begin() + 5);
    WriteBytes(src() / "B.REK", plain);
    const CliRun unknown = Cli({"-f", "AUTO", "-t", "adresy", "-d", out().string(), Src("B.REK")});
    EXPECT_EQ(unknown.status, kSkipped);
    EXPECT_TRUE(Contains(unknown.err, "Nie da się rozpoznać")) << unknown.err;
}

struct UsageCase {
    std::vector<std::string> args;  // FILE and DEST stand for a real file and folder
    const char* reason;             // a part of the one-line reason
};

TEST_F(KonwplCli, UsageErrorsGiveAReasonAndAHint) {
    WriteBytes(src() / "ADRESY.REK", AddressRecord());
    const UsageCase cases[] = {
        {{"--bogus", "-t", "adresy", "-d", "DEST", "FILE"}, "--bogus"},
        {{"-t", "bogus", "-d", "DEST", "FILE"}, "unknown type 'bogus'"},
        {{"-t", "22", "-d", "DEST", "FILE"}, "unknown type '22'"},
        {{"-t", "255", "-d", "DEST", "FILE"}, "unknown type '255'"},
        {{"-t", "256", "-d", "DEST", "FILE"}, "unknown type '256'"},
        {{"-t", "adresy", "-f", "latin2", "-d", "DEST", "FILE"}, "unknown encoding 'latin2'"},
        {{"-t", "adresy", "-o", "utf-8", "-d", "DEST", "FILE"}, "unknown encoding 'utf-8'"},
        {{"-t", "adresy", "-d", "DEST"}, "FILE"},
        {{"-t", "adresy", "FILE"}, "--dest"},
        {{"-d", "DEST", "FILE"}, "--type"},
        {{"-t", "adresy", "-d", "DEST/none", "FILE"}, "--dest"},
        {{"--yes", "--no", "-t", "adresy", "-d", "DEST", "FILE"}, "--no"},
    };
    for (const UsageCase& c : cases) {
        std::vector<std::string> args;
        std::string shown;
        for (const std::string& arg : c.args) {
            args.push_back(arg == "FILE"             ? Src("ADRESY.REK")
                           : arg.starts_with("DEST") ? out().string() + arg.substr(4)
                                                     : arg);
            shown += arg + ' ';
        }

        const CliRun run = Cli(args);

        EXPECT_EQ(run.status, kUsage) << shown;
        EXPECT_EQ(run.out, "") << shown;
        std::istringstream lines(run.err);
        std::string reason;
        std::string hint;
        std::string more;
        std::getline(lines, reason);
        std::getline(lines, hint);
        EXPECT_TRUE(reason.starts_with("konwpl-cli: ") && Contains(reason, c.reason))
            << shown << ": " << run.err;
        EXPECT_EQ(hint, "Try 'konwpl-cli --help' for more information.") << shown;
        EXPECT_FALSE(std::getline(lines, more)) << shown << ": " << run.err;
        EXPECT_TRUE(FolderEntries(out()).empty()) << shown;
    }
}

// The conversion's options stand without a command word; before one they are a usage error
// of that command, and nothing is converted.
TEST_F(KonwplCli, TheConversionsOptionsDoNotComeBeforeACommand) {
    WriteBytes(src() / "ADRESY.REK", AddressRecord());

    const CliRun run = Cli({"-t", "adresy", "-d", out().string(), "inspect", Src("ADRESY.REK")});

    EXPECT_EQ(run.status, kUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "konwpl-cli inspect: --type excludes inspect\n"
              "Try 'konwpl-cli inspect --help' for more information.\n");
    EXPECT_TRUE(FolderEntries(out()).empty());
}

TEST_F(KonwplCli, HelpAndVersion) {
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.status, kDone);
    EXPECT_TRUE(Contains(help.out, "--type")) << help.out;
    EXPECT_TRUE(Contains(help.out, "  17  tdAdresy\n")) << help.out;
    EXPECT_TRUE(Contains(help.out, "Exit status")) << help.out;

    const CliRun version = Cli({"--version"});
    EXPECT_EQ(version.status, kDone);
    EXPECT_TRUE(version.out.starts_with("konwpl-cli ")) << version.out;
}

}  // namespace
}  // namespace konwpl::testing
