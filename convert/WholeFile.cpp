#include "convert/WholeFile.h"

#include <vector>

namespace konwpl {

namespace {

constexpr std::size_t kCopyBlockBytes = std::size_t{1} << 20;
constexpr std::uint8_t kCR = 0x0D;
constexpr std::uint8_t kLF = 0x0A;

}  // namespace

std::uint64_t CopyWithoutConversion(const FilePlan& plan, const DestinationLock& lock,
                                    BatchProgress& progress) {
    InputFile input(plan.source, plan.facts.identity);
    OutputFile output(lock, plan.facts, /*keepTime=*/true);
    std::vector<std::uint8_t> block(kCopyBlockBytes);
    std::uint64_t copied = 0;
    while (const std::size_t got = input.Read(block)) {
        output.Write(std::span(block.data(), got));
        copied += got;
        if (!progress.KeepGoing(copied)) {
            throw BatchStopped{};
        }
    }
    input.Close();
    output.Commit();
    return copied;
}

std::uint64_t ConvertWholeText(const FilePlan& plan, const DestinationLock& lock,
                               ConvertText& convert, BatchProgress& progress) {
    InputFile input(plan.source, plan.facts.identity);
    OutputFile output(lock, plan.facts);

    // Every break becomes CR LF: a CR writes the pair at once, and a LF right after a CR belongs
    // to it. Only that one fact has to outlive a block.
    std::vector<std::uint8_t> in(kTextBlockBytes);
    std::vector<std::uint8_t> out(2 * kTextBlockBytes);
    bool afterCR = false;
    std::uint8_t last = kLF;  // an empty file needs no final break
    std::uint64_t read = 0;
    std::uint64_t written = 0;
    while (const std::size_t got = input.Read(in)) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < got; ++i) {
            const std::uint8_t byte = in[i];
            if (byte == kCR || (byte == kLF && !afterCR)) {
                out[n++] = kCR;
                out[n++] = kLF;
            } else if (byte != kLF) {
                out[n++] = byte;
            }
            afterCR = byte == kCR;
        }
        last = in[got - 1];
        // Line breaks are no letters of any encoding, so converting block by block gives what
        // converting the whole text at once would.
        convert.Convert(std::span(out.data(), n));
        output.Write(std::span(out.data(), n));
        written += n;
        read += got;
        if (!progress.KeepGoing(read)) {
            throw BatchStopped{};
        }
    }
    if (last != kCR && last != kLF) {
        const std::uint8_t breakBytes[] = {kCR, kLF};
        output.Write(breakBytes);
        written += 2;
    }
    input.Close();
    if (plan.InPlace()) {
        output.CommitInPlace(*plan.backup);
    } else {
        output.Commit();
    }
    return written;
}

}  // namespace konwpl
