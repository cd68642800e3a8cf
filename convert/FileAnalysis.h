// FileAnalysis: what a file looks like before it is converted: which record type its bytes fit,
// and which encoding its Polish letters are written in. Only the start of a file is read, so
// that a 1 GiB file is known as fast as a 10 MiB one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "charset/LetterStats.h"
#include "records/LayoutFit.h"
#include "records/REKORDY.h"

namespace konwpl {

class InputFile;

// The most that is read of a file, and the blocks it is read in: reading stops after a block
// once the letters have settled their verdict.
inline constexpr std::size_t kAnalysisBytes = std::size_t{4} << 20;
inline constexpr std::size_t kAnalysisBlock = std::size_t{1} << 20;

// The text values kept for showing, and the most of each that is kept.
inline constexpr std::size_t kSampleCount = 5;
inline constexpr std::size_t kSampleBytes = 60;

struct FileAnalysis {
    std::filesystem::path path;   // empty when made of bytes in memory (AnalyseBytes)
    std::uint64_t size = 0;       // the whole file
    std::uint64_t bytesRead = 0;  // its start, which everything below is made of
    // The type whose text was read for the letters: a type with a layout reads the text fields
    // of its records; tdCalyPlik, and any type without a layout, reads the whole text.
    TTypDokumentu type = tdCalyPlik;
    Edition edition = Edition::Standard;
    std::uint64_t records = 0;  // whole records of `type` in the whole file; 0 without a layout
    std::vector<LayoutFit> ranking;  // every type with a layout in `edition`, best fit first
    LetterStats letters;
    std::vector<std::string> samples;  // a few text values as they stand in the file
};

// Reads the start of the file at `path`, for reading only. A failure is raised as FileError.
// Without `rankTypes` the ranking is left empty, for one who will not look at it.
FileAnalysis AnalyseFile(const std::filesystem::path& path, TTypDokumentu type, Edition edition,
                         bool rankTypes = true);
// The same for a file already open, read from its start and left open: the file a conversion
// then reads is the file judged.
FileAnalysis AnalyseFile(InputFile& file, TTypDokumentu type, Edition edition,
                         bool rankTypes = true);

// The same for bytes already read: `start` is the start of a file of `size` bytes.
FileAnalysis AnalyseBytes(std::span<const std::uint8_t> start, std::uint64_t size,
                          TTypDokumentu type, Edition edition);

// The fit of `type` in the analysis's ranking; 0 for a type without a layout.
double FitOf(const FileAnalysis& analysis, TTypDokumentu type);

}  // namespace konwpl
