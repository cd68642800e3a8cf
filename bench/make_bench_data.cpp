// Writes the data files that run.sh times konwpl-cli on:
//   make_bench_data sales FILE BYTES   standard sales records (4642 bytes) with Mazovia text
//   make_bench_data adresy FILE BYTES  standard address records (557 bytes) with Mazovia text
//   make_bench_data text FILE BYTES    Mazovia text lines ending in CR LF
//   make_bench_data text852 FILE BYTES the same lines in CP-852, which iconv reads too
// A record file holds as many whole records as fit in BYTES; a text file ends at a line break at
// or before BYTES. The same arguments always give the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchText.h"

namespace {

using konwpl::PlCharset;
using konwpl::bench::kPhrases;
using konwpl::bench::ToCharset;

// The standard sales record as KV720 writes it: 13 fixed text fields and 40 invoice lines of
// four text fields each. Written out here rather than taken from the catalogue, so that the data
// do not depend on the code they measure.
struct Field {
    std::size_t offset;
    std::size_t capacity;
};
constexpr std::size_t kSalesSize = 4642;
constexpr std::array<Field, 13> kSalesFields{{{8, 10},
                                              {32, 40},
                                              {73, 40},
                                              {114, 40},
                                              {155, 20},
                                              {183, 20},
                                              {204, 30},
                                              {235, 21},
                                              {257, 19},
                                              {277, 23},
                                              {301, 29},
                                              {4613, 20},
                                              {4634, 3}}};
constexpr std::size_t kLineFirst = 377;
constexpr std::size_t kLineCount = 40;
constexpr std::size_t kLineStride = 106;
constexpr std::array<Field, 4> kLineFields{{{0, 31}, {32, 10}, {43, 6}, {71, 12}}};

// The standard address record: 17 text fields, a few bytes without text before, between and
// after them.
constexpr std::size_t kAdresySize = 557;
constexpr std::array<Field, 17> kAdresyFields{{{4, 40},
                                               {45, 40},
                                               {86, 40},
                                               {127, 37},
                                               {165, 13},
                                               {179, 20},
                                               {200, 11},
                                               {212, 6},
                                               {219, 20},
                                               {240, 30},
                                               {271, 20},
                                               {292, 20},
                                               {313, 30},
                                               {344, 30},
                                               {375, 40},
                                               {416, 40},
                                               {527, 15}}};

class Writer {
public:
    Writer(unsigned seed, PlCharset charset) : random_(seed) {
        for (std::string_view phrase : kPhrases) {
            phrases_.push_back(ToCharset(phrase, charset));
        }
    }

    const std::string& Phrase() { return phrases_[random_() % phrases_.size()]; }
    std::uint32_t Next() { return static_cast<std::uint32_t>(random_()); }

    // A text field holding a phrase cut to the capacity; spaces after it, as KV720 leaves them.
    void PutText(std::uint8_t* field, std::size_t capacity) {
        const std::string& text = Phrase();
        const std::size_t length = std::min(text.size(), capacity);
        field[0] = static_cast<std::uint8_t>(length);
        std::fill(field + 1, field + 1 + capacity, ' ');
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), field + 1);
    }

    // Numbers, dates and flags: opaque bytes of any value.
    void Opaque(std::uint8_t* record, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            record[i] = static_cast<std::uint8_t>(Next() >> 13);
        }
    }

    void SalesRecord(std::uint8_t* record) {
        Opaque(record, kSalesSize);
        for (const Field& field : kSalesFields) {
            PutText(record + field.offset, field.capacity);
        }
        // An invoice uses its first few lines; the others are empty.
        const std::size_t used = 1 + Next() % 12;
        for (std::size_t line = 0; line < kLineCount; ++line) {
            std::uint8_t* element = record + kLineFirst + line * kLineStride;
            for (const Field& field : kLineFields) {
                if (line < used) {
                    PutText(element + field.offset, field.capacity);
                } else {
                    std::fill(element + field.offset, element + field.offset + field.capacity + 1,
                              std::uint8_t{0});
                }
            }
        }
    }

    void AdresyRecord(std::uint8_t* record) {
        Opaque(record, kAdresySize);
        for (const Field& field : kAdresyFields) {
            PutText(record + field.offset, field.capacity);
        }
    }

private:
    std::mt19937 random_;
    std::vector<std::string> phrases_;
};

int WriteRecords(std::ofstream& out, std::uint64_t bytes, std::size_t size,
                 void (Writer::*fill)(std::uint8_t*)) {
    Writer writer(20080101, PlCharset::Mazovia);
    std::vector<std::uint8_t> record(size);
    for (std::uint64_t n = bytes / size; n > 0; --n) {
        (writer.*fill)(record.data());
        out.write(reinterpret_cast<const char*>(record.data()),
                  static_cast<std::streamsize>(record.size()));
    }
    return 0;
}

int WriteText(std::ofstream& out, std::uint64_t bytes, PlCharset charset) {
    Writer writer(852, charset);
    std::string line;
    std::uint64_t written = 0;
    for (;;) {
        line.clear();
        for (std::uint32_t words = 3 + writer.Next() % 5; words > 0; --words) {
            line += writer.Phrase();
            line += words > 1 ? " " : "\r\n";
        }
        if (written + line.size() > bytes) {
            break;
        }
        out << line;
        written += line.size();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_bench_data sales|adresy|text|text852 FILE BYTES\n";
        return 2;
    }
    const std::string kind = argv[1];
    const std::uint64_t bytes = std::strtoull(argv[3], nullptr, 10);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!out) {
        std::cerr << "make_bench_data: cannot create " << argv[2] << '\n';
        return 1;
    }
    int status = 2;
    if (kind == "sales") {
        status = WriteRecords(out, bytes, kSalesSize, &Writer::SalesRecord);
    } else if (kind == "adresy") {
        status = WriteRecords(out, bytes, kAdresySize, &Writer::AdresyRecord);
    } else if (kind == "text") {
        status = WriteText(out, bytes, PlCharset::Mazovia);
    } else if (kind == "text852") {
        status = WriteText(out, bytes, PlCharset::CP852);
    } else {
        std::cerr << "make_bench_data: unknown kind " << kind << '\n';
    }
    out.close();
    if (!out) {
        std::cerr << "make_bench_data: cannot write " << argv[2] << '\n';
        return 1;
    }
    return status;
}
