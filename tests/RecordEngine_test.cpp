#include "convert/RecordEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "TestFiles.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"
#include "convert/files/Platform.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FolderEntries;
using testing::LockedPlan;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr std::uint8_t kA_Mazovia = 0x86;  // ą
constexpr std::uint8_t kA_CP852 = 0xA5;
constexpr std::uint8_t kOpaque = 0x8F;  // Ą in Mazovia: a letter wherever it stands

// A record whose every byte is a Mazovia letter, and whose fields hold `length` characters.
Bytes LetterRecord(const RecordLayout& layout, std::uint8_t length) {
    Bytes record(layout.size, kOpaque);
    ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
        record[offset] = std::min(length, capacity);
        std::fill_n(record.begin() + offset + 1, capacity, kA_Mazovia);
    });
    return record;
}

// What the record engine makes of LetterRecord from Mazovia to CP-852: the text converted, and
// every other byte, the characters after a field's length included, as it was.
Bytes Converted(const RecordLayout& layout, Bytes record) {
    ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
        record[offset] = std::min(record[offset], capacity);
        std::fill_n(record.begin() + offset + 1, record[offset], kA_CP852);
    });
    return record;
}

Bytes Repeat(const Bytes& record, int times) {
    Bytes file;
    for (int i = 0; i < times; ++i) {
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

// Calls `look` at every block of the conversion, and stops it when `look` says so.
class Watch : public BatchProgress {
public:
    explicit Watch(std::function<bool()> look) : look_(std::move(look)) {}
    bool KeepGoing(std::uint64_t) override { return look_(); }

private:
    std::function<bool()> look_;
};

// Whether the system lets another program write a file, or put another in its place, while it
// is open for a conversion.
#ifdef _WIN32
constexpr bool kOthersMayWriteMeanwhile = false;
#else
constexpr bool kOthersMayWriteMeanwhile = true;
#endif

class RecordEngineTest : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override {
        fs::create_directory(source);
        fs::create_directory(dest);
    }
    void TearDown() override { ClearFileFaults(); }

    const RecordLayout& layout() const { return *LayoutFor(tdAdresy, GetParam()); }

    RecordFileResult Convert(const fs::path& from, const fs::path& to,
                             const fs::path& name = "ADRESY.REK") {
        LockedPlan files(name, from, to);
        return ConvertRecordFile(files.plan, files.lock, layout(), convert, progress);
    }

    TempDir temp;
    fs::path source = temp / "zrodlo";
    fs::path dest = temp / "cel";
    testing::FixedConvertText convert{PlCharset::Mazovia, PlCharset::CP852};
    BatchProgress progress;
};

INSTANTIATE_TEST_SUITE_P(Editions, RecordEngineTest,
                         ::testing::Values(Edition::Standard, Edition::Export),
                         [](const auto& info) {
                             return info.param == Edition::Standard ? "standard" : "export";
                         });

TEST_P(RecordEngineTest, ConvertsIntoAnotherFolder) {
    // Lengths 0, 5 and above every capacity: only the current text is converted, and a length
    // above the capacity comes back as the capacity.
    const Bytes records[] = {LetterRecord(layout(), 0), LetterRecord(layout(), 5),
                             LetterRecord(layout(), 255)};
    Bytes file;
    Bytes expected;
    for (const Bytes& record : records) {
        file.insert(file.end(), record.begin(), record.end());
        const Bytes converted = Converted(layout(), record);
        expected.insert(expected.end(), converted.begin(), converted.end());
    }
    WriteBytes(source / "ADRESY.REK", file);

    const RecordFileResult result = Convert(source, dest);
    EXPECT_EQ(result.records, 3u);
    EXPECT_EQ(result.droppedBytes, 0u);
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), expected);
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), file);
    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"ADRESY.REK"});
    EXPECT_EQ(convert.calls, 3 * static_cast<int>(TextFieldCount(layout())));
}

TEST_P(RecordEngineTest, BytesAfterTheLastWholeRecordAreDroppedAndCounted) {
    Bytes file = Repeat(LetterRecord(layout(), 3), 2);
    file.insert(file.end(), 100, kA_Mazovia);
    WriteBytes(source / "ADRESY.REK", file);

    const RecordFileResult result = Convert(source, dest);
    EXPECT_EQ(result.records, 2u);
    EXPECT_EQ(result.droppedBytes, 100u);
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK").size(), 2u * layout().size);
}

TEST_P(RecordEngineTest, EmptySourceGivesEmptyDestination) {
    WriteBytes(source / "ADRESY.REK", {});
    EXPECT_EQ(Convert(source, dest).records, 0u);
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), Bytes{});
}

