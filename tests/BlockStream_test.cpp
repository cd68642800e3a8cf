#include "convert/files/BlockStream.h"

#include <gtest/gtest.h>

#include <optional>

#include "TestFiles.h"
#include "convert/FilePlan.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"
#include "convert/files/FileFacts.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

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
        const FilePlan plan = testing::PlanInto(temp / "ZRODLO", temp / "CEL");
        DestinationLock lock(plan.destination);
        OutputFile output(lock, plan);
        BlockStream blocks(*plan.input, output, block, length);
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
    const FilePlan plan = testing::PlanInto(temp / "ZRODLO", temp / "CEL");
    DestinationLock lock(plan.destination);
    OutputFile output(lock, plan);
    BlockStream blocks(*plan.input, output, 4096, BlockStream::kToTheEnd, 2 * 4096);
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
            const FilePlan plan = testing::PlanInto(temp / "ZRODLO", temp / "CEL");
            DestinationLock lock(plan.destination);
            OutputFile output(lock, plan);
            BlockStream blocks(*plan.input, output, 4096);
            for (int i = 0; i < stopAfter && blocks.Next() != nullptr; ++i) {
                blocks.Write();
            }
        }
        EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"ZRODLO"}) << stopAfter;
    }
}

}  // namespace
}  // namespace konwpl
