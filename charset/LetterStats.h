// LetterStats: which of the three encodings the Polish letters of a text are written in, told
// from the bytes alone.
//
// Every byte from 0x80 up is read three times, once in each encoding. Read in the encoding it
// was written in, a Polish letter stands in a word that looks Polish: small letters throughout,
// capitals throughout, or one capital at the start; no letter of another language beside it; no
// ą, ę or ń at its start, for no Polish word begins so; and it is never a word on its own. Read in
// another encoding, the same bytes mostly turn into box-drawing and other signs, letters of other
// languages, or capitals in the middle of small-letter words ("zażółć" written in Mazovia reads
// "zažóĺŹ" in CP-852).
//
// Some bytes are Polish letters in two encodings: 0xA2 is ó in Mazovia and in CP-852, 0x86 is ą
// in Mazovia and ć in CP-852, 0xA5 is Ń, ą and Ą in the three. A letter that reads as Polish in
// two encodings cannot tell them apart, so the verdict rests on the letters that read as Polish
// in one encoding and not in another, each weighed by how common it is in Polish: a byte that
// passes for the rare ź by chance says less than one that passes for ł.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "charset/PlLetters.h"

namespace konwpl {

// The weight of a letter, by its row in kPolishLetters (a capital weighs what its small letter
// does): 1 for the frequent ł, ę, ą, ż, ó and ś, less for ć, ń and the rare ź.
double LetterWeight(std::size_t letterRow);

// A verdict needs letters of weight at least kVerdictLead that read as Polish in its encoding
// and not in each other one; about two letters.
inline constexpr double kVerdictLead = 2.0;
// ... while the letters that read as Polish in another encoding and not in the verdict's weigh
// at most this share of that lead: a text in two encodings at once gets no verdict.
inline constexpr double kVerdictContra = 0.1;
// ... and the verdict's letters that stand in words that do not look Polish weigh at most this
// share of those that do.
inline constexpr double kVerdictAgainst = 0.5;
// A lead this large settles the question: more text would not change the verdict.
inline constexpr double kSettledLead = 64.0;

// What one encoding makes of the text.
struct CharsetEvidence {
    std::uint64_t letters = 0;  // bytes that are Polish letters in this encoding
    double support = 0;         // their weight where they stand in words that look Polish
    double against = 0;         // their weight where they stand in words that do not
};

// Gathers the evidence of text fed one value at a time, so that a reader can stop as soon as
// the verdict is settled.
class LetterStats {
public:
    // Adds one text value. A word never runs on from one value into the next.
    void Feed(std::span<const std::uint8_t> text);
    void Feed(std::string_view text);

    const CharsetEvidence& Evidence(PlCharset charset) const;
    // The weight of the letters that read as Polish in `a` and not in `b`.
    double Lead(PlCharset a, PlCharset b) const;
    // The encoding of the letters, or nothing when the evidence is not clear.
    std::optional<PlCharset> Verdict() const;
    bool Settled() const;
    // The bytes fed so far.
    std::uint64_t TextBytes() const { return textBytes_; }

private:
    void ReadWords(std::size_t charset, std::span<const std::uint8_t> text);

    std::array<CharsetEvidence, 3> evidence_{};
    std::array<std::array<double, 3>, 3> lead_{};
    std::uint64_t textBytes_ = 0;
    // For each byte of the value being fed: bit i set when it is a Polish letter in a word that
    // looks Polish in encoding i.
    std::vector<std::uint8_t> polish_;
};

}  // namespace konwpl
