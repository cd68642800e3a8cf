#include "convert/FolderMigration.h"

#include <gtest/gtest.h>

#include "KvFolder.h"
#include "TestFiles.h"
#include "convert/Batch.h"
#include "convert/FolderReport.h"
#include "convert/PathNames.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr PlCharset kFrom = PlCharset::Mazovia;
constexpr PlCharset kTo = PlCharset::Win1250;

// The files of a folder, name by name, with their bytes.
std::map<std::string, Bytes> Contents(const fs::path& folder) {
    std::map<std::string, Bytes> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            contents[DisplayPath(entry.path().filename())] = ReadBytes(entry.path());
        }
    }
    return contents;
}

std::string TextOf(const fs::path& file) {
    const Bytes bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// What one press of the type's button would make of the file: the per-type conversion, into
// `out` (another folder) or in place.
Bytes PerType(const fs::path& source, TTypDokumentu type, Edition edition, const fs::path& out) {
    testing::ScriptedDialog yes;
    FixedConversion conversion(kFrom, kTo);
    const BatchReport report = RunBatch({type, {source}, out, edition}, yes, conversion);
    EXPECT_EQ(report.files.at(0).outcome, FileOutcome::Converted) << source;
    return ReadBytes(report.files.at(0).destination);
}

// Stops the run when `after` files have been done.
class StopAfter : public BatchProgress {
public:
    explicit StopAfter(std::size_t after) : after_(after) {}
    void FileDone(const FileReport&) override { ++done_; }
    bool KeepGoing(std::uint64_t) override { return done_ < after_; }

private:
    std::size_t after_;
    std::size_t done_ = 0;
};

class FolderMigrationTest : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override {
        fs::create_directory(folder);
        fs::create_directory(other);
        fs::create_directory(reference);
        testing::WriteKvFolder(folder, GetParam(), kFrom);
    }
    void TearDown() override { ClearFileFaults(); }

    FolderPlan Plan(const fs::path& destination = {}) {
        return PlanFolder({folder, destination, kTo, Edition::Standard});
    }

    TempDir temp;
    fs::path folder = temp / "KV720";
    fs::path other = temp / "nowy";
    fs::path reference = temp / "wzorzec";
};

// Into another folder: every file converted as its type's button converts it, the files that
// need no conversion copied, the originals untouched, and the report's digests those of the
// files.
TEST_P(FolderMigrationTest, IntoAnotherFolderAsThePerTypeConversion) {
    const std::map<std::string, Bytes> before = Contents(folder);
    const FolderPlan plan = Plan(other);
    BatchProgress progress;
    const MigrationReport report = MigrateFolder(plan, progress);
    ASSERT_FALSE(report.failure);
    EXPECT_EQ(Contents(folder), before);

    const ReportContents reported = ParseFolderReport(TextOf(report.reportFile));
    EXPECT_TRUE(reported.isReport);
    EXPECT_FALSE(reported.inPlace);

    std::size_t converted = 0;
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const FolderEntry& entry = plan.entries[i];
        const RowOutcome& row = report.rows[i];
        const fs::path source = folder / entry.name;
        ASSERT_EQ(row.result, RowResult::Done) << entry.name;
        EXPECT_TRUE(fs::equivalent(row.file.destination.parent_path(), other));
        const Bytes written = ReadBytes(row.file.destination);
        if (entry.action == FolderAction::Convert) {
            ++converted;
            EXPECT_EQ(written, PerType(source, *entry.type, *entry.edition, reference))
                << entry.name;
        } else {
            EXPECT_EQ(written, ReadBytes(source)) << entry.name;
        }
        EXPECT_EQ(row.file.sourceDigest, Sha256Of(ReadBytes(source))) << entry.name;
        EXPECT_EQ(row.file.writtenDigest, Sha256Of(written)) << entry.name;
    }
    EXPECT_EQ(converted, plan.entries.size() - 2);  // TOWARID.REK, KVPMXXXX.REK: copied
    // The new folder holds the files and the report, nothing else.
    EXPECT_EQ(Contents(other).size(), plan.entries.size() + 1);
}