TEST_P(RecordEngineTest, ReplacesAnExistingDestination) {
    WriteBytes(source / "ADRESY.REK", LetterRecord(layout(), 1));
    WriteBytes(dest / "ADRESY.REK", Bytes(5000, 0x11));
    Convert(source, dest);
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), Converted(layout(), LetterRecord(layout(), 1)));
}

TEST_P(RecordEngineTest, InPlaceKeepsTheUnconvertedFileAsBackup) {
    const Bytes file = Repeat(LetterRecord(layout(), 7), 3);
    WriteBytes(source / "ADRESY.REK", file);

    EXPECT_EQ(Convert(source, source).records, 3u);
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"),
              Repeat(Converted(layout(), LetterRecord(layout(), 7)), 3));
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), file);
    EXPECT_EQ(FolderEntries(source), (std::vector<std::string>{"ADRESY.REK", "ADRESY.REKtemp08"}));
}

// The user has said Yes to giving up the older backup: it goes as the new file takes its place,
// and the file as it was before this run becomes the backup.
TEST_P(RecordEngineTest, InPlaceAnOlderBackupGivesWayToTheCurrentFile) {
    const Bytes once = Converted(layout(), LetterRecord(layout(), 7));
    WriteBytes(source / "ADRESY.REK", once);
    WriteBytes(source / "ADRESY.REKtemp08", {1, 2, 3});

    EXPECT_EQ(Convert(source, source).records, 1u);
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), once);
    // With Mazovia to CP-852 the A5 of ą is Ń in Mazovia and becomes E3.
    Bytes twice = once;
    ForEachTextField(layout(), [&](std::size_t offset, std::uint8_t) {
        std::fill_n(twice.begin() + offset + 1, twice[offset], 0xE3);
    });
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), twice);
    EXPECT_EQ(FolderEntries(source), (std::vector<std::string>{"ADRESY.REK", "ADRESY.REKtemp08"}));
}

TEST_P(RecordEngineTest, SameFolderUnderAnotherWrittenFormIsInPlace) {
    const Bytes file = LetterRecord(layout(), 4);
    WriteBytes(source / "ADRESY.REK", file);
    fs::create_directory(temp / "inny");

    // dir/../dir names the source folder without being its text.
    EXPECT_EQ(Convert(source, temp / "inny" / ".." / "zrodlo").records, 1u);
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), Converted(layout(), file));
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), file);
}

TEST_P(RecordEngineTest, AReadOnlySourceConvertsAndItsResultStaysReadOnly) {
    WriteBytes(source / "ADRESY.REK", LetterRecord(layout(), 2));
    fs::permissions(source / "ADRESY.REK", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(Convert(source, dest).records, 1u);
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), Converted(layout(), LetterRecord(layout(), 2)));
    EXPECT_EQ(fs::status(dest / "ADRESY.REK").permissions() & fs::perms::owner_write,
              fs::perms::none);
}

// A name as long as the file system allows leaves no room for konwpl's own names beside it:
// they are shortened, and the file converts.
TEST_P(RecordEngineTest, ANameAsLongAsAllowedStillConverts) {
    const fs::path name(std::string(240, 'A') + ".REK");
    WriteBytes(source / name, LetterRecord(layout(), 2));
    EXPECT_EQ(Convert(source, dest, name).records, 1u);
    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{name.string()});
}

// Stopped between two blocks: the destination, or in place the file and its backup, stand as
// they were, and nothing of konwpl's own is left.
TEST_P(RecordEngineTest, AStopLeavesEverythingAsItWas) {
    const Bytes file = Repeat(LetterRecord(layout(), 2), 3000);  // several blocks
    WriteBytes(source / "ADRESY.REK", file);
    WriteBytes(source / "ADRESY.REKtemp08", {5});
    WriteBytes(dest / "ADRESY.REK", {6});
    for (const fs::path& to : {dest, source}) {
        Watch stop([] { return false; });
        LockedPlan files("ADRESY.REK", source, to);
        EXPECT_THROW(ConvertRecordFile(files.plan, files.lock, layout(), convert, stop),
                     BatchStopped);
    }
    EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), file);
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), Bytes{5});
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), Bytes{6});
    EXPECT_EQ(FolderEntries(source), (std::vector<std::string>{"ADRESY.REK", "ADRESY.REKtemp08"}));
    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"ADRESY.REK"});
}

