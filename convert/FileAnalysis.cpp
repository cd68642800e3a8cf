#include "convert/FileAnalysis.h"

#include <algorithm>

#include "convert/files/InputFile.h"

namespace konwpl {

namespace {

bool LineBreak(std::uint8_t byte) {
    return byte == '\r' || byte == '\n';
}

// Feeds the letters with the text of the bytes read, record by record or line by line, each a
// part of its own, and keeps the first few values for showing: values with a byte from 0x80 up
// first, for those show what the encoding does.
class TextReader {
public:
    TextReader(FileAnalysis& analysis, const RecordLayout* layout)
        : analysis_(analysis), layout_(layout) {}

    // Reads what the start of the file, `bytes`, holds beyond the last call: its whole records,
    // or its whole lines (all of it when it is the whole file).
    void ReadStart(std::span<const std::uint8_t> bytes, bool wholeFile) {
        done_ += layout_ != nullptr ? ReadRecords(bytes.subspan(done_))
                                    : ReadLines(bytes.subspan(done_), wholeFile);
    }

    // Reads a probe, a sample from further on: it starts on a record boundary, or anywhere in a
    // text, whose line it starts in is left out (it may be cut). Its last line counts only at the
    // end of the file.
    void ReadProbe(std::span<const std::uint8_t> bytes, bool fileEnd) {
        if (layout_ != nullptr) {
            ReadRecords(bytes);
            return;
        }
        const auto firstBreak = std::find_if(bytes.begin(), bytes.end(), LineBreak);
        if (firstBreak == bytes.end()) {
            // One line longer than the probe: its words are all there is.
            Line(bytes);
            return;
        }
        ReadLines(std::span(firstBreak + 1, bytes.end()), fileEnd);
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
    // Returns the bytes read: the whole records.
    std::size_t ReadRecords(std::span<const std::uint8_t> bytes) {
        const std::size_t size = layout_->size;
        std::size_t done = 0;
        for (; done + size <= bytes.size(); done += size) {
            ForEachTextValue(*layout_, bytes.subspan(done, size),
                             [&](std::size_t, std::span<const std::uint8_t> text) { Value(text); });
            analysis_.letters.EndPart();
        }
        return done;
    }

    // Returns the bytes read: up to the last line break, or all of them at the end of the file.
    std::size_t ReadLines(std::span<const std::uint8_t> bytes, bool end) {
        return ForEachLine(bytes, end, [&](std::span<const std::uint8_t> line) { Line(line); });
    }

    void Line(std::span<const std::uint8_t> text) {
        Value(text);
        analysis_.letters.EndPart();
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

// Where the bytes come from: a file, or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills `buffer` from `offset`; fewer bytes only at the end.
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(InputFile& file) : file_(file) {}
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        if (offset != position_) {
            file_.Seek(offset);
        }
        const std::size_t got = file_.Read(buffer);
        position_ = offset + got;
        return got;
    }

private:
    InputFile& file_;
    std::uint64_t position_ = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        const std::size_t at =
            static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
        const std::size_t got = std::min(buffer.size(), bytes_.size() - at);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), got, buffer.begin());
        return got;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Reads the start, then the probes spread over the rest, into `analysis` (made by Prepared).
void Analyse(ByteSource& source, FileAnalysis& analysis, bool rankTypes) {
    const std::uint64_t size = analysis.size;
    const RecordLayout* layout = analysis.layout;
    TextReader reader(analysis, layout);
    const std::uint64_t unit = layout != nullptr ? layout->size : 1;
    // A probe holds whole records, at least one.
    const auto probeLength = [&] {
        const std::uint64_t wanted = analysis.letters.Settled() ? kSettledProbeBytes : kProbeBytes;
        return std::max<std::uint64_t>(1, wanted / unit) * unit;
    };

    // The start, in blocks, until the verdict is settled; when no more is left than the probes
    // would read, it goes on to the end.
    std::vector<std::uint8_t> start;
    std::uint64_t limit = std::min<std::uint64_t>(size, kAnalysisStart);
    while (start.size() < limit) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kAnalysisBlock, limit - start.size()));
        const std::size_t old = start.size();
        start.resize(old + wanted);
        const std::size_t got = source.ReadAt(old, std::span(start).subspan(old, wanted));
        start.resize(old + got);
        const bool fileEnd = got < wanted || start.size() == size;
        reader.ReadStart(start, fileEnd);
        if (fileEnd) {
            break;
        }
        if (start.size() == limit || analysis.letters.Settled()) {
            limit = size - start.size() <= kProbes * probeLength() ? size : start.size();
        }
    }
    analysis.startRead = start.size();
    analysis.bytesRead = start.size();

    // The rest: probes spread evenly over it, the last at the end, each starting on a record
    // boundary; one of text goes from the first line break in it.
    if (start.size() < size) {
        const std::uint64_t from = start.size() / unit * unit;
        const std::uint64_t length = probeLength();
        const std::uint64_t rest = size - from;
        std::vector<std::uint8_t> probe;
        for (std::size_t i = 0; i < kProbes; ++i) {
            const std::uint64_t offset = from + (rest - length) * i / (kProbes - 1) / unit * unit;
            probe.resize(static_cast<std::size_t>(length));
            probe.resize(source.ReadAt(offset, probe));
            analysis.bytesRead += probe.size();
            reader.ReadProbe(probe, offset + length >= size);
        }
    }
    reader.Finish();
    if (rankTypes || (layout == nullptr && analysis.Encoding().encoding == TextEncoding::NotText)) {
        analysis.ranking = RankLayouts(start, size, analysis.edition);
        analysis.otherEdition = RankEditionLayouts(
            start, size,
            analysis.edition == Edition::Standard ? Edition::Export : Edition::Standard);
    }
}

}  // namespace

EncodingVerdict FileAnalysis::Encoding() const {
    EncodingVerdict verdict = letters.Judge();
    if (WholeText() && letters.ControlBytes() > 0 &&
        static_cast<double>(letters.ControlBytes()) >=
            kNotTextShare * static_cast<double>(letters.TextBytes())) {
        verdict.encoding = TextEncoding::NotText;
    }
    return verdict;
}

FileAnalysis AnalyseBytes(std::span<const std::uint8_t> file, TTypDokumentu type, Edition edition) {
    FileAnalysis analysis = Prepared(file.size(), OperationOf(type, edition));
    MemorySource source(file);
    Analyse(source, analysis, true);
    return analysis;
}

FileAnalysis AnalyseFile(const std::filesystem::path& path, TTypDokumentu type, Edition edition,
                         bool rankTypes) {
    return AnalyseFile(path, OperationOf(type, edition), rankTypes);
}

FileAnalysis AnalyseFile(const std::filesystem::path& path, const Operation& operation,
                         bool rankTypes) {
    InputFile file(path);
    FileAnalysis analysis = AnalyseFile(file, operation, rankTypes);
    file.Close();
    return analysis;
}

FileAnalysis AnalyseFile(InputFile& file, const Operation& operation, bool rankTypes) {
    file.Seek(0);
    FileAnalysis analysis = Prepared(file.Size(), operation);
    analysis.path = file.path();
    FileSource source(file);
    Analyse(source, analysis, rankTypes);
    return analysis;
}

double FitOf(const FileAnalysis& analysis, TTypDokumentu type) {
    const auto entry = std::find_if(analysis.ranking.begin(), analysis.ranking.end(),
                                    [&](const LayoutFit& fit) { return fit.type == type; });
    return entry == analysis.ranking.end() ? 0.0 : entry->fit;
}

}  // namespace konwpl
