/*
 * Checks how well record layouts fit a file's bytes. The helpers build files from a layout, with
 * an ASCII word in each text field and zeros elsewhere. The tests then check four things:
 * RankLayouts puts a file's own layout first and well ahead of look-alikes; FitLayout ignores
 * all-zero records, marks over-long lengths and control bytes as no text, and scales down the fit
 * of a file that ends inside a record; and TextMask marks only runs of letters.
 */
#include "records/LayoutFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace konwpl {
namespace {

using testing::Bytes;

constexpr std::array<const char*, 8> kWords{"Przedsiebiorstwo Handlowe",
                                            "Kowalski Jan",
                                            "Marszalkowska",
                                            "Warszawa",
                                            "Hurtownia Elektryczna",
                                            "sztuka",
                                            "Gwozdzie stalowe ocynkowane",
                                            "Bank Spoldzielczy"};

// A record of `layout` with a text in every field, each cut to its field's capacity, and zero
// bytes everywhere else.
Bytes FullRecord(const RecordLayout& layout, std::size_t seed = 0) {
    // Every byte outside a text field stays zero, so only the fields can count as text.
    Bytes record(layout.size, 0);
    std::size_t n = seed;
    ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
        // `n` starts at `seed` and cycles through the eight words, so with seed 1 the first field
        // gets "Kowalski Jan".
        const std::string word = kWords[n++ % kWords.size()];
        // A word longer than the field is cut: a capacity of 10 turns "Przedsiebiorstwo Handlowe"
        // (25 bytes) into its first 10 bytes with length 10.
        const std::size_t length = std::min<std::size_t>(word.size(), capacity);
        // The length byte comes first and the characters follow at offset + 1.
        record[offset] = static_cast<std::uint8_t>(length);
        std::copy(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(length),
                  record.begin() + static_cast<std::ptrdiff_t>(offset + 1));
    });
    return record;
}

