#include "convert/WholeFile.h"

#include <gtest/gtest.h>

#include <chrono>

#include "TestFiles.h"
#include "convert/FileError.h"
#include "convert/FileServices.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(source);
        fs::create_directory(dest);
    }
    void TearDown() override { ClearFileFaults(); }

    Bytes ConvertedText(const Bytes& file, PlCharset from = PlCharset::Mazovia,
                        PlCharset to = PlCharset::Win1250) {
        WriteBytes(source / "PLIK.TXT", file);
        testing::FixedConvertText convert(from, to);
        const testing::LockedPlan files("PLIK.TXT", source, dest);
        ConvertWholeText(files.plan, files.lock, convert, progress);
        return ReadBytes(dest / "PLIK.TXT");
    }

    // The copy's plan: the names as they stand.
    void Copy(const fs::path& name, const fs::path& to) {
        FilePlan plan = PrepareCopy(name, source, to);
        plan.facts = FactsOf(plan.source);
        const DestinationLock lock(plan.destination);
        CopyWithoutConversion(plan, lock, progress);
    }

    TempDir temp;
    fs::path source = temp / "zrodlo";
    fs::path dest = temp / "cel";
    BatchProgress progress;
};

TEST_F(WholeFileTest, RewritesEveryLineBreakAsCrLf) {
    const struct {
        const char* name;
        Bytes file;
        Bytes expected;
    } cases[] = {
        {"lone LF", {0x61, 0x0A, 0x62}, {0x61, 0x0D, 0x0A, 0x62, 0x0D, 0x0A}},
        {"LF then CR is two breaks",
         {0x61, 0x0A, 0x0D, 0x62},
         {0x61, 0x0D, 0x0A, 0x0D, 0x0A, 0x62, 0x0D, 0x0A}},
        {"CR LF and lone CR", {0x61, 0x0D, 0x0A, 0x62, 0x0D}, {0x61, 0x0D, 0x0A, 0x62, 0x0D, 0x0A}},
        {"empty file stays empty", {}, {}},
        {"letters converted", {0x86, 0x0D, 0x0A}, {0xB9, 0x0D, 0x0A}},
        // 00 is an ordinary byte of a line: nothing after it is lost.
        {"00 bytes kept",
         {0x00, 0x86, 0x00, 0x0A, 0x00},
         {0x00, 0xB9, 0x00, 0x0D, 0x0A, 0x00, 0x0D, 0x0A}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertedText(c.file), c.expected) << c.name;
    }
}

TEST_F(WholeFileTest, ACrLfSplitBetweenTwoReadBlocksStaysOneBreak) {
    // The CR is the last byte of the first block, the LF the first of the second.
    Bytes file(kTextBlockBytes + 2, 0x86);
    file[kTextBlockBytes - 1] = 0x0D;
    file[kTextBlockBytes] = 0x0A;
    file[kTextBlockBytes + 1] = 0x62;
    Bytes expected(kTextBlockBytes + 4, 0xB9);
    expected[kTextBlockBytes - 1] = 0x0D;
    expected[kTextBlockBytes] = 0x0A;
    expected[kTextBlockBytes + 1] = 0x62;
    expected[kTextBlockBytes + 2] = 0x0D;
    expected[kTextBlockBytes + 3] = 0x0A;
    EXPECT_EQ(ConvertedText(file), expected);
}

TEST_F(WholeFileTest, InPlaceRunsTheBackupProtocol) {
    const Bytes file = {0x86, 0x0A};
    WriteBytes(source / "PLIK.TXT", file);
    WriteBytes(source / "PLIK.TXTtemp08", {1});
    testing::FixedConvertText convert(PlCharset::Mazovia, PlCharset::CP852);

    {
        const testing::LockedPlan files("PLIK.TXT", source, source);
        EXPECT_EQ(ConvertWholeText(files.plan, files.lock, convert, progress), 3u);
    }
    EXPECT_EQ(ReadBytes(source / "PLIK.TXT"), (Bytes{0xA5, 0x0D, 0x0A}));
    EXPECT_EQ(ReadBytes(source / "PLIK.TXTtemp08"), file);
    EXPECT_EQ(FolderEntries(source), (std::vector<std::string>{"PLIK.TXT", "PLIK.TXTtemp08"}));
}

TEST_F(WholeFileTest, AFailedWriteLeavesTheDestinationAsItWas) {
    WriteBytes(dest / "PLIK.TXT", {7, 7});
    InjectFileFault(FileStep::Write);
    EXPECT_THROW(ConvertedText({0x61, 0x0A}), FileError);
    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"PLIK.TXT"});
    EXPECT_EQ(ReadBytes(dest / "PLIK.TXT"), (Bytes{7, 7}));
}

// As the system's own copy does: the bytes, the permissions and the time of the last change.
TEST_F(WholeFileTest, CopyWithoutConversionIsExactAndReplaces) {
    Bytes file(3 * 1024 * 1024 + 5);
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>(i * 7);
    }
    WriteBytes(source / "dane.bin", file);
    const auto yesterday = fs::last_write_time(source / "dane.bin") - std::chrono::hours(24);
    fs::last_write_time(source / "dane.bin", yesterday);
    fs::permissions(source / "dane.bin", fs::perms::owner_read);
    WriteBytes(dest / "dane.bin", {1, 2, 3});

    Copy("dane.bin", dest);
    EXPECT_EQ(ReadBytes(dest / "dane.bin"), file);
    EXPECT_EQ(fs::last_write_time(dest / "dane.bin"), yesterday);
    EXPECT_EQ(fs::status(dest / "dane.bin").permissions() & fs::perms::owner_write,
              fs::perms::none);
    EXPECT_EQ(FolderEntries(dest), std::vector<std::string>{"dane.bin"});
}

TEST_F(WholeFileTest, AFailedCopyIsReportedAndLeavesNothingBehind) {
    WriteBytes(source / "dane.bin", {1, 2, 3});
    WriteBytes(temp / "plik", {});
    EXPECT_THROW(Copy("dane.bin", temp / "plik"), FileError);  // a "folder" that is a file
    InjectFileFault(FileStep::Flush);
    EXPECT_THROW(Copy("dane.bin", dest), FileError);
    InjectFileFault(FileStep::Write);
    EXPECT_THROW(Copy("dane.bin", dest), FileError);
    EXPECT_TRUE(FolderEntries(dest).empty());
}

}  // namespace
}  // namespace konwpl
