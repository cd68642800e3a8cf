// The record engine where its rules matter most: on Windows, whose file system ignores letter
// case, where paths have drive roots and backslashes, files bear a read-only attribute and a
// program can hold a file open without sharing it. Built and run on Windows only.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "convert/Batch.h"
#include "convert/PathNames.h"
#include "convert/RecordEngine.h"
#include "convert/files/FileError.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::ScriptedDialog;
using testing::TempDir;
using testing::WriteBytes;

constexpr std::uint8_t kA_Mazovia = 0x86;  // ą
constexpr std::uint8_t kA_CP852 = 0xA5;

const RecordLayout& Adresy() {
    return *LayoutFor(tdAdresy, Edition::Standard);
}

// Address records whose every field holds one ą, in Mazovia or, converted, in CP-852.
Bytes AddressFile(std::size_t records, std::uint8_t letter = kA_Mazovia) {
    Bytes file(records * Adresy().size, 0x20);
    for (std::size_t r = 0; r < records; ++r) {
        ForEachTextField(Adresy(), [&](std::size_t offset, std::uint8_t) {
            file[r * Adresy().size + offset] = 1;
            file[r * Adresy().size + offset + 1] = letter;
        });
    }
    return file;
}

// Folder entries as UTF-8, whatever the ANSI code page.
std::vector<std::u8string> Entries(const fs::path& folder) {
    std::vector<std::u8string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().u8string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The same, upper-cased: in place the file keeps its name, in the letters the file system
// keeps (Wine keeps the old ones where Windows may take the new), while the backup always
// bears the upper-cased name.
std::vector<std::u8string> UpperEntries(const fs::path& folder) {
    std::vector<std::u8string> names = Entries(folder);
    for (std::u8string& name : names) {
        name = UpperCaseText(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

DWORD Attributes(const fs::path& path) {
    return GetFileAttributesW(path.c_str());
}

// Another program's hold on a file: opened with no sharing at all, until the object goes.
class HeldOpen {
public:
    explicit HeldOpen(const fs::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() { Release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (held()) {
            CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE handle_;
};

// Another program (HoldFile) that has `file` open for writing, sharing it for reading and
// writing as KV720 does, until the object goes.
class OtherProgram {
public:
    explicit OtherProgram(const fs::path& file) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE inputEnd = nullptr;
        HANDLE outputEnd = nullptr;
        CreatePipe(&inputEnd, &input_, &inherited, 0);
        SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        CreatePipe(&output_, &outputEnd, &inherited, 0);
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = inputEnd;
        start.hStdOutput = outputEnd;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command = L"\"" + HelperPath() + L"\" hold \"" + file.wstring() + L"\"";
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &start, &process_);
        CloseHandle(inputEnd);
        CloseHandle(outputEnd);
        char said[4] = {};
        DWORD got = 0;
        held_ = started_ && ReadFile(output_, said, sizeof said, &got, nullptr) && got == 4 &&
                std::string(said, 4) == "held";
    }
    ~OtherProgram() {
        CloseHandle(input_);  // its standard input ends: it lets the file go
        if (started_) {
            WaitForSingleObject(process_.hProcess, 30'000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        CloseHandle(output_);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool held() const { return held_; }

    static std::wstring HelperPath() {
        return fs::path(testing::BuildMachinePath(KONWPL_HOLD_FILE)).wstring();
    }

    // True when another program could open `file` for writing now.
    static bool CouldWrite(const fs::path& file) {
        STARTUPINFOW start{};
        start.cb = sizeof start;
        PROCESS_INFORMATION process{};
        std::wstring command = L"\"" + HelperPath() + L"\" try \"" + file.wstring() + L"\"";
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &start, &process)) {
            ADD_FAILURE() << "HoldFile does not start";
            return false;
        }
        WaitForSingleObject(process.hProcess, 30'000);
        DWORD status = 4;
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        EXPECT_TRUE(status == 0 || status == 3) << status;
        return status == 0;
    }

private:
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    bool held_ = false;
};

// The access list of the file at `path`, as text.
std::wstring AccessList(const fs::path& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return L"none";
    }
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
    std::wstring list = text != nullptr ? text : L"";
    LocalFree(text);
    LocalFree(descriptor);
    return list;
}

bool SetAccessList(const fs::path& path, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        return false;
    }
    const bool set = SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return set;
}

// Calls `look` at every block of a conversion.
class Watch : public BatchProgress {
public:
    explicit Watch(std::function<void()> look) : look_(std::move(look)) {}
    bool KeepGoing(std::uint64_t) override {
        look_();
        return true;
    }

private:
    std::function<void()> look_;
};

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(source);
        fs::create_directory(dest);
    }

    // The operation alone, as the batch driver runs it once its questions are answered.
    std::uint64_t Convert(const fs::path& name, const fs::path& from, const fs::path& to) {
        testing::LockedPlan files(name, from, to);
        return ConvertRecordFile(files.plan, files.lock, Adresy(), convert, progress).records;
    }

    // The whole batch for one file, with `answers` to its questions.
    FileReport Run(const fs::path& file, const fs::path& to, ScriptedDialog& answers) {
        const BatchReport report =
            RunBatch({tdAdresy, {file}, to, Edition::Standard}, answers, convert);
        return report.files.at(0);
    }

    TempDir temp;
    fs::path source = temp / "zrodlo";
    fs::path dest = temp / "cel";
    ScriptedDialog dialog;
    testing::FixedConvertText convert{PlCharset::Mazovia, PlCharset::CP852};
    BatchProgress progress;
};

TEST_F(WindowsTest, TheWholePathIsUpperCased) {
    const fs::path from = temp / u8"dane ąęł" / u8"źródło";
    const fs::path to = temp / u8"cel żółw";
    fs::create_directories(from);
    fs::create_directory(to);
    WriteBytes(from / "adresy.rek", AddressFile(2));
    const std::u8string upperTemp = UpperCaseText(temp.path().u8string());

    // Folders and name, Polish letters included; the separators are the system's own.
    const FilePlan plan = PrepareFiles("adresy.rek", from, to);
    EXPECT_EQ(Utf8(plan.source.u8string()), Utf8(upperTemp + u8"\\DANE ĄĘŁ\\ŹRÓDŁO\\ADRESY.REK"));
    EXPECT_EQ(Utf8(plan.destination.u8string()), Utf8(upperTemp + u8"\\CEL ŻÓŁW\\ADRESY.REK"));
    EXPECT_FALSE(plan.backup);

    // The file system finds the folders under their upper-cased names; they keep their own
    // letters on the disk, and the new file bears the upper-cased name.
    EXPECT_EQ(Convert("adresy.rek", from, to), 2u);
    EXPECT_EQ(ReadBytes(to / "ADRESY.REK"), AddressFile(2, kA_CP852));
    EXPECT_EQ(Entries(temp.path()),
              (std::vector<std::u8string>{u8"cel", u8"cel żółw", u8"dane ąęł", u8"zrodlo"}));
    EXPECT_EQ(Entries(to), std::vector<std::u8string>{u8"ADRESY.REK"});

    // A failure names the file as the engine wrote it.
    try {
        Convert("brak.rek", from, to);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what())
                      .rfind(Utf8(u8"Nie można otworzyć pliku " + upperTemp +
                                  u8"\\DANE ĄĘŁ\\ŹRÓDŁO\\BRAK.REK: "),
                             0),
                  0u)
            << error.what();
    }
}

TEST_F(WindowsTest, SourceAndDestinationThatDifferOnlyInLetterCaseAreInPlace) {
    const Bytes file = AddressFile(3);
    WriteBytes(source / "Adresy.Rek", file);
    const fs::path upperSource(UpperCaseText(source.u8string()));
    ASSERT_NE(upperSource, source);

    EXPECT_EQ(Convert("adresy.rek", source, upperSource), 3u);
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(UpperEntries(source),
              (std::vector<std::u8string>{u8"ADRESY.REK", u8"ADRESY.REKTEMP08"}));
    EXPECT_TRUE(fs::exists(source / "ADRESY.REKtemp08"));
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), AddressFile(3, kA_CP852));
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), file);

    // The batch driver sees the same: the overwrite question names the file itself, and the
    // backup question follows.
    ScriptedDialog yes({DialogAnswer::Yes, DialogAnswer::Yes});
    RunBatch({tdAdresy, {source / "adresy.rek"}, upperSource, Edition::Standard}, yes, convert);
    ASSERT_EQ(yes.asked.size(), 2u);
    EXPECT_EQ(yes.asked[0].caption, "Pytanie zasadnicze");
    EXPECT_EQ(yes.asked[1].caption, "Zapytanie strategiczne");
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), AddressFile(3, kA_CP852));
}

