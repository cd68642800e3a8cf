// FileAnalysis: what a file looks like before it is converted: which record type its bytes fit,
// in this edition and in the other, and which encoding its Polish letters are written in. The
// whole file is judged from bounded samples (its start, probes spread evenly over the rest, its
// end), so that a 1 GiB file is known as fast as a 10 MiB one and a file whose encoding changes
// part of the way shows as mixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "charset/LetterStats.h"
#include "convert/Operation.h"
#include "records/LayoutFit.h"
#include "records/REKORDY.h"

namespace konwpl {

class InputFile;

// The start of a file is read in blocks of kAnalysisBlock, up to kAnalysisStart, and stops
// earlier once the letters have settled their verdict. The rest is judged from kProbes probes,
// samples spread evenly over it, the last one at the end: kProbeBytes bytes each, or
// kSettledProbeBytes once the start has settled the verdict (they only have to show whether the
// encoding changes). Probes hold whole records, or whole lines, and never overlap the start.
inline constexpr std::size_t kAnalysisBlock = std::size_t{64} << 10;
inline constexpr std::size_t kAnalysisStart = std::size_t{1} << 20;
inline constexpr std::size_t kProbes = 12;
inline constexpr std::size_t kProbeBytes = std::size_t{256} << 10;
inline constexpr std::size_t kSettledProbeBytes = std::size_t{32} << 10;
// The most that is read of any file: 4 MiB.
inline constexpr std::size_t kAnalysisBytes = kAnalysisStart + kProbes * kProbeBytes;

// A whole text whose control bytes (LetterStats::ControlBytes) make at least this share of its
// bytes is not a text: a record file, or other binary data.
inline constexpr double kNotTextShare = 0.01;

// The text values kept for showing, and the most of each that is kept.
inline constexpr std::size_t kSampleCount = 5;
inline constexpr std::size_t kSampleBytes = 60;

struct FileAnalysis {
    std::filesystem::path path;   // empty when made of bytes in memory (AnalyseBytes)
    std::uint64_t size = 0;       // the whole file
    std::uint64_t bytesRead = 0;  // what everything below is made of: the start and the probes
    std::uint64_t startRead = 0;  // of that, the start, which the rankings are made of
    // The type whose text was read for the letters: an operation on records reads the text
    // fields of its records, through `layout`; any other the whole text, as tdCalyPlik.
    TTypDokumentu type = tdCalyPlik;
    Edition edition = Edition::Standard;
    const RecordLayout* layout = nullptr;  // none for a whole text
    std::uint64_t records = 0;  // whole records of `type` in the whole file; 0 without a layout
    std::vector<LayoutFit> ranking;  // every type with a layout in `edition`, best fit first
    // The types whose layout differs in the other edition, read with that edition's layouts,
    // best first; made whenever `ranking` is.
    std::vector<LayoutFit> otherEdition;
    LetterStats letters;
    std::vector<std::string> samples;  // a few text values as they stand in the file

    // The verdict on the text: the letters' own, or NotText for a whole text with too many
    // control bytes.
    EncodingVerdict Encoding() const;
    // The records or lines read, as the questions name them.
    bool WholeText() const { return type == tdCalyPlik; }
};

// Reads the file at `path`, for reading only, as the text that `operation` converts. A failure
// is raised as FileError. Without `rankTypes` the rankings are left empty, for one who will not
// look at them, unless the file was read as a whole text and is not one: the rankings then tell a
// record file from other data.
FileAnalysis AnalyseFile(const std::filesystem::path& path, const Operation& operation,
                         bool rankTypes = true);
// The same for the operation of `type` in `edition`.
FileAnalysis AnalyseFile(const std::filesystem::path& path, TTypDokumentu type, Edition edition,
                         bool rankTypes = true);
// The same for a file already open, read from its start and left open: the file a conversion
// then reads is the file judged.
FileAnalysis AnalyseFile(InputFile& file, const Operation& operation, bool rankTypes = true);

// The same for a file's bytes already in memory, read as the file would be.
FileAnalysis AnalyseBytes(std::span<const std::uint8_t> file, TTypDokumentu type, Edition edition);

// The fit of `type` in the analysis's ranking; 0 for a type without a layout.
double FitOf(const FileAnalysis& analysis, TTypDokumentu type);

// Calls visit(line) for every line of a whole text that `text` holds, from its start: the bytes
// up to a line break (CR LF, a lone CR or a lone LF), which the line leaves out. Returns how many
// bytes it read: up to the end of the last line break, or at the `end` of the text all of them,
// the last line needing no break. Not at the end, a CR that ends `text` waits for the next bytes,
// which may begin with its LF.
template <class Visit>
std::size_t ForEachLine(std::span<const std::uint8_t> text, bool end, Visit&& visit) {
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t stop = done;
        while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n') {
            ++stop;
        }
        if (stop == text.size()) {
            if (!end) {
                break;  // the rest of the line comes with the next bytes
            }
            visit(text.subspan(done));
            return text.size();
        }
        if (!end && text[stop] == '\r' && stop + 1 == text.size()) {
            break;
        }
        visit(text.subspan(done, stop - done));
        done = stop + 1;
        if (text[stop] == '\r' && done < text.size() && text[done] == '\n') {
            ++done;
        }
    }
    return done;
}

}  // namespace konwpl
