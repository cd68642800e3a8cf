#include "convert/FileAnalysis.h"

#include <algorithm>

#include "convert/files/InputFile.h"

namespace konwpl {

namespace {

// Feeds the letters with the text of the bytes read so far, record by record or line by line,
// and keeps the first few values for showing: values with a byte from 0x80 up first, for
// those show what the encoding does.
class TextReader {
public:
    TextReader(FileAnalysis& analysis, const RecordLayout* layout)
        : analysis_(analysis), layout_(layout) {}

    // Reads what `bytes` holds beyond the last call: its whole records, or its whole lines (all
    // of it at the end of the data).
    void Read(std::span<const std::uint8_t> bytes, bool end) {
        if (layout_ != nullptr) {
            ReadRecords(bytes);
        } else {
            ReadLines(bytes, end);
        }
    }

    void Finish() {
        for (const std::string& value : plain_) {
            if (analysis_.samples.size() == kSampleCount) {
                break;
            }
            analysis_.samples.push_back(value);
        }
    }

private:
    void ReadRecords(std::span<const std::uint8_t> bytes) {
        const std::size_t size = layout_->size;
        for (; done_ + size <= bytes.size(); done_ += size) {
            const std::span<const std::uint8_t> record = bytes.subspan(done_, size);
            ForEachTextField(*layout_, [&](std::size_t offset, std::uint8_t capacity) {
                // As the engine converts it: a length above the capacity stands for the capacity.
                Value(record.subspan(offset + 1, std::min(record[offset], capacity)));
            });
        }
    }

    void ReadLines(std::span<const std::uint8_t> bytes, bool end) {
        const auto lineBreak = [](std::uint8_t b) { return b == '\r' || b == '\n'; };
        while (done_ < bytes.size()) {
            const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(done_);
            const auto stop = std::find_if(first, bytes.end(), lineBreak);
            if (stop == bytes.end() && !end) {
                return;  // the rest of the line comes with the next block
            }
            Value(std::span(first, stop));
            done_ = static_cast<std::size_t>(stop - bytes.begin()) + (stop == bytes.end() ? 0 : 1);
        }
    }

    void Value(std::span<const std::uint8_t> text) {
        analysis_.letters.Feed(text);
        if (text.empty() || analysis_.samples.size() == kSampleCount) {
            return;
        }
        std::string value(text.begin(), text.begin() + std::min(text.size(), kSampleBytes));
        if (std::any_of(text.begin(), text.end(), [](std::uint8_t b) { return b >= 0x80; })) {
            analysis_.samples.push_back(std::move(value));
        } else if (plain_.size() < kSampleCount) {
            plain_.push_back(std::move(value));
        }
    }

    FileAnalysis& analysis_;
    const RecordLayout* layout_;
    std::size_t done_ = 0;
    std::vector<std::string> plain_;
};

FileAnalysis Prepared(std::uint64_t size, TTypDokumentu type, Edition edition) {
    FileAnalysis analysis;
    analysis.size = size;
    analysis.edition = edition;
    const RecordLayout* layout = LayoutFor(type, edition);
    analysis.type = layout != nullptr ? type : tdCalyPlik;
    analysis.records = layout != nullptr ? size / layout->size : 0;
    return analysis;
}

}  // namespace

FileAnalysis AnalyseBytes(std::span<const std::uint8_t> start, std::uint64_t size,
                          TTypDokumentu type, Edition edition) {
    FileAnalysis analysis = Prepared(size, type, edition);
    TextReader reader(analysis, LayoutFor(analysis.type, edition));
    reader.Read(start, true);
    reader.Finish();
    analysis.bytesRead = start.size();
    analysis.ranking = RankLayouts(start, size, edition);
    return analysis;
}

FileAnalysis AnalyseFile(const std::filesystem::path& path, TTypDokumentu type, Edition edition,
                         bool rankTypes) {
    InputFile file(path);
    FileAnalysis analysis = AnalyseFile(file, type, edition, rankTypes);
    file.Close();
    return analysis;
}

FileAnalysis AnalyseFile(InputFile& file, TTypDokumentu type, Edition edition, bool rankTypes) {
    file.Seek(0);
    FileAnalysis analysis = Prepared(file.Size(), type, edition);
    analysis.path = file.path();
    TextReader reader(analysis, LayoutFor(analysis.type, edition));

    const std::size_t limit =
        static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), kAnalysisBytes));
    std::vector<std::uint8_t> start;
    start.reserve(limit);
    while (start.size() < limit) {
        const std::size_t wanted = std::min(kAnalysisBlock, limit - start.size());
        const std::size_t old = start.size();
        start.resize(old + wanted);
        const std::size_t got = file.Read(std::span(start).subspan(old, wanted));
        start.resize(old + got);
        const bool end = got < wanted || start.size() == limit;
        reader.Read(start, end);
        if (end || analysis.letters.Settled()) {
            break;
        }
    }
    reader.Read(start, true);
    reader.Finish();
    analysis.bytesRead = start.size();
    if (rankTypes) {
        analysis.ranking = RankLayouts(start, analysis.size, edition);
    }
    return analysis;
}

double FitOf(const FileAnalysis& analysis, TTypDokumentu type) {
    const auto entry = std::find_if(analysis.ranking.begin(), analysis.ranking.end(),
                                    [&](const LayoutFit& fit) { return fit.type == type; });
    return entry == analysis.ranking.end() ? 0.0 : entry->fit;
}

}  // namespace konwpl