TEST_F(WindowsTest, TheBackupIsTheUpperCasedPathFollowedByTemp08) {
    const fs::path lower = temp / "kopia";
    fs::create_directory(lower);
    WriteBytes(lower / "adresy.rek", AddressFile(1));
    ASSERT_EQ(Convert("adresy.rek", lower, lower), 1u);
    EXPECT_EQ(UpperEntries(lower),
              (std::vector<std::u8string>{u8"ADRESY.REK", u8"ADRESY.REKTEMP08"}));
    EXPECT_NE(std::find(Entries(lower).begin(), Entries(lower).end(), u8"ADRESY.REKtemp08"),
              Entries(lower).end());

    // The second run asks, and names the backup by its full upper-cased path.
    ScriptedDialog no({DialogAnswer::Yes, DialogAnswer::No});
    EXPECT_EQ(Run(lower / "adresy.rek", lower, no).outcome, FileOutcome::Skipped);
    ASSERT_EQ(no.asked.size(), 2u);
    const std::string backup =
        Utf8(UpperCaseText(temp.path().u8string()) + u8"\\KOPIA\\ADRESY.REKtemp08");
    EXPECT_NE(no.asked[1].text.find("\r" + backup + "\r"), std::string::npos) << no.asked[1].text;
    EXPECT_EQ(ReadBytes(lower / "ADRESY.REKtemp08"), AddressFile(1));
}

