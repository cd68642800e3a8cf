#include "convert/FileServices.h"

#include <gtest/gtest.h>

#include <optional>

#include "TestFiles.h"
#include "convert/FileError.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(FileServicesTest, SameFileSeesThroughWrittenForms) {
    TempDir temp;
    fs::create_directory(temp / "a");
    WriteBytes(temp / "a" / "F", {});
    EXPECT_TRUE(SameFile(temp / "a" / "F", temp / "a" / ".." / "a" / "F"));
    EXPECT_FALSE(SameFile(temp / "a" / "F", temp / "a" / "G"));
    EXPECT_FALSE(SameFile(temp / "a" / "G", temp / "a" / "G"));  // nothing there
}

TEST(FileServicesTest, SideFilesAreNamedAfterTheirDestination) {
    EXPECT_EQ(SideFilePath(fs::path("d") / "ADRESY.REK", SideFile::Temporary),
              fs::path("d") / ".ADRESY.REK.konwpl-new");
    EXPECT_EQ(SideFilePath("ADRESY.REK", SideFile::Lock), fs::path(".ADRESY.REK.konwpl-lock"));
    EXPECT_EQ(BackupPathOf(fs::path("d") / "ADRESY.REK").filename(), fs::path("ADRESY.REKtemp08"));

    // A name that leaves no room is shortened at a letter's start, and two such names that
    // differ only at their end still get different side names.
    std::u8string a;
    while (a.size() < 250) {
        a += u8"ł";  // two bytes
    }
    const std::u8string b = a.substr(0, a.size() - 2) + u8"x";
    for (SideFile which :
         {SideFile::Lock, SideFile::Temporary, SideFile::OldName, SideFile::PreviousBackup}) {
        // Compared as plain strings: the GoogleTest of the system prints no char8_t strings.
        const std::u8string text = SideFilePath(fs::path(a), which).u8string();
        const std::string side(text.begin(), text.end());
        const std::u8string otherText = SideFilePath(fs::path(b), which).u8string();
        EXPECT_LE(side.size(), 255u);
        EXPECT_EQ(side.front(), '.');
        EXPECT_NE(side, std::string(otherText.begin(), otherText.end()));
        EXPECT_NE(side.find("\xC5\x82~"), std::string::npos);  // ends with a whole ł
    }
}

// One run at a time per destination: a second one stops at once, naming the file, and the lock
// file goes with its holder.
TEST(FileServicesTest, ADestinationIsLockedWhileItIsWritten) {
    TempDir temp;
    const fs::path file = temp / "ADRESY.REK";
    {
        const DestinationLock first(file);
        EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{".ADRESY.REK.konwpl-lock"});
        try {
            const DestinationLock second(file);
            ADD_FAILURE() << "locked twice";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("jest właśnie zapisywany"), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("ADRESY.REK"), std::string::npos);
        }
        // Another destination in the same folder is free.
        const DestinationLock other(temp / "DOSTAWCY.REK");
    }
    EXPECT_TRUE(FolderEntries(temp.path()).empty());
    const DestinationLock again(file);
}

// Taking the lock puts right what a killed run left, state by state: the file gets a second
// name (OldName: a hard link, or without them a copy), the older backup is set aside
// (PreviousBackup), the second name becomes the backup, the new file takes the file's name, and
// the older backup goes.
TEST(FileServicesTest, TakingTheLockPutsRightAnInterruptedRun) {
    const Bytes current{1};
    const Bytes older{2};
    const Bytes converted{3};
    enum class Was { Nothing, Current, Older, Converted, Copy };
    struct State {
        const char* name;
        Was file, backup, oldName, previous, temporary;
        // What stands afterwards under the file's and the backup's names.
        Was fileAfter, backupAfter;
    };
    constexpr Was N = Was::Nothing, C = Was::Current, O = Was::Older, K = Was::Converted,
                  P = Was::Copy;
    const State states[] = {
        {"temporary file half written", C, O, N, N, K, C, O},
        {"file linked", C, O, C, N, K, C, O},
        {"older backup set aside", C, N, C, O, K, C, O},
        {"the link became the backup", C, C, N, O, K, C, O},
        {"same, no older backup", C, C, N, N, K, C, N},
        {"new file in place", K, C, N, O, N, K, C},
        {"file copied", C, O, P, N, K, C, O},
        {"older backup set aside, copy", C, N, P, O, K, C, O},
        {"the copy became the backup", C, P, N, O, K, C, O},
        {"new file in place, copy", K, P, N, O, N, K, C},
    };
    for (const State& s : states) {
        TempDir temp;
        const fs::path file = temp / "ADRESY.REK";
        const fs::path backup = BackupPathOf(file);
        const auto put = [&](const fs::path& path, Was was, const fs::path* linkOf) {
            switch (was) {
                case Was::Nothing:
                    return;
                case Was::Copy:
                    WriteBytes(path, current);
                    return;
                case Was::Current:
                case Was::Older:
                case Was::Converted:
                    if (linkOf != nullptr && fs::exists(*linkOf)) {
                        fs::create_hard_link(*linkOf, path);
                    } else {
                        WriteBytes(path, was == Was::Current ? current
                                         : was == Was::Older ? older
                                                             : converted);
                    }
            }
        };
        put(file, s.file, nullptr);
        put(backup, s.backup, s.backup == s.file ? &file : nullptr);
        put(SideFilePath(file, SideFile::OldName), s.oldName, &file);
        put(SideFilePath(file, SideFile::PreviousBackup), s.previous,
            s.previous == s.backup ? &backup : nullptr);
        put(SideFilePath(file, SideFile::Temporary), s.temporary, nullptr);

        { const DestinationLock lock(file); }

        const auto content = [&](Was was) {
            return was == Was::Current ? current : was == Was::Older ? older : converted;
        };
        std::vector<std::string> expected{"ADRESY.REK"};
        EXPECT_EQ(ReadBytes(file), content(s.fileAfter)) << s.name;
        if (s.backupAfter != Was::Nothing) {
            expected.push_back("ADRESY.REKtemp08");
            EXPECT_EQ(ReadBytes(backup), content(s.backupAfter)) << s.name;
            EXPECT_FALSE(SameFile(file, backup)) << s.name;
        }
        EXPECT_EQ(FolderEntries(temp.path()), expected) << s.name;
    }
}

