#include "convert/WholeFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "TestFiles.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"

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
        testing::LockedPlan files("PLIK.TXT", source, dest);
        ConvertWholeText(files.plan, files.lock, convert, progress);
        return ReadBytes(dest / "PLIK.TXT");
    }

    // The copy's plan: the names as they stand.
    void Copy(const fs::path& name, const fs::path& to) {
        FilePlan plan = PrepareCopy(name, source, to);
        DestinationLock lock(plan.destination);
        OpenSource(plan);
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

// The rule of ConvertWholeText, one byte at a time over the whole text at once.
Bytes ByteByByte(const Bytes& file, const TranslationTable& table) {
    Bytes out;
    bool afterCR = false;
    for (const std::uint8_t byte : file) {
        if (byte == 0x0D || (byte == 0x0A && !afterCR)) {
            out.push_back(0x0D);
            out.push_back(0x0A);
        } else if (byte != 0x0A) {
            out.push_back(table[byte]);
        }
        afterCR = byte == 0x0D;
    }
    if (!file.empty() && file.back() != 0x0D && file.back() != 0x0A) {
        out.push_back(0x0D);
        out.push_back(0x0A);
    }
    return out;
}

TEST_F(WholeFileTest, GivesWhatTheByteByByteRuleGivesWhereverTheBreaksFall) {
    // Texts of every length up to a few words, and two of more than two blocks, whose bytes are
    // mostly breaks, letters and 00: every place a break can take in a word and in a block.
    const TranslationTable& table = TranslationFor(PlCharset::Mazovia, PlCharset::Win1250);
    std::mt19937 random(1250);
    const std::uint8_t kinds[] = {0x0D, 0x0A, 0x86, 0xA5, 0x00, 0x61, 0x0C, 0x0E, 0x8D};
    const auto randomText = [&](std::size_t size, std::size_t plainRun) {
        Bytes text(size);
        for (std::uint8_t& byte : text) {
            byte = random() % plainRun == 0 ? kinds[random() % std::size(kinds)]
                                            : static_cast<std::uint8_t>(0x20 + random() % 0x60);
        }
        return text;
    };
    for (std::size_t size = 0; size <= 40; ++size) {
        const Bytes file = randomText(size, 1 + size % 4);
        ASSERT_EQ(ConvertedText(file), ByteByByte(file, table)) << "size " << size;
    }
    for (const std::size_t plainRun : {3, 60}) {
        Bytes file = randomText(2 * kTextBlockBytes + 13, plainRun);
        file[kTextBlockBytes - 1] = 0x0D;  // a CR LF across the first block's end
        file[kTextBlockBytes] = 0x0A;
        file[2 * kTextBlockBytes - 1] = 0x0A;  // a lone LF ending the second
        file[2 * kTextBlockBytes] = 0x62;
        ASSERT_EQ(ConvertedText(file), ByteByByte(file, table)) << "plain runs " << plainRun;
    }
}

TEST_F(WholeFileTest, TextBrokenWithCrLfGivesWhatTheByteByByteRuleGives) {
    // Lines broken with CR LF only, at every place in a word; then the same text with one lone
    // CR or LF in it, a 0C or 0E beside a break (one bit away from CR), a pair split between
    // two blocks, and a block starting with a LF after a block that ended in a CR.
    const TranslationTable& table = TranslationFor(PlCharset::Mazovia, PlCharset::Win1250);
    std::mt19937 random(852);
    Bytes lines;
    while (lines.size() < 2 * kTextBlockBytes + 100) {
        for (std::size_t length = random() % 20; length > 0; --length) {
            lines.push_back(random() % 8 == 0 ? 0x86 : static_cast<std::uint8_t>('a' + length));
        }
        lines.push_back(0x0D);
        lines.push_back(0x0A);
    }
    const auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes file = lines;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    const std::size_t middle = kTextBlockBytes / 2;
    const std::size_t end = kTextBlockBytes;
    const Bytes files[] = {
        lines,
        with(middle, {0x61, 0x0A, 0x61}),
        with(middle + 3, {0x61, 0x0D, 0x61}),
        with(middle + 5, {0x0C, 0x0D, 0x0A, 0x0E}),
        with(end - 1, {0x0D, 0x0A}),
        with(end - 1, {0x0D, 0x0D, 0x0A}),
        with(end - 2, {0x0D, 0x0A, 0x0A}),
        with(end - 1, {0x61, 0x0A}),
        with(end - 1, {0x0D, 0x61}),
        with(2 * end - 8, {0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D}),
    };
    for (std::size_t i = 0; i < std::size(files); ++i) {
        ASSERT_EQ(ConvertedText(files[i]), ByteByByte(files[i], table)) << "file " << i;
    }
}

TEST_F(WholeFileTest, InPlaceRunsTheBackupProtocol) {
    const Bytes file = {0x86, 0x0A};
    WriteBytes(source / "PLIK.TXT", file);
    WriteBytes(source / "PLIK.TXTtemp08", {1});
    testing::FixedConvertText convert(PlCharset::Mazovia, PlCharset::CP852);

    {
        testing::LockedPlan files("PLIK.TXT", source, source);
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