// A file at the root of drive C: (under Wine, the root of the prefix's drive_c), removed again
// afterwards.
class RootFile {
public:
    RootFile() {
        const std::string tag = std::to_string(std::random_device{}() % 100000000);
        path_ = fs::path("C:\\") / ("KONWPL" + tag + ".REK");
    }
    ~RootFile() {
        for (const fs::path& path : {path_, fs::path(path_) += "temp08"}) {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }
    RootFile(const RootFile&) = delete;
    RootFile& operator=(const RootFile&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST_F(WindowsTest, ADriveRootAsDestination) {
    RootFile root;
    const fs::path name = root.path().filename();
    try {
        WriteBytes(root.path(), {});
        fs::remove(root.path());
    } catch (const std::exception&) {
        GTEST_SKIP() << "no files may be created in C:\\ here";
    }
    WriteBytes(source / name, AddressFile(2));

    // Into the root: the destination's folder text is C:\ itself.
    auto reports =
        RunBatch({tdAdresy, {source / name}, "C:\\", Edition::Standard}, dialog, convert).files;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].outcome, FileOutcome::Converted);
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(ReadBytes(root.path()), AddressFile(2, kA_CP852));

    // In place at the root: the backup stands beside the file, C:\NAMEtemp08.
    reports = RunBatch({tdAdresy, {root.path()}, "C:\\", Edition::Standard}, dialog, convert).files;
    EXPECT_EQ(reports[0].outcome, FileOutcome::Converted);
    EXPECT_EQ(ReadBytes(fs::path(root.path()) += "temp08"), AddressFile(2, kA_CP852));
    EXPECT_TRUE(fs::exists(root.path()));

    // A copy from the root onto the root is refused like any other copy onto its own folder.
    dialog.asked.clear();
    reports = RunBatch({tdNone, {root.path()}, "C:\\", Edition::Standard}, dialog, convert).files;
    EXPECT_EQ(reports[0].outcome, FileOutcome::Skipped);
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].text, "Nie można nadpisać pliku na siebie!");
}

