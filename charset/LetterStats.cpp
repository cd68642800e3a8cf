#include "charset/LetterStats.h"

#include "charset/CodePages.h"

namespace konwpl {

namespace {

constexpr std::size_t IndexOf(PlCharset charset) {
    switch (charset) {
        case PlCharset::Mazovia:
            return 0;
        case PlCharset::CP852:
            return 1;
        case PlCharset::Win1250:
            return 2;
    }
    return 0;
}

// By the small letter's row: ą ć ę ł ń ó ś ż ź. In Polish text ł, ę, ą, ż, ó and ś each make
// roughly one letter in a hundred, ć less than half that, ń a fifth and ź a twentieth.
constexpr std::array<double, 9> kWeights{1.0, 0.6, 1.0, 1.0, 0.4, 1.0, 1.0, 1.0, 0.25};

enum class Case : std::uint8_t { None, Small, Capital };

// The case of a letter of Latin-1 or Latin Extended-A, and of ƒ; every other character (signs,
// box drawing, the Greek letters of code page 437's mathematics) is no letter here.
constexpr Case CaseOf(char32_t c) {
    if ((c >= 'a' && c <= 'z') || c == 0x192) {
        return Case::Small;
    }
    if (c >= 'A' && c <= 'Z') {
        return Case::Capital;
    }
    if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) {
        return c < 0xDF ? Case::Capital : Case::Small;
    }
    if (c >= 0x100 && c <= 0x17F) {
        const bool odd = (c & 1) != 0;
        if (c == 0x138 || c == 0x149 || c == 0x17F) {
            return Case::Small;  // ĸ ŉ ſ
        }
        if (c == 0x178) {
            return Case::Capital;  // Ÿ
        }
        // Pairs start on even code points, except from Ĺ to ň and from Ź to ž.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        return odd == oddPairs ? Case::Capital : Case::Small;
    }
    return Case::None;
}

constexpr std::int8_t kNoLetter = -1;

// What one byte is in one encoding: its case if it is a letter, and its row in
// kPolishLetters if it is a Polish one.
struct ByteClass {
    Case letterCase = Case::None;
    std::int8_t row = kNoLetter;
};

using ClassTable = std::array<ByteClass, 256>;

constexpr ClassTable MakeClassTable(PlCharset charset) {
    ClassTable table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b].letterCase = CaseOf(CharacterOf(charset, static_cast<std::uint8_t>(b)));
    }
    for (std::size_t row = 0; row < kPolishLetters.size(); ++row) {
        table[LetterByte(kPolishLetters[row], charset)].row = static_cast<std::int8_t>(row);
    }
    return table;
}

constexpr std::array<ClassTable, 3> kClasses{MakeClassTable(PlCharset::Mazovia),
                                             MakeClassTable(PlCharset::CP852),
                                             MakeClassTable(PlCharset::Win1250)};

static_assert(kClasses[0][0x86].row == 0 && kClasses[1][0x86].row == 1, "0x86: ą and ć");
static_assert(kClasses[1][0x8D].letterCase == Case::Capital, "CP-852 0x8D is Ź");
static_assert(kClasses[2][0xB3].letterCase == Case::Small && kClasses[0][0xB3].row == kNoLetter,
              "0xB3: Windows-1250 ł, a box-drawing line in Mazovia");
static_assert(kClasses[1][0xA7].letterCase == Case::Small && kClasses[1][0xA7].row == kNoLetter,
              "CP-852 0xA7 is ž, no Polish letter");

constexpr bool NoWordStartsWith(std::int8_t row) {
    const int small = row % 9;
    return small == 0 || small == 2 || small == 4;  // ą ę ń
}

// A run of letters as one encoding reads it, followed letter by letter.
struct Word {
    std::size_t length = 0;
    Case first = Case::None;
    bool smallAfterFirst = false;
    bool capitalAfterFirst = false;
    bool foreign = false;
    bool badStart = false;
    std::size_t polish = 0;