// In place: the same bytes as the per-type conversion in place, each original kept as its
// backup; then the undo puts every original back and takes nothing else.
TEST_P(FolderMigrationTest, InPlaceAndRestoredExactly) {
    const fs::path copy = temp / "kopia";
    fs::copy(folder, copy);
    const std::map<std::string, Bytes> before = Contents(folder);
    WriteBytes(folder / "OBCY.REKtemp08", {1, 2, 3});  // an older backup of another file

    const FolderPlan plan = Plan();
    BatchProgress progress;
    const MigrationReport report = MigrateFolder(plan, progress);
    ASSERT_FALSE(report.failure);
    EXPECT_EQ(report.reportFile.parent_path(), folder);
    std::size_t converted = 0;
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const FolderEntry& entry = plan.entries[i];
        const RowOutcome& row = report.rows[i];
        if (entry.action != FolderAction::Convert) {
            EXPECT_EQ(row.result, RowResult::Untouched) << entry.name;
            continue;
        }
        ++converted;
        ASSERT_EQ(row.result, RowResult::Done) << entry.name;
        EXPECT_TRUE(row.file.inPlace);
        EXPECT_EQ(ReadBytes(row.file.destination),
                  PerType(copy / entry.name, *entry.type, *entry.edition, copy))
            << entry.name;
        EXPECT_EQ(ReadBytes(*entry.file.backup), before.at(DisplayPath(entry.name)));
    }
    EXPECT_EQ(converted, plan.entries.size() - 3);  // the older backup, TOWARID, KVPMXXXX

    const RestoreReport restored = RestoreFolder(folder);
    EXPECT_TRUE(restored.AllRestored());
    ASSERT_EQ(restored.files.size(), converted);
    std::map<std::string, Bytes> after = Contents(folder);
    after.erase(DisplayPath(report.reportFile.filename()));
    std::map<std::string, Bytes> expected = before;
    expected["OBCY.REKtemp08"] = {1, 2, 3};
    EXPECT_EQ(after, expected);

    // The report says it was undone: a second undo finds nothing more and changes nothing.
    EXPECT_NE(TextOf(report.reportFile).find("\r\nCofnięto: "), std::string::npos);
    const RestoreReport again = RestoreFolder(folder);
    EXPECT_FALSE(again.AllRestored());
    EXPECT_TRUE(again.files.empty());
    EXPECT_NE(again.message.find("nie ma czego przywracać"), std::string::npos);
    after = Contents(folder);
    after.erase(DisplayPath(report.reportFile.filename()));
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Editions, FolderMigrationTest,
                         ::testing::Values(Edition::Standard, Edition::Export),
                         [](const auto& info) {
                             return info.param == Edition::Standard ? "Standard" : "Eksport";
                         });

class FolderUndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder);
        for (const char* name : {"ADRESY.REK", "BANKI.REK", "KASA.REK"}) {
            const TTypDokumentu type = std::string(name) == "ADRESY.REK"  ? tdAdresy
                                       : std::string(name) == "BANKI.REK" ? tdBanki
                                                                          : tdRRK;
            original[name] = testing::KvRecords(type, Edition::Standard, 5, kFrom);
            WriteBytes(folder / name, original[name]);
        }
        BatchProgress progress;
        migrated = MigrateFolder(PlanFolder({folder, {}, kTo, Edition::Standard}), progress);
        ASSERT_EQ(migrated.Count(RowResult::Done), 3u);
    }
    void TearDown() override { ClearFileFaults(); }

    TempDir temp;
    fs::path folder = temp / "KV720 Łódź";
    std::map<std::string, Bytes> original;
    MigrationReport migrated;
};

// KV720 has written to a file since: the file is kept with its backup and named; the others
// are restored.
TEST_F(FolderUndoTest, AChangedFileIsKeptWithItsBackup) {
    Bytes changed = ReadBytes(folder / "BANKI.REK");
    changed.back() ^= 1;
    WriteBytes(folder / "BANKI.REK", changed);

    const RestoreReport restored = RestoreFolder(folder);
    EXPECT_FALSE(restored.AllRestored());
    ASSERT_EQ(restored.files.size(), 3u);
    for (const RestoredFile& file : restored.files) {
        if (file.name == "BANKI.REK") {
            EXPECT_EQ(file.result, RestoreResult::Changed);
            EXPECT_NE(file.message.find("BANKI.REK"), std::string::npos);
            EXPECT_NE(file.message.find("BANKI.REKtemp08"), std::string::npos);
        } else {
            EXPECT_EQ(file.result, RestoreResult::Restored) << file.name;
            EXPECT_EQ(ReadBytes(folder / file.name), original[DisplayPath(file.name)]);
        }
    }
    EXPECT_EQ(ReadBytes(folder / "BANKI.REK"), changed);
    EXPECT_EQ(ReadBytes(folder / "BANKI.REKtemp08"), original["BANKI.REK"]);
    EXPECT_FALSE(fs::exists(folder / "ADRESY.REKtemp08"));
}