TEST_F(WindowsTest, AReadOnlySourceConvertsIntoAnotherFolder) {
    const Bytes file = AddressFile(2);
    WriteBytes(source / "ADRESY.REK", file);
    ASSERT_TRUE(SetFileAttributesW((source / "ADRESY.REK").c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(Convert("ADRESY.REK", source, dest), 2u);
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), AddressFile(2, kA_CP852));
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), file);
    EXPECT_TRUE(Attributes(source / "ADRESY.REK") & FILE_ATTRIBUTE_READONLY);
    // The result keeps the source's attribute, as it keeps its permission bits elsewhere.
    EXPECT_TRUE(Attributes(dest / "ADRESY.REK") & FILE_ATTRIBUTE_READONLY);
}

// A read-only destination that the user has agreed to replace is replaced; where it cannot be
// (another program holds it), the read-only temporary file goes like any other.
TEST_F(WindowsTest, AReadOnlyDestinationIsReplacedOrLeftWithNothingBehind) {
    WriteBytes(source / "ADRESY.REK", AddressFile(2));
    ASSERT_TRUE(SetFileAttributesW((source / "ADRESY.REK").c_str(), FILE_ATTRIBUTE_READONLY));
    WriteBytes(dest / "ADRESY.REK", {7, 7});
    ASSERT_TRUE(SetFileAttributesW((dest / "ADRESY.REK").c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(Convert("ADRESY.REK", source, dest), 2u);
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), AddressFile(2, kA_CP852));
    EXPECT_TRUE(Attributes(dest / "ADRESY.REK") & FILE_ATTRIBUTE_READONLY);

    for (int attempt = 0; attempt < 3; ++attempt) {
        HeldOpen hold(dest / "ADRESY.REK");
        ASSERT_TRUE(hold.held());
        EXPECT_THROW(Convert("ADRESY.REK", source, dest), FileError);
    }
    EXPECT_EQ(Entries(dest), std::vector<std::u8string>{u8"ADRESY.REK"});
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), AddressFile(2, kA_CP852));
}

TEST_F(WindowsTest, AReadOnlyFileConvertsInPlaceAgain) {
    WriteBytes(source / "ADRESY.REK", AddressFile(1));
    ASSERT_TRUE(SetFileAttributesW((source / "ADRESY.REK").c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(Convert("ADRESY.REK", source, source), 1u);
    EXPECT_TRUE(Attributes(source / "ADRESY.REK") & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(Attributes(source / "ADRESY.REKtemp08") & FILE_ATTRIBUTE_READONLY);
    // The backup is read-only like its file; Yes to the question replaces it all the same.
    // The file itself is the read-only destination: it asks after the overwrite question.
    EXPECT_EQ(Run(source / "ADRESY.REK", source, dialog).outcome, FileOutcome::Converted);
    ASSERT_EQ(dialog.asked.size(), 3u);
    EXPECT_EQ(dialog.asked[1].topic, DialogTopic::ReadOnly);
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), AddressFile(1, kA_CP852));
    EXPECT_EQ(Entries(source), (std::vector<std::u8string>{u8"ADRESY.REK", u8"ADRESY.REKtemp08"}));
}

TEST_F(WindowsTest, AnOldBackupHeldOpenStopsTheConversionAndLosesNothing) {
    const Bytes file = AddressFile(2);
    WriteBytes(source / "ADRESY.REK", file);
    WriteBytes(source / "ADRESY.REKtemp08", {1, 2, 3});
    HeldOpen hold(source / "ADRESY.REKtemp08");
    ASSERT_TRUE(hold.held());

    // Yes to replacing the old backup: it cannot be replaced while it is held, so the file
    // keeps its name and the old backup stays.
    ScriptedDialog yes;
    EXPECT_THROW(Run(source / "ADRESY.REK", source, yes), FileError);
    ASSERT_EQ(yes.asked.size(), 2u);
    EXPECT_EQ(yes.asked[1].caption, "Zapytanie strategiczne");
    hold.Release();
    EXPECT_EQ(Entries(source), (std::vector<std::u8string>{u8"ADRESY.REK", u8"ADRESY.REKtemp08"}));
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), file);
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), (Bytes{1, 2, 3}));
}

