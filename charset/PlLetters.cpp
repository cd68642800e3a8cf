/*
 * Holds the program-wide source and target encodings and the nine letter translation tables, built
 * while compiling, through which every conversion runs. ConvertTextWithSelectors stores the
 * selectors' encodings in the two globals first; each conversion then takes the table from
 * SourceCharset to its target and translates the bytes in place, and ConvertCopy does the same on
 * a copy, towards TargetCharset.
 */
#include "charset/PlLetters.h"

namespace konwpl {

PlCharset SourceCharset = PlCharset::Win1250;
PlCharset TargetCharset = PlCharset::Win1250;

namespace {

constexpr std::array<std::array<TranslationTable, 3>, 3> MakeAllTables() {
    std::array<std::array<TranslationTable, 3>, 3> tables{};
    for (PlCharset from : kPlCharsets) {
        for (PlCharset to : kPlCharsets) {
            tables[CharsetIndex(from)][CharsetIndex(to)] = MakeTranslationTable(from, to);
        }
    }
    return tables;
}

constexpr auto kTables = MakeAllTables();

// Mazovia's ą 0x86 becomes CP-852's ą 0xA5, while 0xA5 is itself Mazovia's Ń and becomes 0xE3: a
// second lookup of 0x86's result would give 0xE3, so these two checks hold only with one lookup
// per byte.
static_assert(kTables[CharsetIndex(PlCharset::Mazovia)][CharsetIndex(PlCharset::CP852)][0x86] ==
              0xA5);
static_assert(kTables[CharsetIndex(PlCharset::Mazovia)][CharsetIndex(PlCharset::CP852)][0xA5] ==
                  0xE3,
              "a byte is translated once, never looked up a second time");

}  // namespace

const TranslationTable& TranslationFor(PlCharset from, PlCharset to) {
    return kTables[CharsetIndex(from)][CharsetIndex(to)];
}

void ConvertPolishLetters(PlCharset target, std::span<std::uint8_t> text) {
    // Equal encodings have an identity table, so the pass over the bytes is skipped.
    if (target == SourceCharset) {
        return;
    }
    Translate(TranslationFor(SourceCharset, target), text);
}

void ConvertPolishLetters(PlCharset target, std::string& text) {
    ConvertPolishLetters(target,
                         std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
}

std::string ConvertCopy(std::string_view text) {
    std::string copy(text);
    if (!copy.empty()) {
        ConvertPolishLetters(TargetCharset, copy);
    }
    return copy;
}

PlCharset CharsetForSelector(int index, PlCharset current) {
    switch (index) {
        case 0:
            return PlCharset::CP852;
        case 1:
            return PlCharset::Mazovia;
        case 2:
            return PlCharset::Win1250;
        default:
            return current;
    }
}

void ConvertTextWithSelectors(int sourceIndex, int targetIndex, std::span<std::uint8_t> text) {
    // Both globals are set before converting because ConvertPolishLetters reads SourceCharset; an
    // index with no entry keeps the encoding chosen last.
    SourceCharset = CharsetForSelector(sourceIndex, SourceCharset);
    TargetCharset = CharsetForSelector(targetIndex, TargetCharset);
    ConvertPolishLetters(TargetCharset, text);
}

}  // namespace konwpl