// A backup that is not the original the report names (a later conversion replaced it) is not
// put back; nor is a file whose backup is gone.
TEST_F(FolderUndoTest, OnlyTheOriginalIsPutBack) {
    WriteBytes(folder / "KASA.REKtemp08", {1, 2, 3});
    fs::remove(folder / "ADRESY.REKtemp08");
    const Bytes kasa = ReadBytes(folder / "KASA.REK");
    const Bytes adresy = ReadBytes(folder / "ADRESY.REK");

    const RestoreReport restored = RestoreFolder(folder);
    EXPECT_FALSE(restored.AllRestored());
    std::map<std::string, RestoreResult> results;
    for (const RestoredFile& file : restored.files) {
        results[DisplayPath(file.name)] = file.result;
    }
    EXPECT_EQ(results["KASA.REK"], RestoreResult::BackupChanged);
    EXPECT_EQ(results["ADRESY.REK"], RestoreResult::BackupMissing);
    EXPECT_EQ(results["BANKI.REK"], RestoreResult::Restored);
    EXPECT_EQ(ReadBytes(folder / "KASA.REK"), kasa);
    EXPECT_EQ(ReadBytes(folder / "KASA.REKtemp08"), Bytes({1, 2, 3}));
    EXPECT_EQ(ReadBytes(folder / "ADRESY.REK"), adresy);
}

// The undo's one rename fails: the file and its backup stand as they were, and the failure
// names the file.
TEST_F(FolderUndoTest, AFailedRenameLosesNothing) {
    const Bytes converted = ReadBytes(folder / "ADRESY.REK");
    InjectFileFault(FileStep::Rename, 1);
    try {
        RestoreFolder(folder);
        FAIL() << "the rename did not fail";
    } catch (const FileError& error) {
        EXPECT_EQ(error.file().filename(), "ADRESY.REK");
    }
    EXPECT_EQ(ReadBytes(folder / "ADRESY.REK"), converted);
    EXPECT_EQ(ReadBytes(folder / "ADRESY.REKtemp08"), original["ADRESY.REK"]);
    ClearFileFaults();
    EXPECT_TRUE(RestoreFolder(folder).AllRestored());
}

// A folder converted in two runs (the second for the file whose older backup the first left) is
// undone in two: each undo goes back one run.
TEST(FolderUndo, TwoRunsAreUndoneInTwo) {
    TempDir temp;
    const fs::path folder = temp / "KV720";
    fs::create_directory(folder);
    std::map<std::string, Bytes> original;
    std::uint32_t seed = 1;
    for (const char* name : {"ADRESY.REK", "DOSTAWCY.REK", "KLIENCI.REK"}) {
        original[name] = testing::KvRecords(tdAdresy, Edition::Standard, 3, kFrom, seed++);
        WriteBytes(folder / name, original[name]);
    }
    WriteBytes(folder / "KLIENCI.REKtemp08", {9, 9});  // from a conversion long ago
    BatchProgress progress;
    const MigrationReport first = MigrateFolder(PlanFolder({folder, {}, kTo}), progress);
    EXPECT_EQ(first.Count(RowResult::Done), 2u);
    EXPECT_EQ(first.Count(RowResult::Left), 1u);
    FolderPlan rest = PlanFolder({folder, {}, kTo});
    AcceptOlderBackups(rest);
    const MigrationReport second = MigrateFolder(rest, progress);
    EXPECT_EQ(second.Count(RowResult::Done), 1u);

    const RestoreReport undoSecond = RestoreFolder(folder);
    EXPECT_EQ(undoSecond.reportFile, second.reportFile);
    ASSERT_EQ(undoSecond.files.size(), 1u);
    EXPECT_EQ(ReadBytes(folder / "KLIENCI.REK"), original["KLIENCI.REK"]);
    const RestoreReport undoFirst = RestoreFolder(folder);
    EXPECT_EQ(undoFirst.reportFile, first.reportFile);
    EXPECT_TRUE(undoFirst.AllRestored());
    for (const auto& [name, bytes] : original) {
        EXPECT_EQ(ReadBytes(folder / name), bytes) << name;
        EXPECT_FALSE(fs::exists(folder / (name + "temp08"))) << name;
    }
}