TEST_F(WindowsTest, AFailedMoveToTheBackupNameLosesNothing) {
    // A folder in the way of the backup: there is no older backup to ask about, and the move
    // of the file to that name fails after the converted file has been written beside it.
    const Bytes file = AddressFile(2);
    WriteBytes(source / "ADRESY.REK", file);
    fs::create_directory(source / "ADRESY.REKtemp08");

    EXPECT_THROW(Convert("ADRESY.REK", source, source), FileError);
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(Entries(source), (std::vector<std::u8string>{u8"ADRESY.REK", u8"ADRESY.REKtemp08"}));
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), file);
    EXPECT_TRUE(fs::is_empty(source / "ADRESY.REKtemp08"));
}

TEST_F(WindowsTest, AFileHeldOpenByAnotherProgramIsLeftAsItWas) {
    const Bytes file = AddressFile(2);
    WriteBytes(source / "ADRESY.REK", file);

    // A source held open cannot be read, in place or into another folder; nothing is moved.
    {
        HeldOpen hold(source / "ADRESY.REK");
        ASSERT_TRUE(hold.held());
        EXPECT_THROW(Convert("ADRESY.REK", source, source), FileError);
        EXPECT_THROW(Convert("ADRESY.REK", source, dest), FileError);
    }
    EXPECT_EQ(Entries(source), std::vector<std::u8string>{u8"ADRESY.REK"});
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), file);
    EXPECT_TRUE(fs::is_empty(dest));

    // A destination held open cannot be replaced: it keeps its bytes, and the converted file
    // written beside it is gone.
    WriteBytes(dest / "ADRESY.REK", {7, 7});
    {
        HeldOpen hold(dest / "ADRESY.REK");
        ASSERT_TRUE(hold.held());
        EXPECT_THROW(Convert("ADRESY.REK", source, dest), FileError);
    }
    EXPECT_EQ(Entries(dest), std::vector<std::u8string>{u8"ADRESY.REK"});
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), (Bytes{7, 7}));
}

