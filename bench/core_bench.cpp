// The core in memory, for finding hot spots: the conversion of one text value, and of every
// text field of one record of each large type, as the record engine walks them, handed to a
// fixed conversion (konwpl-cli) and to one that reads selectors at every call (the window); the
// letters' statistics of one value, and the analysis of a whole file before it is converted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bench/BenchText.h"
#include "charset/LetterStats.h"
#include "charset/PlLetters.h"
#include "convert/FileAnalysis.h"
#include "convert/JobInterfaces.h"
#include "records/REKORDY.h"

namespace {

using namespace konwpl;

std::vector<std::uint8_t> MazoviaText(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += bench::ToMazovia(bench::kPhrases[i % bench::kPhrases.size()]);
        text += ' ';
    }
    return {text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size)};
}

// One field value through the translation table.
void BM_TranslateField(benchmark::State& state) {
    std::vector<std::uint8_t> text = MazoviaText(static_cast<std::size_t>(state.range(0)));
    const TranslationTable& table = TranslationFor(PlCharset::Mazovia, PlCharset::CP852);
    for (auto _ : state) {
        Translate(table, text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TranslateField)->Arg(3)->Arg(10)->Arg(40)->Arg(255)->Arg(1 << 20);

// The same through the module's process-wide encodings, as the window's selectors set them.
void BM_ConvertTextWithSelectors(benchmark::State& state) {
    std::vector<std::uint8_t> text = MazoviaText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ConvertTextWithSelectors(1, 0, text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvertTextWithSelectors)->Arg(10)->Arg(40);

// A front end that reads its two encoding selectors at every call, as the window does; the
// selectors stand behind calls the compiler cannot see into, as a widget's state does.
class SelectorConversion : public ConvertText {
public:
    // As the window: the selectors read at every text value, also when the engine hands over
    // a record's values at once.
    void Convert(std::span<std::uint8_t> text) override {
        ConvertTextWithSelectors(SourceIndex(), TargetIndex(), text);
    }
    EncodingPair Chosen() const override { return {PlCharset::Mazovia, PlCharset::CP852}; }

private:
    [[gnu::noinline]] int SourceIndex() const { return source_; }
    [[gnu::noinline]] int TargetIndex() const { return target_; }
    volatile int source_ = 1;  // MAZovia
    volatile int target_ = 0;  // CP-852
};

enum class Calls { PerField, PerRecord };

// Every text field of one record, the engine's inner loop: clamp the length, convert the text,
// one call per field (as the engine did) or one per record (as it does). Each field is filled
// to about two thirds of its capacity.
void BM_Record(benchmark::State& state, TTypDokumentu type, Edition edition, bool selectors,
               Calls calls) {
    const RecordLayout* layout = LayoutFor(type, edition);
    if (layout == nullptr) {
        state.SkipWithError("no layout for this type in this build");
        return;
    }
    std::vector<std::uint8_t> record = MazoviaText(layout->size);
    ForEachTextField(*layout, [&](std::size_t offset, std::uint8_t capacity) {
        record[offset] = static_cast<std::uint8_t>(capacity * 2 / 3);
    });
    FixedConversion fixed(PlCharset::Mazovia, PlCharset::CP852);
    SelectorConversion window;
    ConvertText* convert = selectors ? static_cast<ConvertText*>(&window) : &fixed;
    benchmark::DoNotOptimize(convert);  // called through the interface, as the engine calls it
    const std::vector<FieldSpec> fields = PlaceTextFields(*layout);
    std::vector<std::span<std::uint8_t>> texts(fields.size());
    for (auto _ : state) {
        std::size_t i = 0;
        ForEachTextValue(std::span<const FieldSpec>(fields), std::span(record),
                         [&](std::size_t, std::span<std::uint8_t> text) {
                             texts[i++] = text;
                             if (calls == Calls::PerField) {
                                 convert->Convert(text);
                             }
                         });
        if (calls == Calls::PerRecord) {
            convert->Convert(TextValues(texts));
        }
        benchmark::DoNotOptimize(record.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * layout->size);
    state.counters["fields"] = static_cast<double>(texts.size());
}

#define KONWPL_BENCH_RECORD(name, type, edition)                                           \
    BENCHMARK_CAPTURE(BM_Record, name, type, edition, false, Calls::PerRecord);            \
    BENCHMARK_CAPTURE(BM_Record, name##_per_field, type, edition, false, Calls::PerField); \
    BENCHMARK_CAPTURE(BM_Record, name##_selectors, type, edition, true, Calls::PerRecord); \
    BENCHMARK_CAPTURE(BM_Record, name##_selectors_per_field, type, edition, true, Calls::PerField)

KONWPL_BENCH_RECORD(tdSprzedaz, tdSprzedaz, Edition::Standard);
KONWPL_BENCH_RECORD(tdSprzedaz_eksport, tdSprzedaz, Edition::Export);
KONWPL_BENCH_RECORD(tdSpKorekta, tdSpKorekta, Edition::Standard);
KONWPL_BENCH_RECORD(tdGenerator, tdGenerator, Edition::Standard);
KONWPL_BENCH_RECORD(tdNota, tdNota, Edition::Standard);
KONWPL_BENCH_RECORD(tdZam, tdZam, Edition::Standard);
KONWPL_BENCH_RECORD(tdRuch, tdRuch, Edition::Standard);
KONWPL_BENCH_RECORD(tdZakup, tdZakup, Edition::Standard);
KONWPL_BENCH_RECORD(tdWyroby, tdWyroby, Edition::Standard);
KONWPL_BENCH_RECORD(tdKonfig, tdKonfig, Edition::Standard);
KONWPL_BENCH_RECORD(tdAdresy, tdAdresy, Edition::Standard);

// The letters of one text value weighed in every reading.
void BM_LetterStats(benchmark::State& state) {
    const std::vector<std::uint8_t> text = MazoviaText(static_cast<std::size_t>(state.range(0)));
    LetterStats stats;
    for (auto _ : state) {
        stats.Feed(text);
        stats.EndPart();
        benchmark::DoNotOptimize(&stats);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LetterStats)->Arg(40)->Arg(4096);

// A file of `mib` MiB in memory: Mazovia lines ending in CR LF, or sales records whose text
// fields hold Mazovia text; made once for every size.
const std::vector<std::uint8_t>& BenchFile(bool records, std::size_t mib) {
    static std::vector<std::uint8_t> files[2][2];
    std::vector<std::uint8_t>& file = files[records ? 1 : 0][mib > 16 ? 1 : 0];
    if (file.empty()) {
        std::vector<std::uint8_t> unit;
        if (records) {
            const RecordLayout& layout = *LayoutFor(tdSprzedaz, Edition::Standard);
            unit.assign(layout.size, 0);
            const std::vector<std::uint8_t> text = MazoviaText(layout.size);
            ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
                const std::size_t length = capacity * 2u / 3;
                unit[offset] = static_cast<std::uint8_t>(length);
                std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(offset % 1000), length,
                            unit.begin() + static_cast<std::ptrdiff_t>(offset + 1));
            });
        } else {
            for (std::size_t i = 0; i < 1000; ++i) {
                const std::string line =
                    bench::ToMazovia(bench::kPhrases[i % bench::kPhrases.size()]) + "\r\n";
                unit.insert(unit.end(), line.begin(), line.end());
            }
        }
        file.reserve(mib << 20);
        while (file.size() + unit.size() <= mib << 20) {
            file.insert(file.end(), unit.begin(), unit.end());
        }
    }
    return file;
}

// The analysis that precedes a conversion: the same bounded reading of 16 MiB and of 1 GiB.
void BM_Analyse(benchmark::State& state, bool records) {
    const std::vector<std::uint8_t>& file =
        BenchFile(records, static_cast<std::size_t>(state.range(0)));
    std::uint64_t read = 0;
    for (auto _ : state) {
        const FileAnalysis analysis =
            AnalyseBytes(file, records ? tdSprzedaz : tdCalyPlik, Edition::Standard);
        read = analysis.bytesRead;
        benchmark::DoNotOptimize(&analysis);
    }
    state.counters["read_KiB"] = static_cast<double>(read >> 10);
}
BENCHMARK_CAPTURE(BM_Analyse, text, false)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Analyse, sales, true)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
