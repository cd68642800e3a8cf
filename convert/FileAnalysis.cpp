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
            ForEachTextValue(*layout_, bytes.subspan(done_, size),
                             [&](std::size_t, std::span<const std::uint8_t> text) { Value(text); });
        }
    }

    void ReadLines(std::span<const std::uint8_t> bytes, bool end) {
        done_ += ForEachLine(bytes.subspan(done_), end,
                             [&](std::span<const std::uint8_t> line) { Value(line); });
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

FileAnalysis Prepared(std::uint64_t size, const Operation& operation) {
    FileAnalysis analysis;
    analysis.size = size;
    analysis.edition = operation.edition;
    if (operation.kind == OperationKind::Records) {
        analysis.type = operation.type;
        analysis.layout = operation.layout;
        analysis.records = size / operation.layout->size;
    }
    return analysis;
}

}  // namespace

FileAnalysis AnalyseBytes(std::span<const std::uint8_t> start, std::uint64_t size,
                          TTypDokumentu type, Edition edition) {
    FileAnalysis analysis = Prepared(size, OperationOf(type, edition));
    TextReader reader(analysis, analysis.layout);
    reader.Read(start, true);
    reader.Finish();
    analysis.bytesRead = start.size();
    analysis.ranking = RankLayouts(start, size, edition);
    return analysis;
}

FileAnalysis AnalyseFile(const std::filesystem::path& path, TTypDokumentu type, Edition edition,
                         bool rankTypes) {
    return AnalyseFile(path, OperationOf(type, edition), rankTypes);
}

FileAnalysis AnalyseFile(const std::filesystem::path& path, const Operation& operation,
                         bool rankTypes) {
    InputFile file(path);
    FileAnalysis analysis = Prepared(file.Size(), operation);
    analysis.path = path;
    TextReader reader(analysis, analysis.layout);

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
    file.Close();
    reader.Read(start, true);
    reader.Finish();
    analysis.bytesRead = start.size();
    if (rankTypes) {
        analysis.ranking = RankLayouts(start, analysis.size, analysis.edition);
    }
    return analysis;
}

double FitOf(const FileAnalysis& analysis, TTypDokumentu type) {
    const auto entry = std::find_if(analysis.ranking.begin(), analysis.ranking.end(),
                                    [&](const LayoutFit& fit) { return fit.type == type; });
    return entry == analysis.ranking.end() ? 0.0 : entry->fit;
}

}  // namespace konwpl