// True when `text` is well-formed UTF-8.
bool IsUtf8(const std::string& text) {
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

// Windows' own error codes are told in our Polish words; what stays unnamed is told with
// Windows' own text, as UTF-8 however Windows' code page stands.
TEST_F(WindowsTest, WindowsErrorCodesAreToldInPolish) {
    const fs::path file = temp / u8"Dane Łódź" / u8"ŻÓŁW.REK";
    const struct {
        DWORD code;
        FileCause cause;
    } cases[] = {
        {ERROR_SHARING_VIOLATION, FileCause::InUse},
        {ERROR_LOCK_VIOLATION, FileCause::InUse},
        {ERROR_ACCESS_DENIED, FileCause::NoPermission},
        {ERROR_WRITE_PROTECT, FileCause::ReadOnly},
        {ERROR_DISK_FULL, FileCause::DiskFull},
        {ERROR_HANDLE_DISK_FULL, FileCause::DiskFull},
        {ERROR_FILENAME_EXCED_RANGE, FileCause::PathTooLong},
        {ERROR_FILE_NOT_FOUND, FileCause::NotFound},
        {ERROR_PATH_NOT_FOUND, FileCause::NotFound},
        {ERROR_CRC, FileCause::DiskError},
        {ERROR_INVALID_FUNCTION, FileCause::Other},
    };
    for (const auto& c : cases) {
        const FileError error(FileError::Step::Write, file,
                              {static_cast<int>(c.code), std::system_category()});
        const std::string text = error.what();
        EXPECT_EQ(error.cause(), c.cause) << c.code;
        EXPECT_TRUE(IsUtf8(text)) << c.code;
        EXPECT_EQ(text.rfind(Utf8(u8"Nie można zapisać pliku " + file.u8string() + u8": "), 0), 0u)
            << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    }
    const FileError other(FileError::Step::Read, file,
                          {ERROR_INVALID_FUNCTION, std::system_category()});
    EXPECT_NE(std::string(other.what()).find(Utf8(u8"ŻÓŁW.REK: błąd systemu nr 1 (")),
              std::string::npos)
        << other.what();
}

// A file that another program holds open (KV720 running) is told as such, naming the user's
// file with its Polish letters, never the converted file written beside it, and saying what to
// do; nothing changes. A source open elsewhere may be changed there while it is converted: it
// is not converted at all.
TEST_F(WindowsTest, AFileInUseByAnotherProgramSaysToCloseIt) {
    const fs::path from = temp / u8"Dane Łódź";
    const fs::path to = temp / u8"Cel Ąę Ćń Óś Żź";
    fs::create_directory(from);
    fs::create_directory(to);
    const fs::path name = u8"Żółw źdźbło.REK";
    const fs::path upperName = u8"ŻÓŁW ŹDŹBŁO.REK";
    WriteBytes(from / name, AddressFile(2));
    const std::string advice = Utf8(
        u8": plik jest używany przez inny program. Zamknij ten program (na przykład KV720) i "
        u8"spróbuj ponownie.");

    {
        HeldOpen hold(from / name);
        ASSERT_TRUE(hold.held());
        try {
            Convert(name, from, to);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.step(), FileError::Step::Open);
            EXPECT_EQ(error.cause(), FileCause::OpenElsewhere);
            EXPECT_EQ(error.file().filename(), upperName);
            EXPECT_EQ(std::string(error.what()),
                      Utf8(u8"Plik " + error.file().u8string() +
                           u8" jest otwarty w innym programie, który może go zmieniać (na "
                           u8"przykład w KV720). Niczego nie zmieniono; zamknij ten program i "
                           u8"spróbuj ponownie."));
        }
    }
    EXPECT_TRUE(fs::is_empty(to));

    // The converted file cannot take the name of a destination held open.
    WriteBytes(to / name, {7});
    {
        HeldOpen hold(to / name);
        ASSERT_TRUE(hold.held());
        try {
            Convert(name, from, to);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.step(), FileError::Step::Rename);
            EXPECT_EQ(error.cause(), FileCause::InUse);
            EXPECT_EQ(error.file().filename(), upperName);
            EXPECT_EQ(std::string(error.what()),
                      Utf8(u8"Nie można zapisać pliku " + error.file().u8string()) + advice);
        }
    }
    EXPECT_EQ(Entries(to), std::vector<std::u8string>{u8"Żółw źdźbło.REK"});
    EXPECT_EQ(ReadBytes(to / name), Bytes{7});
    EXPECT_EQ(ReadBytes(from / name), AddressFile(2));
}

}  // namespace
}  // namespace konwpl

