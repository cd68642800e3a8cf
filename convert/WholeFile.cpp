#include "convert/WholeFile.h"

#include <bit>
#include <cstring>
#include <vector>

#include "convert/files/BlockStream.h"
#include "convert/files/InputFile.h"

namespace konwpl {

namespace {

constexpr std::size_t kCopyBlockBytes = std::size_t{1} << 20;
constexpr std::uint8_t kCR = 0x0D;
constexpr std::uint8_t kLF = 0x0A;

// Between two line breaks the text passes as it is, so it is looked at eight bytes at a time:
// one 64-bit word, whose first byte in memory is its lowest on x86-64, Windows' and Linux' alike.
static_assert(std::endian::native == std::endian::little);
using Word = std::uint64_t;

constexpr Word EveryByte(std::uint8_t byte) {
    return Word{0x0101010101010101} * byte;
}

Word LoadWord(const std::uint8_t* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The high bit of every byte of `word` that is 00, and no other bit. Adding 7F to the low seven
// bits of a byte carries into its high bit unless they are all 0, and never into the next byte.
constexpr Word ZeroBytes(Word word) {
    return ~(((word & EveryByte(0x7F)) + EveryByte(0x7F)) | word) & EveryByte(0x80);
}

// How many of the eight bytes of `word` come before its first CR or LF: 8 when it has none.
constexpr std::size_t BytesBeforeBreak(Word word) {
    const Word breaks = ZeroBytes(word ^ EveryByte(kCR)) | ZeroBytes(word ^ EveryByte(kLF));
    return static_cast<std::size_t>(std::countr_zero(breaks)) / 8;
}

// True when every line break of `block` is a CR LF pair inside it, as it is to come out: most
// texts break their lines so, and then the block goes out as it came in.
bool HoldsOnlyCrLfPairs(std::span<const std::uint8_t> block) {
    if (block.empty() || block.back() == kCR) {
        return false;
    }
    // Every LF stands right after a CR, and every CR right before a LF: the marks of the LFs of
    // a word are those of its CRs moved on by one byte, and of a CR ending the word before.
    Word crBefore = 0;
    Word mismatch = 0;
    std::size_t i = 0;
    for (; block.size() - i >= 8; i += 8) {
        const Word word = LoadWord(block.data() + i);
        const Word crs = ZeroBytes(word ^ EveryByte(kCR));
        mismatch |= ((crs << 8) | crBefore) ^ ZeroBytes(word ^ EveryByte(kLF));
        crBefore = crs >> 56;
    }
    bool afterCR = crBefore != 0;
    for (; i < block.size(); ++i) {
        if ((block[i] == kLF) != afterCR) {
            return false;
        }
        afterCR = block[i] == kCR;
    }
    return mismatch == 0;
}

// Writes `in` to `out` with every line break as CR LF, and returns how many bytes it wrote:
// at most 2 * in.size(), for which `out` has room. `afterCR` says whether the byte before `in`
// was a CR.
std::size_t WriteBreaksAsCrLf(std::span<const std::uint8_t> in, std::uint8_t* out, bool afterCR) {
    const std::size_t size = in.size();
    std::size_t i = 0;
    std::size_t n = 0;
    while (i < size) {
        if (size - i >= 8) {
            const Word word = LoadWord(in.data() + i);
            // All eight go out; those from the break on are written over below.
            std::memcpy(out + n, &word, sizeof word);
            if (const std::size_t plain = BytesBeforeBreak(word)) {
                i += plain;
                n += plain;
                afterCR = false;
                continue;
            }
        }
        // A break, or one of the last few bytes. A CR writes the pair at once, and a LF right
        // after a CR belongs to it.
        const std::uint8_t byte = in[i++];
        if (byte == kCR || (byte == kLF && !afterCR)) {
            out[n++] = kCR;
            out[n++] = kLF;
        } else if (byte != kLF) {
            out[n++] = byte;
        }
        afterCR = byte == kCR;
    }
    return n;
}

}  // namespace

std::uint64_t CopyWithoutConversion(const FilePlan& plan, DestinationLock& lock,
                                    BatchProgress& progress, FileDigests* digests) {
    InputFile& input = *plan.input;
    input.Seek(0);
    OutputFile output(lock, plan, /*keepTime=*/true);
    if (digests != nullptr) {
        digests->WrittenIsRead();
    }
    // Exactly the bytes the file had when it was opened: one that has grown since has changed.
    BlockStream blocks(input, output, kCopyBlockBytes, input.Size(), 0, digests);
    std::uint64_t copied = 0;
    while (const std::vector<std::uint8_t>* block = blocks.Next()) {
        copied += block->size();
        blocks.Write();
        if (!progress.KeepGoing(copied)) {
            throw BatchStopped{};
        }
    }
    blocks.Finish();
    output.Commit();
    return copied;
}

std::uint64_t ConvertWholeText(const FilePlan& plan, DestinationLock& lock, ConvertText& convert,
                               BatchProgress& progress, FileDigests* digests) {
    InputFile& input = *plan.input;
    input.Seek(0);
    OutputFile output(lock, plan);

    // Every break becomes CR LF. Whether a block ends in a CR is the one fact that has to
    // outlive it: a LF at the start of the next block belongs to that CR.
    // A block with lone CRs or LFs grows as they become pairs: its buffer has room for twice
    // the bytes, so that it never moves (and memory stays the same whatever the file's size).
    BlockStream blocks(input, output, kTextBlockBytes, input.Size(), 2 * kTextBlockBytes, digests);
    std::vector<std::uint8_t> rewritten(2 * kTextBlockBytes);
    std::uint8_t last = kLF;  // the last byte read; an empty file needs no final break
    std::uint64_t read = 0;
    std::uint64_t written = 0;
    while (std::vector<std::uint8_t>* block = blocks.Next()) {
        read += block->size();
        const bool afterCR = last == kCR;
        last = block->back();
        if (!HoldsOnlyCrLfPairs(*block)) {
            const std::size_t n = WriteBreaksAsCrLf(*block, rewritten.data(), afterCR);
            block->assign(rewritten.begin(), rewritten.begin() + static_cast<std::ptrdiff_t>(n));
        }
        // Line breaks are no letters of any encoding, so converting block by block gives what
        // converting the whole text at once would.
        convert.Convert(*block);
        written += block->size();
        blocks.Write();
        if (!progress.KeepGoing(read)) {
            throw BatchStopped{};
        }
    }
    blocks.Finish();
    if (last != kCR && last != kLF) {
        const std::uint8_t breakBytes[] = {kCR, kLF};
        output.Write(breakBytes);
        if (digests != nullptr) {
            digests->Written(breakBytes);
        }
        written += 2;
    }
    output.Commit();
    return written;
}

}  // namespace konwpl
