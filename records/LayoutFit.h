// LayoutFit: how well the first bytes of a file read as records of each layout, so that a file
// of one type can be told from a file of another before it is converted.
//
// Read with its own layout, a record keeps its text where the layout has its text fields: every
// length byte within its field's capacity, no control byte inside a text, and next to no text
// anywhere else. Read with another layout, length bytes fall on letters and on binary numbers,
// texts run into the gaps between fields, and the file's size is seldom a whole number of
// records. A record of nothing but zero bytes fits every layout perfectly, and so says nothing:
// only text is evidence, and the fit is measured on the text alone.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "records/REKORDY.h"

namespace konwpl {

// A fit is the product of three shares, each between 0 and 1.
struct LayoutFit {
    TTypDokumentu type = tdNone;
    double fit = 0;                  // validity x coverage x size; 0 without evidence
    double validity = 0;             // non-empty text fields that hold text, of all non-empty ones
    double coverage = 0;             // the records' text that those fields hold, of all their text
    bool wholeRecords = false;       // the file's size is a multiple of the record size
    std::uint64_t records = 0;       // whole records read
    std::uint64_t textRecords = 0;   // of them, those with any text at all
    std::uint64_t textBytes = 0;     // the records' text (coverage's whole), less what is left
                                     // over after a field's text
    std::uint64_t filledFields = 0;  // text fields whose length byte is not 0: without any, a
                                     // file holds no text for the layout to convert
};

// A file whose size is not a multiple of the record size keeps this share of its fit.
inline constexpr double kIncompleteRecordFactor = 0.5;

// The fit of `layout` on `prefix`, the first bytes of a file of `fileSize` bytes. Only whole
// records inside the prefix are read.
LayoutFit FitLayout(const RecordLayout& layout, std::span<const std::uint8_t> prefix,
                    std::uint64_t fileSize);

// The fit of every type that has a layout in `edition`, best first; equal fits in the order of
// the type codes.
std::vector<LayoutFit> RankLayouts(std::span<const std::uint8_t> prefix, std::uint64_t fileSize,
                                   Edition edition);

// The same for the types whose layout in `edition` differs from the other edition's (the seven
// whose export records are larger): what a file of the other edition would fit.
std::vector<LayoutFit> RankEditionLayouts(std::span<const std::uint8_t> prefix,
                                          std::uint64_t fileSize, Edition edition);

// Marks the bytes of `bytes` that belong to text: runs of bytes from 0x20 up (0x7F excepted)
// with at least five ASCII letters, letters and spaces making at least two in five of the run.
// Polish text is mostly ASCII letters and spaces in every encoding; binary numbers seldom make
// such runs.
std::vector<std::uint8_t> TextMask(std::span<const std::uint8_t> bytes);

}  // namespace konwpl