TEST(FolderUndo, NothingToRestore) {
    TempDir temp;
    const RestoreReport none = RestoreFolder(temp.path());
    EXPECT_FALSE(none.AllRestored());
    EXPECT_TRUE(none.reportFile.empty());
    EXPECT_NE(none.message.find("nie ma raportu"), std::string::npos);

    // The last conversion went into another folder: its originals were never touched.
    fs::create_directory(temp / "stary");
    WriteBytes(temp / "stary" / "ADRESY.REK",
               testing::KvRecords(tdAdresy, Edition::Standard, 2, kFrom));
    BatchProgress progress;
    MigrateFolder(PlanFolder({temp / "stary", temp.path(), kTo, Edition::Standard}), progress);
    const RestoreReport elsewhere = RestoreFolder(temp.path());
    EXPECT_TRUE(elsewhere.AllRestored());
    EXPECT_TRUE(elsewhere.files.empty());
    EXPECT_NE(elsewhere.message.find("nie ma czego przywracać"), std::string::npos);
}

class FolderRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder);
        fs::create_directory(other);
        std::uint32_t seed = 1;
        for (const char* name : {"ADRESY.REK", "DOSTAWCY.REK", "KLIENCI.REK", "PARTNERZY.REK"}) {
            WriteBytes(folder / name,
                       testing::KvRecords(tdAdresy, Edition::Standard, 6, kFrom, seed++));
        }
    }
    void TearDown() override { ClearFileFaults(); }

    TempDir temp;
    fs::path folder = temp / "KV720";
    fs::path other = temp / "nowy";
};

// A stop between two files: the files done stay done, the others are not begun, and the report
// says so.
TEST_F(FolderRunTest, AStopEndsTheRunBetweenBlocks) {
    StopAfter stop(2);
    const MigrationReport report = MigrateFolder(PlanFolder({folder, other, kTo}), stop);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.Count(RowResult::Done), 2u);
    EXPECT_EQ(report.Count(RowResult::Stopped), 1u);
    EXPECT_EQ(report.Count(RowResult::NotStarted), 1u);
    EXPECT_EQ(testing::FolderEntries(other).size(), 3u);  // two files and the report
    const std::string text = TextOf(report.reportFile);
    EXPECT_NE(text.find("Stan: przerwana przez użytkownika"), std::string::npos);
}

// A failure of the file system ends the run on its file: the files before it are done, the
// report names the failure.
TEST_F(FolderRunTest, AFailureEndsTheRunAndIsReported) {
    // The report is flushed before the first file and after each: the third file's is the 6th.
    InjectFileFault(FileStep::Flush, 6);
    BatchProgress progress;
    const MigrationReport report = MigrateFolder(PlanFolder({folder, other, kTo}), progress);
    ASSERT_TRUE(report.failure);
    EXPECT_EQ(report.Count(RowResult::Done), 2u);
    EXPECT_EQ(report.Count(RowResult::Failed), 1u);
    EXPECT_EQ(report.Count(RowResult::NotStarted), 1u);
    const std::string text = TextOf(report.reportFile);
    EXPECT_NE(text.find("Stan: przerwana przez błąd"), std::string::npos);
    EXPECT_NE(text.find("KLIENCI.REK"), std::string::npos);
}

// A file that changed after the plan was made is left, not converted in a way nobody saw; a
// destination that appeared meanwhile is not replaced.
TEST_F(FolderRunTest, WhatChangedSinceThePlanIsLeft) {
    const FolderPlan plan = PlanFolder({folder, other, kTo});
    WriteBytes(folder / "DOSTAWCY.REK", testing::KvRecords(tdAdresy, Edition::Standard, 7, kFrom));
    WriteBytes(other / "KLIENCI.REK", {7});
    BatchProgress progress;
    const MigrationReport report = MigrateFolder(plan, progress);
    EXPECT_EQ(report.Count(RowResult::Done), 2u);
    EXPECT_EQ(report.Count(RowResult::Left), 2u);
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        if (report.rows[i].result == RowResult::Left) {
            EXPECT_FALSE(report.rows[i].note.empty()) << plan.entries[i].name;
        }
    }
    EXPECT_EQ(ReadBytes(other / "KLIENCI.REK"), Bytes({7}));
    EXPECT_FALSE(fs::exists(other / "DOSTAWCY.REK"));
}

}  // namespace
}  // namespace konwpl
