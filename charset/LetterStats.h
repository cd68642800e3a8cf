// LetterStats: which encoding the Polish letters of a text are written in, told from the bytes
// alone: one of the three that KV720 uses, or one that the program never converts (UTF-8,
// ISO-8859-2), or two at once (a file converted part of the way), or none that can be told.
//
// Every byte from 0x80 up is read four times: in each of the three encodings and in ISO-8859-2.
// Read in the encoding it was written in, a Polish letter stands in a word that looks Polish:
// small letters throughout, capitals throughout, or one capital at the start; no letter of
// another language in it and no sign between its letters; spelt as Polish is spelt (no ą, ę or ń
// first, no vowel after ć, ń, ś or ź, no ń after a consonant but j, l, ł, r, ś, ź or ż, no letter
// doubled but ł and ż, no "łs" at the end, which is an English "’s" read in Mazovia); and it is
// never a word on its own. Read in another encoding, the same bytes mostly turn into box-drawing
// and other signs, letters of other languages, or capitals in the middle of small-letter words
// ("zażółć" written in Mazovia reads "zažóĺŹ" in CP-852), and text of another language turns into
// words that Polish would not spell so (German "Mädchen" written in Windows-1250 reads "Mńdchen"
// in CP-852).
//
// Some bytes are Polish letters in two encodings: 0xA2 is ó in Mazovia and in CP-852, 0x86 is ą
// in Mazovia and ć in CP-852, 0xA5 is Ń, ą and Ą in the three, and twelve letters are the same
// bytes in Windows-1250 and ISO-8859-2. A letter that reads as Polish in two encodings cannot tell
// them apart, so the verdict rests on the letters that read as Polish in one encoding and not in
// another, each weighed by how common it is in Polish: a byte that passes for the rare ź by
// chance says less than one that passes for ł.
//
// UTF-8 is told apart by its own rules: a Polish letter is two bytes, a lead byte 0xC3 to 0xC5
// and one from 0x80 to 0xBF, and no byte from 0x80 up stands outside such a sequence.
//
// The text is fed one value at a time (a text field, a line) and the values of one record or
// line are closed as a part: each part is judged on its own letters too, so that a file whose
// records are in two encodings, each clearly present, is told as such rather than judged by the
// sum of its letters.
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

// What the letters of a text are written in. The first five are encodings, each with a count of
// its own in an EncodingVerdict; only the first three are ever converted from or to.
enum class TextEncoding : std::uint8_t {
    Mazovia,
    CP852,
    Win1250,
    Iso8859_2,  // never converted: the six letters it does not share with Windows-1250 are found
    Utf8,       // never converted: its letters are two bytes each
    Mixed,      // letters of two encodings in different records or lines, each clearly present
    NotText,    // control bytes or NULs in what should be text (said of a whole text only)
    None,       // too few letters, or letters that tell no encoding clearly (text of another
                // language, letters of two encodings side by side)
};

// The encodings that parts are counted in: Mazovia to UTF-8.
inline constexpr std::size_t kPartEncodings = 5;

constexpr std::size_t PartIndex(TextEncoding encoding) {
    return static_cast<std::size_t>(encoding);
}

// The name of an encoding as the program's texts write it: "CP-852", "MAZovia", "WIN1250",
// "ISO-8859-2", "UTF-8"; "mixed", "not a text" and "none" for the rest.
std::string_view EncodingName(TextEncoding encoding);

// The encoding of the three that `encoding` is, if it is one.
std::optional<PlCharset> CharsetOf(TextEncoding encoding);
TextEncoding EncodingOf(PlCharset charset);

// The verdict on a text, with what it rests on for a mixed text: the parts (records or lines)
// read that hold any text, and of them those whose own letters are in each encoding.
struct EncodingVerdict {
    TextEncoding encoding = TextEncoding::None;
    std::uint64_t parts = 0;
    std::array<std::uint64_t, kPartEncodings> partsIn{};
    // The encodings whose parts are clearly present (one bit each, by PartIndex): two or more
    // make a mixed text.
    std::uint8_t present = 0;

    // The encoding to convert from, when the verdict is one of the three.
    std::optional<PlCharset> Charset() const { return CharsetOf(encoding); }
    bool Present(TextEncoding e) const { return (present >> PartIndex(e)) & 1; }
};

// The weight of a letter, by its row in kPolishLetters (a capital weighs what its small letter
// does): 1 for the frequent ł, ę, ą, ż, ó and ś, less for ć, ń and the rare ź.
double LetterWeight(std::size_t letterRow);

// A verdict needs letters of weight at least kVerdictLead that read as Polish in its encoding
// and not in each other one; about two letters.
inline constexpr double kVerdictLead = 2.0;
// ... while the letters that read as Polish in another encoding and not in the verdict's weigh
// at most this share of that lead: a text in two encodings at once gets no verdict.
inline constexpr double kVerdictContra = 0.1;
// ... and the verdict's letters that stand in words that do not look Polish, with the words of
// other languages in that encoding, weigh at most this share of the letters in words that do.
inline constexpr double kVerdictAgainst = 0.5;
// A lead this large settles the question: more text would not change the verdict.
inline constexpr double kSettledLead = 64.0;
// A record or line is in an encoding when its own letters lead by this much; an encoding is
// clearly present in a text when such parts lead by kVerdictLead together, with letters as varied
// as a verdict needs.
inline constexpr double kPartLead = 1.0;

