// Reading, converting and writing overlapped: a source's blocks carried to a destination on two
// threads of their own.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "convert/files/AtomicWrite.h"
#include "convert/files/InputFile.h"

namespace konwpl {

// Sees the bytes as they pass, in the order of the file: each block as it is read, on the
// reading thread, and each block as it is written, on the writing thread. A digest of the source
// and of what is written is made this way, without either being read a second time.
class BlockWatcher {
public:
    virtual ~BlockWatcher() = default;
    virtual void Read(std::span<const std::uint8_t> block) = 0;
    virtual void Written(std::span<const std::uint8_t> block) = 0;
};

// Carries a source's blocks to a destination on two threads of its own, one reading ahead and
// one writing behind, so that the caller has only to convert each block in between: while it
// converts one block, the next is read and the one before written. Three buffers go round, so
// memory stays three blocks whatever the size of the file. The first failure of either thread
// stops both, and is raised to the caller by Next or Finish.
class BlockStream {
public:
    // Read to the end of the file, however long it has grown.
    static constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();

    // Reads `input` in blocks of `blockBytes`: exactly `length` bytes (fewer fail as a file that
    // has shrunk under the reader), or with kToTheEnd all there is. The bytes go to `output`.
    // A block may grow to `roomBytes` in the caller's hands without its buffer moving. A
    // `watcher` sees every block read and written.
    BlockStream(InputFile& input, OutputFile& output, std::size_t blockBytes,
                std::uint64_t length = kToTheEnd, std::size_t roomBytes = 0,
                BlockWatcher* watcher = nullptr);
    // Stops both threads after the block each is on; blocks not written by then never are.
    ~BlockStream();
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    // The next block read, or null after the last. The caller's to convert in place, and to
    // resize as the conversion needs, until it hands it on with Write.
    std::vector<std::uint8_t>* Next();
    // Hands the block from Next on, to be written after the blocks before it.
    void Write();
    // Waits until every block handed on is written.
    void Finish();

private:
    using Block = std::vector<std::uint8_t>;
    void ReadBlocks();
    void WriteBlocks();
    void RaiseFailure();

    InputFile& input_;
    OutputFile& output_;
    const std::size_t blockBytes_;
    const std::uint64_t length_;
    BlockWatcher* const watcher_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Block, 3> blocks_;
    std::deque<Block*> empty_;    // for the reader to fill
    std::deque<Block*> read_;     // for the caller to convert
    std::deque<Block*> convert_;  // for the writer to write
    Block* current_ = nullptr;    // the caller's
    bool writing_ = false;        // the writer is on a block
    bool endOfFile_ = false;      // the reader has read its last block
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread reader_;  // the threads last: they start once everything above stands
    std::thread writer_;
};

}  // namespace konwpl