// A file changed while it is converted is never reported done: records added, records written
// over, the file shortened, or another file put in its place as a program saving it does. Where
// the system lets another program do so (POSIX), the conversion fails as Changed (or, for a
// file shortened under the reader, Shrunk), and the file as it now is, its backup and the
// destination stand as they were. Windows lets no other program write the file, or put another
// in its place, while it is converted: there the change fails, and the conversion completes.
TEST_P(RecordEngineTest, AFileThatChangesWhileItIsConvertedIsNeverReportedDone) {
    const Bytes file = Repeat(LetterRecord(layout(), 2), 3000);  // several blocks
    const Bytes record = LetterRecord(layout(), 1);
    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
    } changes[] = {
        {"records added",
         [&](const fs::path& path) {
             Bytes grown = file;
             grown.insert(grown.end(), record.begin(), record.end());
             WriteBytes(path, grown);
         }},
        {"records written over",
         [&](const fs::path& path) {
             Bytes rewritten = file;
             std::copy(record.begin(), record.end(), rewritten.end() - record.size());
             const auto time = fs::last_write_time(path);
             WriteBytes(path, rewritten);
             // A later time than the open saw, even within one tick of the file system's clock.
             fs::last_write_time(path, time + std::chrono::seconds(1));
         }},
        {"shortened",
         [&](const fs::path& path) { fs::resize_file(path, file.size() - layout().size); }},
        {"replaced",
         [&](const fs::path& path) {
             WriteBytes(temp / "nowy", record);
             fs::rename(temp / "nowy", path);
         }},
    };
    for (const auto& c : changes) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inPlace ? ", in place" : ""));
            fs::remove_all(source);
            fs::remove_all(dest);
            fs::create_directory(source);
            fs::create_directory(dest);
            const fs::path path = source / "ADRESY.REK";
            WriteBytes(path, file);
            WriteBytes(source / "ADRESY.REKtemp08", {5});
            WriteBytes(dest / "ADRESY.REK", {6});
            bool tried = false;
            bool changedIt = false;
            Watch change([&] {
                if (!tried) {
                    tried = true;
                    try {
                        c.change(path);
                        changedIt = true;
                    } catch (const std::exception&) {
                    }
                }
                return true;
            });
            try {
                LockedPlan files("ADRESY.REK", source, inPlace ? source : dest);
                ConvertRecordFile(files.plan, files.lock, layout(), convert, change);
                EXPECT_FALSE(changedIt) << "reported done";
                EXPECT_FALSE(kOthersMayWriteMeanwhile) << "the change failed";
                continue;
            } catch (const FileError& error) {
                EXPECT_TRUE(changedIt) << error.what();
                EXPECT_TRUE(error.cause() == FileCause::Changed ||
                            error.cause() == FileCause::Shrunk)
                    << error.what();
                EXPECT_EQ(error.file(), path) << error.what();
            }
            EXPECT_NE(ReadBytes(path), file);
            EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), Bytes{5});
            EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), Bytes{6});
            EXPECT_EQ(FolderEntries(source),
                      (std::vector<std::string>{"ADRESY.REK", "ADRESY.REKtemp08"}));
            EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"ADRESY.REK"});
        }
    }
}

// Failures: each leaves the destination as it was and nothing half-written behind.

TEST_P(RecordEngineTest, AnUnwritableDestinationLeavesNoFileBehind) {
    WriteBytes(source / "ADRESY.REK", Repeat(LetterRecord(layout(), 2), 3000));
    const Bytes before(10, 0x22);
    WriteBytes(dest / "ADRESY.REK", before);

    // A folder that is a file, and a write that fails half way (a full disk).
    WriteBytes(temp / "plik", {});
    EXPECT_THROW(Convert(source, temp / "plik"), FileError);
    InjectFileFault(FileStep::Write, 2);
    EXPECT_THROW(Convert(source, dest), FileError);
    InjectFileFault(FileStep::Flush);
    EXPECT_THROW(Convert(source, dest), FileError);

    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"ADRESY.REK"});
    EXPECT_EQ(ReadBytes(dest / "ADRESY.REK"), before);
}