// BlockStream: the caller converts each block while the next is read and the one before written.

class BlockStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < source.size(); ++i) {
            source[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        }
        WriteBytes(temp / "ZRODLO", source);
    }
    void TearDown() override { ClearFileFaults(); }

    // Streams ZRODLO to CEL in blocks of `block` bytes, adding 1 to every byte and, with
    // `grow`, putting a byte after each block, as the whole-text conversion may.
    Bytes Stream(std::size_t block, std::uint64_t length, bool grow = false) {
        const fs::path file = temp / "ZRODLO";
        InputFile input(file);
        const DestinationLock lock(temp / "CEL");
        OutputFile output(lock, FactsOf(file));
        BlockStream blocks(input, output, block, length);
        while (std::vector<std::uint8_t>* bytes = blocks.Next()) {
            EXPECT_LE(bytes->size(), block);
            for (std::uint8_t& byte : *bytes) {
                ++byte;
            }
            if (grow) {
                bytes->push_back(0xEE);
            }
            blocks.Write();
        }
        blocks.Finish();
        output.Commit();
        return ReadBytes(temp / "CEL");
    }

    // The source with 1 added to every byte, in blocks of `block` bytes each followed by `after`.
    Bytes Expected(std::size_t length, std::size_t block, std::optional<std::uint8_t> after) {
        Bytes expected;
        for (std::size_t i = 0; i < length; ++i) {
            expected.push_back(static_cast<std::uint8_t>(source[i] + 1));
            if (after && (i % block == block - 1 || i == length - 1)) {
                expected.push_back(*after);
            }
        }
        return expected;
    }

    TempDir temp;
    Bytes source = Bytes(20'003);  // five blocks of 4096 bytes, the last one short
};

TEST_F(BlockStreamTest, EveryBlockArrivesInOrderAndIsWrittenAsTheCallerLeftIt) {
    for (const std::size_t block : {13, 4096, 20'003, 1 << 20}) {
        EXPECT_EQ(Stream(block, BlockStream::kToTheEnd), Expected(source.size(), block, {}))
            << block;
        EXPECT_EQ(Stream(block, BlockStream::kToTheEnd, true), Expected(source.size(), block, 0xEE))
            << block;
    }
    // A given length reads that much and no more.
    EXPECT_EQ(Stream(4096, 12'000), Expected(12'000, 4096, {}));
    EXPECT_EQ(Stream(4096, 0), Bytes{});
    WriteBytes(temp / "ZRODLO", {});
    EXPECT_EQ(Stream(4096, BlockStream::kToTheEnd), Bytes{});
    EXPECT_EQ(FolderEntries(temp.path()), (std::vector<std::string>{"CEL", "ZRODLO"}));
}

// A block grown within the room asked for keeps its buffer: memory stays the same, however
// many blocks grow.
TEST_F(BlockStreamTest, ABlockGrownWithinItsRoomKeepsItsBuffer) {
    InputFile input(temp / "ZRODLO");
    const DestinationLock lock(temp / "CEL");
    OutputFile output(lock, FactsOf(temp / "ZRODLO"));
    BlockStream blocks(input, output, 4096, BlockStream::kToTheEnd, 2 * 4096);
    while (std::vector<std::uint8_t>* bytes = blocks.Next()) {
        const std::uint8_t* before = bytes->data();
        bytes->resize(2 * 4096, 0xEE);
        EXPECT_EQ(bytes->data(), before);
        blocks.Write();
    }
    blocks.Finish();
}

// A failure of the reader or of the writer is raised to the caller, whichever block it is on,
// and leaves nothing half written behind.
TEST_F(BlockStreamTest, AFailureOfEitherThreadReachesTheCaller) {
    const struct {
        const char* name;
        FileStep step;
        int nth;
    } cases[] = {
        {"the first read", FileStep::Read, 1},   {"a read", FileStep::Read, 3},
        {"the first write", FileStep::Write, 1}, {"a write", FileStep::Write, 3},
        {"the last write", FileStep::Write, 5},
    };
    for (const auto& c : cases) {
        InjectFileFault(c.step, c.nth);
        EXPECT_THROW(Stream(4096, BlockStream::kToTheEnd), FileError) << c.name;
        ClearFileFaults();
        EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"ZRODLO"}) << c.name;
    }
    // A file shorter than the length to read has shrunk under the reader.
    EXPECT_THROW(Stream(4096, 30'000), FileError);
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"ZRODLO"});
}

// A caller that stops (a BatchStopped, a failure of its own) leaves the threads to end after
// the block each is on; the temporary file goes with the output.
TEST_F(BlockStreamTest, ACallerThatStopsEndsBothThreads) {
    for (const int stopAfter : {0, 1, 3, 20}) {
        {
            InputFile input(temp / "ZRODLO");
            const DestinationLock lock(temp / "CEL");
            OutputFile output(lock, FactsOf(temp / "ZRODLO"));
            BlockStream blocks(input, output, 4096);
            for (int i = 0; i < stopAfter && blocks.Next() != nullptr; ++i) {
                blocks.Write();
            }
        }
        EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"ZRODLO"}) << stopAfter;
    }
}

}  // namespace
}  // namespace konwpl