namespace konwpl {
namespace {

// A source that another program has open for writing (KV720 running) may change while it is
// converted: it is not converted at all, and the message says why, naming it with its Polish
// letters. Nothing is left beside it.
TEST_F(WindowsTest, ASourceThatAnotherProgramHasOpenForWritingIsNotConverted) {
    const fs::path from = temp / u8"Dane Łódź";
    const fs::path to = temp / u8"Cel Ąę Ćń Óś Żź";
    fs::create_directory(from);
    fs::create_directory(to);
    const fs::path file = from / u8"Żółw źdźbło.REK";
    WriteBytes(file, AddressFile(2));
    const OtherProgram kv720(file);
    ASSERT_TRUE(kv720.held());
    for (const fs::path& into : {from, to}) {
        try {
            Run(file, into, dialog);
            ADD_FAILURE() << "converted";
        } catch (const FileError& error) {
            EXPECT_EQ(error.cause(), FileCause::OpenElsewhere);
            EXPECT_EQ(std::string(error.what()),
                      Utf8(u8"Plik " + error.file().u8string() +
                           u8" jest otwarty w innym programie, który może go zmieniać (na "
                           u8"przykład w KV720). Niczego nie zmieniono; zamknij ten program i "
                           u8"spróbuj ponownie."));
            EXPECT_EQ(UpperCaseText(error.file().filename().u8string()),
                      std::u8string(u8"ŻÓŁW ŹDŹBŁO.REK"));
        }
    }
    EXPECT_EQ(Entries(from), std::vector<std::u8string>{u8"Żółw źdźbło.REK"});
    EXPECT_TRUE(fs::is_empty(to));
    EXPECT_EQ(ReadBytes(file), AddressFile(2));
}

// While a file is converted no other program may open it for writing; its side files are
// hidden from the file lists of Windows; afterwards the file, and its backup, are free again
// and not hidden.
TEST_F(WindowsTest, NoOtherProgramMayWriteTheSourceWhileItIsConverted) {
    const fs::path folder = temp / u8"Źródła Ąę";
    fs::create_directory(folder);
    const fs::path file = folder / u8"Łąka ćma.REK";
    WriteBytes(file, AddressFile(3000));  // several blocks
    int looks = 0;
    Watch look([&] {
        if (looks++ == 0) {
            EXPECT_FALSE(OtherProgram::CouldWrite(file));
            for (const SideFile side : {SideFile::Lock, SideFile::Temporary}) {
                const DWORD attributes = Attributes(SideFilePath(file, side));
                EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
                EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << static_cast<int>(side);
            }
        }
    });
    testing::LockedPlan files(file.filename(), folder, folder);
    ConvertRecordFile(files.plan, files.lock, Adresy(), convert, look);
    files.plan.input.reset();
    EXPECT_GT(looks, 0);
    EXPECT_EQ(ReadBytes(file), AddressFile(3000, kA_CP852));
    EXPECT_TRUE(OtherProgram::CouldWrite(file));
    EXPECT_FALSE(Attributes(file) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(Attributes(BackupPathOf(file)) & FILE_ATTRIBUTE_HIDDEN);
}

// True where a file keeps the access list set on it. Wine keeps none of its own: it shows one
// made from the Unix permissions, and takes from one set only what these can hold.
bool KeepsAccessLists(const fs::path& folder) {
    const fs::path probe = folder / u8"próba";
    WriteBytes(probe, {});
    const bool kept =
        SetAccessList(probe, L"D:P(A;;FA;;;WD)") && AccessList(probe) == L"D:P(A;;FA;;;WD)";
    fs::remove(probe);
    return kept;
}

// A file replaced keeps what it had, as Windows' own ReplaceFile keeps it: its access list and
// its attributes, in place and in another folder. (Under Wine, which keeps no access lists of
// its own, only the attributes.)
TEST_F(WindowsTest, TheReplacedFileKeepsItsAccessListAndAttributes) {
    const fs::path from = temp / u8"Dane Ółówek";
    const fs::path to = temp / u8"Cel Ńś";
    fs::create_directory(from);
    fs::create_directory(to);
    const fs::path name = u8"ŻAGIEL.REK";
    const wchar_t* const ownList = L"D:P(A;;FA;;;BA)(A;;FR;;;WD)";
    const wchar_t* const destinationList = L"D:P(A;;FA;;;SY)(A;;FR;;;BU)";
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "into another folder");
        const fs::path replaced = (inPlace ? from : to) / name;
        WriteBytes(from / name, AddressFile(2));
        WriteBytes(to / name, {1});
        const bool lists = KeepsAccessLists(temp.path());
        if (lists) {
            ASSERT_TRUE(SetAccessList(from / name, ownList));
            ASSERT_TRUE(SetAccessList(to / name, destinationList));
        }
        SetFileAttributesW(replaced.c_str(),
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        const std::wstring list = AccessList(replaced);
        const DWORD attributes = Attributes(replaced);

        ASSERT_EQ(Convert(name, from, inPlace ? from : to), 2u);

        EXPECT_EQ(ReadBytes(replaced), AddressFile(2, kA_CP852));
        if (lists) {
            EXPECT_EQ(AccessList(replaced), list);
        }
        EXPECT_EQ(Attributes(replaced) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                          FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY),
                  attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
        SetFileAttributesW(replaced.c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove(BackupPathOf(from / name));
    }
}

}  // namespace
}  // namespace konwpl