// Every step of the in-place commit that can fail, with and without an older backup, on a file
// system with hard links and on one without (where the link fails and a copy of the file becomes
// the backup): the file and the older backup stand as they were, and nothing else is left.
TEST_P(RecordEngineTest, AFailureInPlaceLeavesTheFileAndTheOlderBackupAsTheyWere) {
    const Bytes file = Repeat(LetterRecord(layout(), 2), 3);
    const Bytes older{4, 4};
    struct Case {
        const char* name;
        FileStep step;
        int nth;           // counted with an older backup and hard links
        bool needsBackup;  // the step happens only where an older backup stands
        bool needsCopy;    // the step happens only where a copy is made
    };
    const Case cases[] = {
        {"a write", FileStep::Write, 1, false, false},
        {"the flush", FileStep::Flush, 1, false, false},
        {"the copy of the file", FileStep::Create, 2, false, true},
        {"a write of the copy", FileStep::Write, 2, false, true},
        {"the older backup set aside", FileStep::Rename, 1, true, false},
        {"the second name becoming the backup", FileStep::Rename, 2, false, false},
        {"the new file taking the name", FileStep::Rename, 3, false, false},
    };
    for (const Case& c : cases) {
        for (const bool links : {true, false}) {
            for (const bool hadBackup : {false, true}) {
                if ((c.needsBackup && !hadBackup) || (c.needsCopy && links)) {
                    continue;
                }
                const std::string trace = std::string(c.name) + (links ? "" : ", no links") +
                                          (hadBackup ? ", older backup" : "");
                fs::remove_all(source);
                fs::create_directory(source);
                WriteBytes(source / "ADRESY.REK", file);
                std::vector<std::string> expected{"ADRESY.REK"};
                if (hadBackup) {
                    WriteBytes(source / "ADRESY.REKtemp08", older);
                    expected.push_back("ADRESY.REKtemp08");
                }
                if (!links) {
                    InjectFileFault(FileStep::Link);  // as where the file system has none
                }
                // Without an older backup there is one rename fewer before the others.
                const bool shift = c.step == FileStep::Rename && !hadBackup;
                InjectFileFault(c.step, shift ? c.nth - 1 : c.nth);
                EXPECT_THROW(Convert(source, source), FileError) << trace;
                ClearFileFaults();
                EXPECT_EQ(ReadBytes(source / "ADRESY.REK"), file) << trace;
                if (hadBackup) {
                    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), older) << trace;
                }
                EXPECT_EQ(FolderEntries(source), expected) << trace;
            }
        }
    }
}

#ifndef _WIN32
// Where letter case tells files apart, the folders are kept as written and only the file name
// is upper-cased.
TEST_P(RecordEngineTest, LetterCaseOnACaseSensitiveFileSystem) {
    const Bytes file = LetterRecord(layout(), 2);
    WriteBytes(source / "adresy.rek", file);

    // A new destination bears the upper-cased name.
    ASSERT_EQ(Convert(source, dest, "adresy.rek").records, 1u);
    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"ADRESY.REK"});

    // An existing destination in another letter case is the one replaced.
    fs::rename(dest / "ADRESY.REK", dest / "Adresy.Rek");
    ASSERT_EQ(Convert(source, dest, "adresy.rek").records, 1u);
    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"Adresy.Rek"});

    // In place the file keeps its name and the backup bears the upper-cased one.
    ASSERT_EQ(Convert(source, source, "adresy.rek").records, 1u);
    EXPECT_EQ(FolderEntries(source), (std::vector<std::string>{"ADRESY.REKtemp08", "adresy.rek"}));
    EXPECT_EQ(ReadBytes(source / "ADRESY.REKtemp08"), file);
}

// The temporary file is readable by its owner alone while it is written, and the result gets
// the source's permission bits, into another folder and in place alike; root also gives it the
// source's owner.
TEST_P(RecordEngineTest, PermissionsAndOwnerAreTheSources) {
    const Bytes file = Repeat(LetterRecord(layout(), 2), 3000);
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}}) {
        for (const bool inPlace : {false, true}) {
            fs::remove_all(source);
            fs::remove_all(dest);
            fs::create_directory(source);
            fs::create_directory(dest);
            WriteBytes(source / "ADRESY.REK", file);
            ASSERT_EQ(::chmod((source / "ADRESY.REK").c_str(), mode), 0);
            const bool root = ::geteuid() == 0;
            if (root) {
                ASSERT_EQ(::chown((source / "ADRESY.REK").c_str(), 1234, 5678), 0);
            }
            const fs::path to = inPlace ? source : dest;
            mode_t whileWriting = 0;
            Watch look([&] {
                struct stat info {};
                ::stat((to / ".ADRESY.REK.konwpl-new").c_str(), &info);
                whileWriting = info.st_mode & 0777;
                return true;
            });
            LockedPlan files("ADRESY.REK", source, to);
            ConvertRecordFile(files.plan, files.lock, layout(), convert, look);

            EXPECT_EQ(whileWriting & 0077, 0u) << std::oct << mode;
            struct stat info {};
            ASSERT_EQ(::stat((to / "ADRESY.REK").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, mode) << std::oct << mode << " in place " << inPlace;
            if (root) {
                EXPECT_EQ(info.st_uid, 1234u);
                EXPECT_EQ(info.st_gid, 5678u);
            }
        }
    }
}
#endif

}  // namespace
}  // namespace konwpl