    void Add(const ByteClass& c, std::uint8_t byte) {
        if (length == 0) {
            first = c.letterCase;
            badStart = c.row != kNoLetter && NoWordStartsWith(c.row);
        } else if (c.letterCase == Case::Small) {
            smallAfterFirst = true;
        } else {
            capitalAfterFirst = true;
        }
        foreign = foreign || (byte >= 0x80 && c.row == kNoLetter);
        polish += c.row != kNoLetter ? 1 : 0;
        ++length;
    }

    bool LooksPolish() const {
        const bool caseFits =
            first == Case::Small ? !capitalAfterFirst : !(smallAfterFirst && capitalAfterFirst);
        return caseFits && !foreign && !badStart && !(length == 1 && polish == 1);
    }
};

}  // namespace

double LetterWeight(std::size_t letterRow) {
    return kWeights[letterRow % kWeights.size()];
}

void LetterStats::Feed(std::string_view text) {
    Feed(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void LetterStats::Feed(std::span<const std::uint8_t> text) {
    textBytes_ += text.size();
    polish_.assign(text.size(), 0);
    for (std::size_t charset = 0; charset < kClasses.size(); ++charset) {
        ReadWords(charset, text);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t bits = polish_[i];
        if (bits == 0) {
            continue;
        }
        for (std::size_t a = 0; a < 3; ++a) {
            if ((bits & (1u << a)) == 0) {
                continue;
            }
            const double weight = LetterWeight(static_cast<std::size_t>(kClasses[a][text[i]].row));
            for (std::size_t b = 0; b < 3; ++b) {
                if ((bits & (1u << b)) == 0) {
                    lead_[a][b] += weight;
                }
            }
        }
    }
}

void LetterStats::ReadWords(std::size_t charset, std::span<const std::uint8_t> text) {
    const ClassTable& classes = kClasses[charset];
    CharsetEvidence& evidence = evidence_[charset];
    std::size_t i = 0;
    while (i < text.size()) {
        if (classes[text[i]].letterCase == Case::None) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        Word word;
        for (; i < text.size() && classes[text[i]].letterCase != Case::None; ++i) {
            word.Add(classes[text[i]], text[i]);
        }
        if (word.polish == 0) {
            continue;
        }
        const bool polish = word.LooksPolish();
        for (std::size_t j = start; j < i; ++j) {
            const std::int8_t row = classes[text[j]].row;
            if (row == kNoLetter) {
                continue;
            }
            const double weight = LetterWeight(static_cast<std::size_t>(row));
            ++evidence.letters;
            if (polish) {
                evidence.support += weight;
                polish_[j] |= static_cast<std::uint8_t>(1u << charset);
            } else {
                evidence.against += weight;
            }
        }
    }
}

const CharsetEvidence& LetterStats::Evidence(PlCharset charset) const {
    return evidence_[IndexOf(charset)];
}

double LetterStats::Lead(PlCharset a, PlCharset b) const {
    return lead_[IndexOf(a)][IndexOf(b)];
}

std::optional<PlCharset> LetterStats::Verdict() const {
    for (const PlCharset candidate : kPlCharsets) {
        const CharsetEvidence& own = Evidence(candidate);
        bool clear = own.against <= kVerdictAgainst * own.support;
        for (const PlCharset other : kPlCharsets) {
            if (other != candidate) {
                const double lead = Lead(candidate, other);
                clear = clear && lead >= kVerdictLead &&
                        Lead(other, candidate) <= kVerdictContra * lead;
            }
        }
        if (clear) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool LetterStats::Settled() const {
    const std::optional<PlCharset> verdict = Verdict();
    if (!verdict) {
        return false;
    }
    for (const PlCharset other : kPlCharsets) {
        if (other != *verdict && Lead(*verdict, other) < kSettledLead) {
            return false;
        }
    }
    return true;
}

}  // namespace konwpl
