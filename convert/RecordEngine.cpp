#include "convert/RecordEngine.h"

#include <algorithm>
#include <vector>

#include "convert/files/BlockStream.h"
#include "convert/files/InputFile.h"

namespace konwpl {

namespace {

// Records are read and written many at a time, in blocks of about this size; memory stays the
// same whatever the size of the file.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

RecordFileResult ConvertRecordFile(const FilePlan& plan, DestinationLock& lock,
                                   const RecordLayout& layout, ConvertText& convert,
                                   BatchProgress& progress, FileDigests* digests) {
    const std::size_t size = layout.size;
    const std::vector<FieldSpec> fields = PlaceTextFields(layout);

    InputFile& input = *plan.input;
    input.Seek(0);
    OutputFile output(lock, plan);
    // Bytes after the last whole record are never read and do not reach the destination.
    const std::uint64_t records = input.Size() / size;
    const std::size_t perBlock = std::max<std::size_t>(1, kBlockBytes / size);

    BlockStream blocks(input, output, perBlock * size, records * size, 0, digests);
    std::vector<std::span<std::uint8_t>> texts(fields.size());  // of one record
    std::uint64_t done = 0;
    while (std::vector<std::uint8_t>* block = blocks.Next()) {
        for (std::size_t start = 0; start < block->size(); start += size) {
            std::size_t i = 0;
            ForEachTextValue(std::span<const FieldSpec>(fields),
                             std::span(block->data() + start, size),
                             [&](std::size_t, std::span<std::uint8_t> text) { texts[i++] = text; });
            convert.Convert(texts);
        }
        done += block->size();
        blocks.Write();
        if (!progress.KeepGoing(done)) {
            throw BatchStopped{};
        }
    }
    blocks.Finish();
    const std::uint64_t dropped = input.Size() - records * size;
    if (digests != nullptr && dropped > 0) {
        // The bytes after the last whole record belong to the original all the same.
        std::vector<std::uint8_t> rest(static_cast<std::size_t>(dropped));
        input.Seek(records * size);
        input.ReadExactly(rest);
        digests->Read(rest);
    }
    output.Commit();
    return {records, dropped};
}

}  // namespace konwpl
