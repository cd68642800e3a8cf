#include "convert/FilePreview.h"

#include <algorithm>
#include <span>

namespace konwpl {

namespace {

// The analysis reads its first block whole: the values come from what it read.
static_assert(kPreviewBytes <= kAnalysisBlock);

std::vector<PreviewValue> ValuesOf(std::span<const std::uint8_t> start,
                                   const RecordLayout* layout) {
    std::vector<PreviewValue> values;
    const auto full = [&] { return values.size() == kPreviewValues; };
    if (layout != nullptr) {
        const std::size_t size = layout->size;
        std::uint64_t record = 0;
        for (std::size_t at = 0; at + size <= start.size() && !full(); at += size) {
            ++record;
            std::size_t field = 0;
            ForEachTextValue(*layout, start.subspan(at, size),
                             [&](std::size_t offset, std::span<const std::uint8_t> text) {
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
    std::vector<std::uint8_t> start;
    if (type) {
        preview.analysis = AnalyseFile(path, OperationOf(*type, edition), true, start);
        preview.ranking = preview.analysis.ranking;
    } else {
        // The types are ranked by how the start of the file reads as each one's records.
        preview.analysis = AnalyseFile(path, OperationOf(tdCalyPlik, edition), true, start);
        preview.ranking = preview.analysis.ranking;
        const LayoutFit& best = preview.ranking.front();
        if (best.fit >= kReadAsBestFit) {
            preview.analysis = AnalyseFile(path, OperationOf(best.type, edition), true, start);
        }
    }
    const std::size_t shown = std::min(start.size(), kPreviewBytes);
    preview.values = ValuesOf(std::span(start).first(shown), preview.analysis.layout);
    return preview;
}

}  // namespace konwpl