Bytes FileOf(TTypDokumentu type, Edition edition, std::size_t records) {
    Bytes file;
    for (std::size_t r = 0; r < records; ++r) {
        // Record r uses seed r, so consecutive records start their fields one word later and do
        // not repeat each other. The type needs a layout, since LayoutFor's result is
        // dereferenced.
        const Bytes record = FullRecord(*LayoutFor(type, edition), r);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

LayoutFit FitIn(const std::vector<LayoutFit>& ranking, TTypDokumentu type) {
    // The type must appear in the ranking, because the found iterator is dereferenced unchecked.
    return *std::find_if(ranking.begin(), ranking.end(),
                         [&](const LayoutFit& fit) { return fit.type == type; });
}

TEST(LayoutFit, EveryLayoutRanksItsOwnFilesFirst) {
    for (const Edition edition : {Edition::Standard, Edition::Export}) {
        for (int code = 0; code < kTypeCount; ++code) {
            const auto type = static_cast<TTypDokumentu>(code);
            // Types without a layout of this edition have nothing to build a file from.
            if (LayoutFor(type, edition) == nullptr) {
                continue;
            }
            const Bytes file = FileOf(type, edition, 2);
            // The second argument is the whole file's size, which here equals the bytes given.
            const std::vector<LayoutFit> ranking = RankLayouts(file, file.size(), edition);
            const std::string name =
                std::string(TypeName(type)) + (edition == Edition::Export ? " export" : "");
            ASSERT_EQ(ranking.front().type, type) << name << ": " << TypeName(ranking.front().type);
            EXPECT_GE(ranking.front().fit, 0.95) << name;
            EXPECT_TRUE(ranking.front().wholeRecords) << name;
            EXPECT_EQ(ranking.front().records, 2u) << name;
            // The runner-up must fit at most 0.5, so the winner leads by at least 0.45.
            EXPECT_LE(ranking[1].fit, 0.5) << name << ": " << TypeName(ranking[1].type);
        }
    }
}

// A file of `type` with `records` records, and the layout `other` that it resembles for the reason
// in `why`.
struct LookAlike {
    TTypDokumentu type;
    std::size_t records;
    TTypDokumentu other;
    const char* why;
};

TEST(LayoutFit, LookAlikeLayoutsFitClearlyWorse) {
    const LookAlike cases[] = {
        {tdAdresy, 10, tdGenerator, "a template begins with the 17 address fields"},
        {tdGenerator, 2, tdAdresy, "the same"},
        {tdSprzedaz, 2, tdZam, "fields 2 to 5 at the same places"},
        {tdZam, 2, tdSprzedaz, "the same"},
        {tdSpKorekta, 2, tdSprzedaz, "fields 2 to 5 at the same places"},
        {tdSprzedaz, 3, tdSpKorekta, "the same"},
        {tdReklam, 2, tdNota, "fields 1 to 8 at the same places"},
        {tdReklam, 5, tdPrzekazy, "five records are 28 of 300 bytes, and wide fields"},
        {tdMagazyn, 2, tdRRK, "a small record inside a larger one"},
        {tdAdresy, 2, tdRemanent, "the same"},
    };
    for (const LookAlike& c : cases) {
        const Bytes file = FileOf(c.type, Edition::Standard, c.records);
        const std::vector<LayoutFit> ranking = RankLayouts(file, file.size(), Edition::Standard);
        EXPECT_EQ(ranking.front().type, c.type) << TypeName(c.type) << ": " << c.why;
        // Beating the look-alike is not enough; its fit must trail by at least 0.5.
        EXPECT_GE(FitIn(ranking, c.type).fit - FitIn(ranking, c.other).fit, 0.5)
            << TypeName(c.type) << " against " << TypeName(c.other) << ": " << c.why;
    }
}

TEST(LayoutFit, ZeroRecordsCarryNoEvidence) {
    const RecordLayout& adresy = *LayoutFor(tdAdresy, Edition::Standard);
    // Four records of the address layout's size, holding no byte of text.
    const Bytes zeros(4 * std::size_t{adresy.size}, 0);
    for (const LayoutFit& fit : RankLayouts(zeros, zeros.size(), Edition::Standard)) {
        EXPECT_EQ(fit.fit, 0) << TypeName(fit.type);
        EXPECT_EQ(fit.textRecords, 0u) << TypeName(fit.type);
    }

    // Zero records between two full ones change nothing.
    const Bytes record = FullRecord(adresy);
    Bytes file = record;
    file.insert(file.end(), zeros.begin(), zeros.end());
    file.insert(file.end(), record.begin(), record.end());
    const LayoutFit fit = FitLayout(adresy, file, file.size());
    // All six records are counted, but only the two with text weigh in. The fit stays 1.0, so the
    // empty records neither lower nor raise it.
    EXPECT_EQ(fit.records, 6u);
    EXPECT_EQ(fit.textRecords, 2u);
    EXPECT_EQ(fit.fit, 1.0);
}

struct Damage {
    const char* name;
    std::size_t at;  // a byte of the record
    std::uint8_t value;
    // The validity FitLayout must report after `value` is written at `at`.
    double validity;
};

TEST(LayoutFit, LengthsAboveTheCapacityAndControlBytesAreNoText) {
    // tdRemanent: five fields, at 4, 36, 52, 63 and 128; field 1 holds 31 characters.
    const RecordLayout& remanent = *LayoutFor(tdRemanent, Edition::Standard);
    // With five fields, each damaging case spoils one field, and 0.8 is the four of five that
    // remain valid.
    const Damage cases[] = {
        {"as written", 0, 0, 1.0},
        {"length 32 in a field of 31", 4, 32, 0.8},
        {"a tab inside a text", 40, '\t', 0.8},
        {"a zero byte inside a text", 40, 0, 0.8},
        {"a byte that holds no text", 100, 0x01, 1.0},
    };
    for (const Damage& c : cases) {
        Bytes file = FullRecord(remanent);
        // An `at` of 0 leaves the record as FullRecord wrote it.
        if (c.at != 0) {
            file[c.at] = c.value;
        }
        const LayoutFit fit = FitLayout(remanent, file, file.size());
        EXPECT_DOUBLE_EQ(fit.validity, c.validity) << c.name;
        // Coverage falls below 1 exactly in the cases where validity does.
        EXPECT_EQ(fit.coverage < 1.0, c.validity < 1.0) << c.name;
    }
}

TEST(LayoutFit, AnIncompleteRecordHalvesTheFit) {
    const RecordLayout& adresy = *LayoutFor(tdAdresy, Edition::Standard);
    Bytes file = FileOf(tdAdresy, Edition::Standard, 2);
    // A third record begun but 100 bytes long, shorter than a whole record.
    file.resize(file.size() + 100, 0);
    const LayoutFit fit = FitLayout(adresy, file, file.size());
    EXPECT_FALSE(fit.wholeRecords);
    // The partial record is not counted.
    EXPECT_EQ(fit.records, 2u);
    EXPECT_DOUBLE_EQ(fit.fit, kIncompleteRecordFactor);

    // The size that counts is the whole file's, not that of the bytes read.
    const LayoutFit prefix = FitLayout(adresy, std::span(file).first(557), 2 * 557);
    // One record of 557 bytes read, but 2 × 557 bytes in all: the records divide the total, while
    // only the one read is counted.
    EXPECT_TRUE(prefix.wholeRecords);
    EXPECT_EQ(prefix.records, 1u);
}

struct MaskCase {
    const char* name;
    std::string bytes;
    // Each character marks the byte at the same position.
    std::string marked;  // 'x' for a byte of text
};

TEST(LayoutFit, TextIsRunsOfLetters) {
    using namespace std::string_literals;
    // Length bytes and the zero bytes around a text are not text. Runs shorter than five letters,
    // digits alone and the bytes of a real number stay unmarked, even where they hold ASCII
    // letters.
    const MaskCase cases[] = {
        {"a word", "\x08Kowalski\x00"s, ".xxxxxxxx."},
        {"words and digits", "\x0F"s + "00-950 Warszawa", ".xxxxxxxxxxxxxxx"},
        // "Zażółć gęślą jaźń" in Mazovia: 6 ASCII letters and 2 spaces in 17 bytes.
        {"Polish words", "\x11Za\xA7\xA2\x92\x8D g\x91\x9El\x86 ja\xA6\xA4"s, ".xxxxxxxxxxxxxxxxx"},
        {"four letters are too few", "\x03szt\x00\x04Jana"s, ".........."},
        {"digits only", "\x06"s + "123456", "......."},
        {"a 6-byte real", "\x87\x41\x42\x43\x44\x00"s, "......"},
    };
    for (const MaskCase& c : cases) {
        const Bytes bytes(c.bytes.begin(), c.bytes.end());
        std::string marked;
        // TextMask yields one value per input byte, nonzero where the byte belongs to a text.
        for (const std::uint8_t m : TextMask(bytes)) {
            marked += m != 0 ? 'x' : '.';
        }
        EXPECT_EQ(marked, c.marked) << c.name;
    }
}

}  // namespace
}  // namespace konwpl
