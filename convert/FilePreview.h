// The preview of a file before it is converted: the record types it fits, the text it is read as
// with the analysis of its letters, and its text values as they stand in the file. The window's
// preview and konwpl-cli inspect show it, each in its own way; the file is only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert/FileAnalysis.h"
#include "records/LayoutFit.h"
#include "records/REKORDY.h"

namespace konwpl {

// Without a type given, a file is read as the records of the type that fits it best when that
// fits at least this well, and as a whole text otherwise.
inline constexpr double kReadAsBestFit = 0.5;

// The text values are taken from the start of the file, and the first ones only.
inline constexpr std::size_t kPreviewBytes = std::size_t{1} << 20;
inline constexpr std::size_t kPreviewValues = 2000;

// One text value that is not empty, where it stands and as it stands.
struct PreviewValue {
    std::uint64_t where = 0;  // the record's number from 1; in a whole text the line's
    std::size_t field = 0;    // the field's number in its record from 1; 0 in a whole text
    std::size_t offset = 0;   // of the field's length byte, from the start of its record
    std::string bytes;
};

struct FilePreview {
    // Every type with a layout in the edition, best fit first: what the type to read is chosen
    // from (when one is given, the analysis's own ranking).
    std::vector<LayoutFit> ranking;
    // The text as it is read: the records of a type (`analysis.layout`), or the whole text.
    FileAnalysis analysis;
    std::vector<PreviewValue> values;
};

// Reads the start of the file at `path` as the records of `type` in `edition` (tdCalyPlik, or
// any type without a layout: as a whole text), or without a type as kReadAsBestFit says. A
// failure is raised as FileError.
FilePreview PreviewFile(const std::filesystem::path& path, Edition edition,
                        std::optional<TTypDokumentu> type = std::nullopt);

}  // namespace konwpl