// What one reading makes of the text: one of the three encodings, or ISO-8859-2.
struct CharsetEvidence {
    std::uint64_t letters = 0;  // bytes that are Polish letters in this reading
    double support = 0;         // their weight where they stand in words that look Polish
    double against = 0;         // their weight where they stand in words that do not
    double alone = 0;           // of that, letters that are a word on their own ("J. Ł. Nowak")
    double foreign = 0;         // words without Polish letters but with a letter of another
                                // language, or a sign between their letters
    // Of the support, the letters seen (one bit per small letter, by row), and the weight of
    // those that stand in words with another Polish letter or whose byte no other encoding takes
    // for a letter of another language or an apostrophe: evidence that is one letter alone, such
    // a byte always in words without another Polish letter ("Levi’s" written in Windows-1250
    // reads "Leviłs" in Mazovia, Czech "že" in CP-852 reads "że"), tells nothing.
    std::uint16_t kinds = 0;
    double paired = 0;

    bool Varied() const;
};

// What UTF-8 makes of the text.
struct Utf8Evidence {
    std::uint64_t sequences = 0;  // well-formed sequences of two bytes or more
    double letters = 0;           // the weight of those that are Polish letters
    std::uint64_t stray = 0;      // bytes from 0x80 up outside a well-formed sequence
};

// Gathers the evidence of text fed one value at a time, so that a reader can stop as soon as
// the verdict is settled.
class LetterStats {
public:
    // Adds one text value. A word never runs on from one value into the next.
    void Feed(std::span<const std::uint8_t> text);
    void Feed(std::string_view text);
    // Closes the record or line whose values were fed since the last call.
    void EndPart();

    const CharsetEvidence& Evidence(PlCharset charset) const;
    const CharsetEvidence& Iso8859_2Evidence() const { return total_.evidence[kIsoReading]; }
    const Utf8Evidence& Utf8() const { return total_.utf8; }
    // The weight of the letters that read as Polish in `a` and not in `b`.
    double Lead(PlCharset a, PlCharset b) const;
    // ... in ISO-8859-2 and not in Windows-1250: ą ś ź Ą Ś Ź where Windows-1250 has signs.
    double Iso8859_2Lead() const {
        return total_.lead[kIsoReading][CharsetIndex(PlCharset::Win1250)];
    }
    // What the letters say: never NotText, which is for the reader of a whole text to tell.
    EncodingVerdict Judge() const;
    // The encoding to convert from: the verdict when it is one of the three.
    std::optional<PlCharset> Verdict() const { return Judge().Charset(); }
    // The letters that the reading of `charset` finds mostly stand in words that look Polish,
    // and the words of other languages are few; a letter on its own, which tells nothing of
    // spelling, counts neither way.
    bool LooksPolishIn(PlCharset charset) const;
    bool Settled() const;
    // The bytes fed so far, and of them the control bytes that text does not hold (all below
    // 0x20 but tab, line feed, form feed, carriage return, escape and the DOS end of file 0x1A;
    // and 0x7F).
    std::uint64_t TextBytes() const { return textBytes_; }
    std::uint64_t ControlBytes() const { return controlBytes_; }

private:
    static constexpr std::size_t kReadings = 4;
    static constexpr std::size_t kIsoReading = 3;
    using LeadTable = std::array<std::array<double, kReadings>, kReadings>;

    // The evidence of the whole text, or of one part of it.
    struct Tally {
        std::array<CharsetEvidence, kReadings> evidence{};
        LeadTable lead{};
        Utf8Evidence utf8;
    };

    // Reads a run of letters and other bytes from 0x80 up in every reading.
    void ReadRun(std::span<const std::uint8_t> run);
    void ReadWords(std::size_t reading, std::span<const std::uint8_t> text);
    void ReadUtf8(std::span<const std::uint8_t> text);
    // The reading whose letters lead every other by `minLead`, and that lead.
    static std::optional<std::size_t> Leader(const Tally& tally, double minLead, double& lead);
    static bool Utf8Clear(const Utf8Evidence& utf8, double minLetters);

    Tally total_;
    Tally part_;
    std::uint64_t textBytes_ = 0;
    std::uint64_t controlBytes_ = 0;
    std::uint64_t partBytes_ = 0;  // of the part being fed
    // The parts closed: those with any text, and by encoding those whose letters tell it, with
    // the sum of their leads.
    std::uint64_t parts_ = 0;
    std::array<std::uint64_t, kPartEncodings> partsIn_{};
    std::array<double, kPartEncodings> partLead_{};
    std::array<CharsetEvidence, kPartEncodings> partLetters_{};  // their letters' variety
    // Of the Windows-1250 parts' lead, what ISO-8859-2 could not have written.
    double win1250OnlyLead_ = 0;
    // For each byte of the run being read: bit i set when it is a Polish letter in a word that
    // looks Polish in reading i.
    std::vector<std::uint8_t> polish_;
};

}  // namespace konwpl
