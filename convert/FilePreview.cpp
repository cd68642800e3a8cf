/*
 * Builds a file's preview. Without a type, the file is first analysed as a whole text to rank the
 * record types, then analysed again as the best type's records if that type fits at least
 * kReadAsBestFit. The layout of the analysis kept decides how the first kPreviewBytes, read anew
 * by StartOf, are split into text values by ValuesOf.
 */
#include "convert/FilePreview.h"

#include <algorithm>
#include <span>

#include "convert/files/InputFile.h"

namespace konwpl {

namespace {

// The first bytes of the file, as many as it has up to `limit`.
std::vector<std::uint8_t> StartOf(const std::filesystem::path& path, std::size_t limit) {
    InputFile file(path);
    std::vector<std::uint8_t> start(
        static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), limit)));
    // Read may return fewer bytes than the size found at opening, for instance if the file shrank
    // meanwhile, so the vector is trimmed to what came.
    start.resize(file.Read(start));
    return start;
}

std::vector<PreviewValue> ValuesOf(std::span<const std::uint8_t> start,
                                   const RecordLayout* layout) {
    std::vector<PreviewValue> values;
    const auto full = [&] { return values.size() == kPreviewValues; };
    if (layout != nullptr) {
        const std::size_t size = layout->size;
        std::uint64_t record = 0;
        // Only whole records are taken. With records of 100 bytes and 250 bytes read, records
        // start at 0 and 100, and the last 50 bytes are dropped.
        for (std::size_t at = 0; at + size <= start.size() && !full(); at += size) {
            ++record;
            std::size_t field = 0;
            ForEachTextValue(*layout, start.subspan(at, size),
                             [&](std::size_t offset, std::span<const std::uint8_t> text) {
                                 // Empty fields are counted too, so each value keeps its field's
                                 // place in the record.
                                 ++field;
                                 if (!text.empty() && !full()) {
                                     values.push_back({record, field, offset,
                                                       std::string(text.begin(), text.end())});
                                 }
                             });
        }
    } else {
        std::uint64_t line = 0;
        ForEachLine(start, true, [&](std::span<const std::uint8_t> text) {
            // Empty lines are counted but not kept, so line numbers match the file.
            ++line;
            if (!text.empty() && !full()) {
                values.push_back({line, 0, 0, std::string(text.begin(), text.end())});
            }
        });
    }
    return values;
}

}  // namespace

FilePreview PreviewFile(const std::filesystem::path& path, Edition edition,
                        std::optional<TTypDokumentu> type) {
    FilePreview preview;
    if (type) {
        preview.analysis = AnalyseFile(path, OperationOf(*type, edition));
        preview.ranking = preview.analysis.ranking;
    } else {
        // The types are ranked by how the start of the file reads as each one's records.
        preview.analysis = AnalyseFile(path, OperationOf(tdCalyPlik, edition));
        preview.ranking = preview.analysis.ranking;
        const LayoutFit& best = preview.ranking.front();
        // Below the threshold the whole-text analysis is kept, along with its layout.
        if (best.fit >= kReadAsBestFit) {
            preview.analysis = AnalyseFile(path, OperationOf(best.type, edition));
        }
    }
    preview.values = ValuesOf(StartOf(path, kPreviewBytes), preview.analysis.layout);
    return preview;
}

}  // namespace konwpl
