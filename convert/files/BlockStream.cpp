/*
 * Overlaps reading a source, the caller's conversion and writing to a destination, passing three
 * fixed buffers round three queues guarded by one mutex and one condition variable. The reader
 * thread takes a buffer from empty_, fills it and puts it on read_. Next hands the front of read_
 * to the caller as current_, Write moves it to convert_, and the writer thread writes it and
 * returns it to empty_. Every change of state wakes all waiters, and an exception from either
 * thread is stored in failure_, which stops both and is rethrown by Next or Finish. The caller's
 * order is Next then Write, repeated until Next returns null, then Finish.
 */
#include "convert/files/BlockStream.h"

#include <algorithm>

namespace konwpl {

BlockStream::BlockStream(InputFile& input, OutputFile& output, std::size_t blockBytes,
                         std::uint64_t length, std::size_t roomBytes, BlockWatcher* watcher)
    : input_(input), output_(output), blockBytes_(blockBytes), length_(length), watcher_(watcher) {
    for (Block& block : blocks_) {
        // Reserving the larger of the two sizes lets the caller resize a block up to roomBytes
        // without reallocating: with blockBytes 4096 and roomBytes 6000, each buffer reserves
        // 6000.
        block.reserve(std::max(blockBytes, roomBytes));
        empty_.push_back(&block);
    }
    // The threads start only after every buffer is on empty_, because the reader takes from it at
    // once.
    reader_ = std::thread([this] { ReadBlocks(); });
    writer_ = std::thread([this] { WriteBlocks(); });
}

BlockStream::~BlockStream() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so that the threads' wait predicates see it; each thread finishes the
        // block in hand, then returns at its next check.
        stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
    writer_.join();
}

void BlockStream::RaiseFailure() {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

std::vector<std::uint8_t>* BlockStream::Next() {
    std::unique_lock lock(mutex_);
    // Failure is checked before the queue, so a failure is raised even while read blocks are still
    // waiting.
    changed_.wait(lock, [this] { return !read_.empty() || endOfFile_ || failure_; });
    RaiseFailure();
    // An empty queue with endOfFile_ set means every block has been handed out.
    if (read_.empty()) {
        return nullptr;
    }
    // current_ holds one block only, so each Next is expected to be followed by Write before the
    // next Next.
    current_ = read_.front();
    read_.pop_front();
    return current_;
}

void BlockStream::Write() {
    {
        const std::lock_guard lock(mutex_);
        // Appended at the back, so the writer writes blocks in the order Next gave them out.
        convert_.push_back(current_);
        current_ = nullptr;
    }
    changed_.notify_all();
}

void BlockStream::Finish() {
    std::unique_lock lock(mutex_);
    // writing_ is needed because the writer pops a block before writing it; an empty convert_
    // alone would let Finish return while the last block is still being written.
    changed_.wait(lock, [this] { return (convert_.empty() && !writing_) || failure_; });
    RaiseFailure();
}

void BlockStream::ReadBlocks() {
    // Bytes read so far, kept by the reader thread alone.
    std::uint64_t done = 0;
    std::unique_lock lock(mutex_);
    while (!endOfFile_) {
        changed_.wait(lock, [this] { return !empty_.empty() || stopping_ || failure_; });
        if (stopping_ || failure_) {
            return;
        }
        Block& block = *empty_.front();
        empty_.pop_front();
        // The lock is released for the I/O so that the caller and the writer can go on meanwhile.
        lock.unlock();
        // With length_ 10000 and blockBytes_ 4096, this asks for 4096, 4096, then 1808; with
        // kToTheEnd, length_ - done stays huge and every request is blockBytes_.
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes_, length_ - done));
        std::exception_ptr failure;
        try {
            block.resize(wanted);
            if (length_ == kToTheEnd) {
                // Read returns fewer bytes only at the end, and the block shrinks to what came.
                block.resize(input_.Read(block));
            } else {
                input_.ReadExactly(block);
            }
            if (watcher_ != nullptr) {
                watcher_->Read(block);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done += block.size();
        lock.lock();
        // Reading a whole 8192-byte file with kToTheEnd in blocks of 4096, the third read gets 0
        // bytes, which sets endOfFile_ and sends the buffer back to empty_. On failure, the buffer
        // goes back to no queue.
        if (failure) {
            failure_ = failure;
        } else {
            // A block shorter than asked for is the last one; an empty one is not a block.
            endOfFile_ = block.size() < wanted || done == length_;
            (block.empty() ? empty_ : read_).push_back(&block);
        }
        changed_.notify_all();
    }
}

void BlockStream::WriteBlocks() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !convert_.empty() || stopping_ || failure_; });
        if (stopping_ || failure_) {
            return;
        }
        Block& block = *convert_.front();
        convert_.pop_front();
        // Set before unlocking, so that Finish sees the block in flight.
        writing_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            output_.Write(block);
            if (watcher_ != nullptr) {
                watcher_->Written(block);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        writing_ = false;
        if (failure) {
            failure_ = failure;
        } else {
            // Buffers come back to the reader only this way, so at most three blocks are ever in
            // flight.
            empty_.push_back(&block);
        }
        changed_.notify_all();
    }
}

}  // namespace konwpl
