// The file services of the conversion jobs, each failure raised as a FileError that names the
// file: reading a source in blocks; a lock on every destination being written; and writing a
// destination so that it is either whole or as it was, in place with its backup kept.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "convert/Platform.h"

namespace konwpl {

// The suffix of a backup: ADRESY.REK is kept as ADRESY.REKtemp08 beside it.
inline constexpr char8_t kBackupSuffix[] = u8"temp08";

// Where the unconverted file is kept when `file` is converted in place: its upper-cased path
// followed by "temp08".
std::filesystem::path BackupPathOf(const std::filesystem::path& file);

// The files konwpl keeps beside a destination while it writes it. Each name begins with a dot
// and the destination's own name (".ADRESY.REK.konwpl-new"), so that a user who sees one knows
// what it belongs to; a name too long for that is shortened and given a hash of the whole.
enum class SideFile {
    Lock,            // held while a run writes the destination
    Temporary,       // the new content, until it takes the destination's name
    OldName,         // in place: a second name (or a copy) of the file being replaced
    PreviousBackup,  // in place: the older backup, set aside until the new file stands
};
std::filesystem::path SideFilePath(const std::filesystem::path& destination, SideFile which);

// The facts of the file at `path` (following links); a failure to look is a FileError.
platform::FileFacts FactsOf(const std::filesystem::path& path);
// True when both paths name one existing file, whatever their written forms.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// True when a file (not a folder) stands at `path`.
bool FileExists(const std::filesystem::path& path);

// A source, open for reading only: a read-only file converts like any other. Only a regular
// file opens; given an identity, only that file (not one put in its place since).
class InputFile {
public:
    explicit InputFile(const std::filesystem::path& path,
                       const std::optional<platform::FileIdentity>& expected = std::nullopt);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t Size() const { return size_; }
    // Fills `buffer` from the current position; returns fewer bytes only at the end of the file.
    std::size_t Read(std::span<std::uint8_t> buffer);
    // The next Read starts `offset` bytes from the start of the file.
    void Seek(std::uint64_t offset);
    // Fills `buffer` whole, or fails: the file has shrunk under the reader.
    void ReadExactly(std::span<std::uint8_t> buffer);
    void Close();

private:
    std::filesystem::path path_;
    platform::NativeFile file_ = platform::kNoFile;
    std::uint64_t size_ = 0;
};

// The right to write one destination. Every konwpl run, from any front end, takes it before it
// asks about or writes the file, so a second run on the same file stops at once. Taking it also
// puts right what a run that was killed left beside the destination: its temporary file goes,
// and a conversion in place stopped between two renames is undone or finished, so that the file
// stands under its own name and its backup under the backup's.
class DestinationLock {
public:
    explicit DestinationLock(const std::filesystem::path& destination);
    ~DestinationLock();
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    const std::filesystem::path& destination() const { return destination_; }

private:
    std::filesystem::path destination_;
    std::filesystem::path path_;
    platform::NativeFile file_ = platform::kNoFile;
};

// A destination written so that it is whole or as it was: the bytes go to a temporary file
// beside it, readable by no more people than the source, which Commit flushes to the disk and
// renames over the destination. Until then, and whenever anything fails, the destination is as
// it was; the temporary file never outlives the object.
class OutputFile {
public:
    // `like` is the source: the result gets its permission bits and, where the program may set
    // it, its owner; with `keepTime` also its time of change (the copy without conversion).
    OutputFile(const DestinationLock& lock, const platform::FileFacts& like, bool keepTime = false);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    // Puts the written bytes under the destination's name.
    void Commit();
    // The destination is the source itself: its current file becomes its backup `backup`, an
    // older backup there giving way only as the new file takes the destination's name. After a
    // failure the file, and any older backup, stand as they were.
    void CommitInPlace(const std::filesystem::path& backup);

private:
    void Finish();
    void Discard() noexcept;

    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    platform::FileFacts like_;
    bool keepTime_;
    platform::NativeFile file_ = platform::kNoFile;
    std::uint64_t written_ = 0;  // bytes written so far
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
    // A block may grow to `roomBytes` in the caller's hands without its buffer moving.
    BlockStream(InputFile& input, OutputFile& output, std::size_t blockBytes,
                std::uint64_t length = kToTheEnd, std::size_t roomBytes = 0);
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

// A narrow seam for tests: makes the nth coming use of one step fail as an I/O error would, so
// that failures can be provoked even where permissions do not bind (as for root).
enum class FileStep { OpenRead, Create, Read, Write, Flush, Rename, Remove, Link };
void InjectFileFault(FileStep step, int nth = 1);
void ClearFileFaults();

// For the crash tests: every step of the writing protocol that leaves a mark on the disk
// (creating the temporary file, each block written, the flush, each link, rename and deletion)
// is counted, and the process ends dead, with no clean-up at all, after step `nth`.
void StopDeadAfterStep(int nth);
int ProtocolStepsTaken();

}  // namespace konwpl
