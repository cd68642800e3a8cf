#include "charset/LetterStats.h"

#include <algorithm>
#include <bit>

#include "charset/CodePages.h"

namespace konwpl {

namespace {

// By the small letter's row: ą ć ę ł ń ó ś ż ź. In Polish text ł, ę, ą, ż, ó and ś each make
// roughly one letter in a hundred, ć less than half that, ń a fifth and ź a twentieth.
constexpr std::array<double, 9> kWeights{1.0, 0.6, 1.0, 1.0, 0.4, 1.0, 1.0, 1.0, 0.25};

// Rows of the small letters, as kPolishLetters orders them.
enum SmallRow : int { kA = 0, kC = 1, kE = 2, kL = 3, kN = 4, kO = 5, kS = 6, kZdot = 7, kZ = 8 };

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

// What one byte is in one reading: its case if it is a letter, its row in kPolishLetters if it
// is a Polish one, and what Polish spelling makes of it.
struct ByteClass {
    Case letterCase = Case::None;
    std::int8_t row = kNoLetter;
    std::int8_t small = -1;  // the row of its small letter, for a Polish letter
    double weight = 0;       // for a Polish letter, LetterWeight
    bool joins = false;  // a sign from 0x80 up that makes one foreign word of the letters around it
    // A Polish letter whose byte another reading takes for a letter of another language or an
    // apostrophe (Mazovia's ł is Windows-1250's ’, its ż CP-852's ž).
    bool doubtful = false;
    bool foreign = false;      // a letter from 0x80 up that is no Polish one
    bool vowel = false;        // a e i o u y ą ę ó, in either case
    bool soft = false;         // ć ń ś ź, after which no vowel comes
    bool noWordStart = false;  // ą ę ń, with which no word begins
    bool mayDouble = false;    // ł ż, the Polish letters that stand twice in a row
    // An ASCII consonant after which Polish never writes ń (it follows vowels, and j, l, ł, r, ś,
    // ź and ż in a few hundred forms such as "czytelń").
    bool noNAfter = false;
};

using ClassTable = std::array<ByteClass, 256>;

// The readings, in the order of the evidence: the three encodings, then ISO-8859-2.
constexpr std::size_t kMaz = 0;
constexpr std::size_t k852 = 1;
constexpr std::size_t kWin = 2;
constexpr std::size_t kIso = 3;

constexpr char32_t CharacterIn(std::size_t reading, std::uint8_t byte) {
    return reading == kIso ? Iso8859_2Character(byte) : CharacterOf(kPlCharsets[reading], byte);
}

// Punctuation that stands between the letters of real words: apostrophes, dashes, quotes, the
// no-break space and the soft hyphen ("Levi’s", "Kowalska–Nowak").
constexpr bool Punctuation(char32_t c) {
    return (c >= 0x2000 && c <= 0x206F) || c == 0xA0 || c == 0xAD || c == 0xAB || c == 0xBB ||
           c == 0xB4 || c == 0xB7;
}

constexpr bool AsciiVowel(std::size_t byte) {
    switch (byte | 0x20) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 'y':
            return true;
        default:
            return false;
    }
}

constexpr ClassTable MakeClassTable(std::size_t reading) {
    ClassTable table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const char32_t c = CharacterIn(reading, static_cast<std::uint8_t>(b));
        ByteClass& byte = table[b];
        byte.letterCase = CaseOf(c);
        byte.joins = b >= 0x80 && byte.letterCase == Case::None && !Punctuation(c);
        // A letter's character is the one its Windows-1250 byte stands for.
        for (std::size_t row = 0; row < kPolishLetters.size() && b >= 0x80; ++row) {
            if (c == CharacterOf(PlCharset::Win1250, kPolishLetters[row].win1250)) {
                byte.row = static_cast<std::int8_t>(row);
                byte.small = static_cast<std::int8_t>(row % 9);
                byte.weight = kWeights[row % 9];
            }
        }
        const int small = byte.small;
        byte.foreign = b >= 0x80 && byte.letterCase != Case::None && byte.row == kNoLetter;
        byte.vowel = small == kA || small == kE || small == kO || (b < 0x80 && AsciiVowel(b));
        byte.soft = small == kC || small == kN || small == kS || small == kZ;
        byte.noWordStart = small == kA || small == kE || small == kN;
        byte.mayDouble = small == kL || small == kZdot;
        const std::size_t lower = b | 0x20;
        byte.noNAfter = b < 0x80 && lower >= 'a' && lower <= 'z' && !AsciiVowel(b) &&
                        lower != 'j' && lower != 'l' && lower != 'r';
    }
    return table;
}

constexpr std::array<ClassTable, 4> MakeClassTables() {
    std::array<ClassTable, 4> tables{MakeClassTable(kMaz), MakeClassTable(k852),
                                     MakeClassTable(kWin), MakeClassTable(kIso)};
    for (std::size_t reading = 0; reading < tables.size(); ++reading) {
        for (std::size_t b = 0x80; b < 0x100; ++b) {
            for (std::size_t other = 0; other < tables.size(); ++other) {
                const ByteClass& there = tables[other][b];
                const char32_t c = CharacterIn(other, static_cast<std::uint8_t>(b));
                tables[reading][b].doubtful =
                    tables[reading][b].doubtful ||
                    (tables[reading][b].row != kNoLetter &&
                     ((there.letterCase != Case::None && there.row == kNoLetter) || c == 0x2019 ||
                      c == 0x2018));
            }
        }
    }
    return tables;
}

constexpr std::array<ClassTable, 4> kClasses = MakeClassTables();

static_assert(kClasses[kMaz][0x86].row == kA && kClasses[k852][0x86].row == kC, "0x86: ą and ć");
static_assert(kClasses[k852][0x8D].letterCase == Case::Capital, "CP-852 0x8D is Ź");
static_assert(kClasses[kWin][0xB3].letterCase == Case::Small &&
                  kClasses[kMaz][0xB3].row == kNoLetter,
              "0xB3: Windows-1250 ł, a box-drawing line in Mazovia");
static_assert(kClasses[k852][0xA7].letterCase == Case::Small &&
                  kClasses[k852][0xA7].row == kNoLetter,
              "CP-852 0xA7 is ž, no Polish letter");
static_assert(kClasses[kIso][0xB1].row == kA && kClasses[kWin][0xB1].letterCase == Case::None,
              "0xB1: ISO-8859-2 ą, the sign ± in Windows-1250");
static_assert(kClasses[kIso][0xB3].row == kL && kClasses[kIso][0x9C].letterCase == Case::None,
              "ł is one byte in both, ś (0x9C in Windows-1250) a control byte in ISO-8859-2");

// A run of letters as one reading reads it, followed letter by letter.
struct Word {
    std::size_t length = 0;
    Case first = Case::None;
    bool smallAfterFirst = false;
    bool capitalAfterFirst = false;
    bool foreign = false;    // a letter of another language, or a sign between letters
    bool misspelt = false;   // spelt as Polish never is
    std::size_t polish = 0;  // Polish letters
    // The letter before the one being added, when nothing stands between them.
    const ByteClass* previous = nullptr;
    // The last three letters that follow one another, a byte each, the last one lowest; of
    // them, those that are a small ł, a bit each.
    std::uint32_t tailBytes = 0;
    std::uint32_t tailL = 0;
    std::size_t tail = 0;

    void Add(const ByteClass& c, std::uint8_t byte) {
        if (length == 0) {
            first = c.letterCase;
            misspelt = c.noWordStart;
        } else {
            (c.letterCase == Case::Small ? smallAfterFirst : capitalAfterFirst) = true;
        }
        if (previous != nullptr) {
            // ć, ń, ś and ź before a vowel are written ci, ni, si and zi; ń follows no consonant
            // but a few; only ł and ż stand twice.
            misspelt = misspelt || (previous->soft && c.vowel) ||
                       (c.small == kN && previous->noNAfter) ||
                       (c.small >= 0 && c.small == previous->small && !c.mayDouble);
        }
        foreign = foreign || c.foreign;
        polish += c.row != kNoLetter ? 1 : 0;
        ++length;
        tail = std::min<std::size_t>(tail + 1, 3);
        tailBytes = (tailBytes << 8) | byte;
        tailL = (tailL << 1) | (c.row == kL ? 1 : 0);
        previous = &c;
    }

    // A sign from 0x80 up between two letters ("m±ka", "Levi’s"): the word goes on, a foreign one.
    void AddSign() {
        foreign = true;
        previous = nullptr;
        tail = 0;
        tailBytes = 0;
        tailL = 0;
    }

    // An English apostrophe (’, 0x92 in Windows-1250) read as Mazovia's ł: "Levi’s", "don’t",
    // "I’d", "I’m", "you’ll", "we’re", "we’ve", "Dunkin’" end in "łs", "łt", "łd", "łm", "łll",
    // "łre", "łve" or "nł", which no Polish word does but a few dozen rare ones ("bełt").
    bool EnglishApostrophe() const {
        const std::uint32_t last = tailBytes & 0xFF;
        const std::uint32_t lastTwo = tailBytes & 0xFFFF;
        return (tail >= 2 && (tailL & 2) != 0 &&
                (last == 's' || last == 't' || last == 'd' || last == 'm')) ||
               (tail >= 3 && (tailL & 4) != 0 &&
                (lastTwo == ('l' << 8 | 'l') || lastTwo == ('r' << 8 | 'e') ||
                 lastTwo == ('v' << 8 | 'e'))) ||
               (tail >= 2 && (tailL & 1) != 0 && ((tailBytes >> 8) & 0xFF) == 'n');
    }

    bool LooksPolish() const {
        const bool caseFits =
            first == Case::Small ? !capitalAfterFirst : !(smallAfterFirst && capitalAfterFirst);
        return caseFits && !foreign && !misspelt && !EnglishApostrophe() &&
               !(length == 1 && polish == 1);
    }
};

bool Letter(const ClassTable& classes, std::uint8_t byte) {
    return classes[byte].letterCase != Case::None;
}

// The bytes that words are made of in some reading: ASCII letters, and every byte from 0x80 up.
constexpr std::array<bool, 256> MakeWordBytes() {
    std::array<bool, 256> bytes{};
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        bytes[b] = b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    }
    return bytes;
}

constexpr std::array<bool, 256> kWordBytes = MakeWordBytes();

// Below 0x20 only tab, line feed, form feed, carriage return, escape (printer codes) and 0x1A
// (the end of a DOS text) stand in text.
constexpr bool ControlByte(std::uint8_t byte) {
    switch (byte) {
        case '\t':
        case '\n':
        case '\f':
        case '\r':
        case 0x1A:
        case 0x1B:
            return false;
        default:
            return byte < 0x20 || byte == 0x7F;
    }
}

// The row of the Polish letter that a two-byte UTF-8 sequence encodes, or kNoLetter.
constexpr std::int8_t Utf8LetterRow(std::uint8_t lead, std::uint8_t trail) {
    const char32_t c = (char32_t{lead & 0x1Fu} << 6) | (trail & 0x3Fu);
    for (std::size_t row = 0; row < kPolishLetters.size(); ++row) {
        if (CharacterOf(PlCharset::Win1250, kPolishLetters[row].win1250) == c) {
            return static_cast<std::int8_t>(row);
        }
    }
    return kNoLetter;
}

constexpr std::array<std::int8_t, 3 * 64> MakeUtf8Rows() {
    std::array<std::int8_t, 3 * 64> rows{};
    for (std::size_t lead = 0xC3; lead <= 0xC5; ++lead) {
        for (std::size_t trail = 0x80; trail < 0xC0; ++trail) {
            rows[(lead - 0xC3) * 64 + trail - 0x80] =
                Utf8LetterRow(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
        }
    }
    return rows;
}

// The Polish letters of UTF-8, by lead byte 0xC3 to 0xC5 and trail byte.
constexpr std::array<std::int8_t, 3 * 64> kUtf8Rows = MakeUtf8Rows();

static_assert(kUtf8Rows[(0xC5 - 0xC3) * 64 + 0x82 - 0x80] == kL, "C5 82 is ł");
static_assert(kUtf8Rows[(0xC4 - 0xC3) * 64 + 0x86 - 0x80] == 9 + kC, "C4 86 is Ć");

constexpr bool Trail(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8Sequence(std::span<const std::uint8_t> text) {
    const std::uint8_t lead = text[0];
    std::size_t length = 0;
    std::uint8_t low = 0x80;  // the second byte's range: no overlong forms, no surrogates
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || text[1] < low || text[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!Trail(text[i])) {
            return 0;
        }
    }
    return length;
}

// The twin of a reading: Windows-1250 and ISO-8859-2 write twelve letters alike, so neither
// needs to lead the other, but neither may have a letter that only the other reads as Polish.
constexpr std::size_t TwinOf(std::size_t reading) {
    return reading == kWin ? kIso : reading == kIso ? kWin : reading;
}

// Less than the weight of any letter.
constexpr double kNoLetterWeight = 0.2;

}  // namespace

std::string_view EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Mazovia:
            return CharsetName(PlCharset::Mazovia);
        case TextEncoding::CP852:
            return CharsetName(PlCharset::CP852);
        case TextEncoding::Win1250:
            return CharsetName(PlCharset::Win1250);
        case TextEncoding::Iso8859_2:
            return "ISO-8859-2";
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Mixed:
            return "mixed";
        case TextEncoding::NotText:
            return "not a text";
        case TextEncoding::None:
            break;
    }
    return "none";
}

std::optional<PlCharset> CharsetOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Mazovia:
            return PlCharset::Mazovia;
        case TextEncoding::CP852:
            return PlCharset::CP852;
        case TextEncoding::Win1250:
            return PlCharset::Win1250;
        default:
            return std::nullopt;
    }
}

TextEncoding EncodingOf(PlCharset charset) {
    return static_cast<TextEncoding>(CharsetIndex(charset));
}

bool CharsetEvidence::Varied() const {
    return std::popcount(kinds) >= 2 || paired > 0;
}

double LetterWeight(std::size_t letterRow) {
    return kWeights[letterRow % kWeights.size()];
}

void LetterStats::Feed(std::string_view text) {
    Feed(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void LetterStats::Feed(std::span<const std::uint8_t> text) {
    textBytes_ += text.size();
    partBytes_ += text.size();
    bool high = false;
    for (const std::uint8_t byte : text) {
        controlBytes_ += ControlByte(byte) ? 1 : 0;
        high = high || byte >= 0x80;
    }
    if (!high) {
        return;  // ASCII alone: no letter of any reading is there
    }
    ReadUtf8(text);
    // Words end at every ASCII byte but a letter in every reading. A run of letters and bytes
    // from 0x80 up without such a byte is ASCII words, which tell nothing: it is skipped.
    std::size_t i = 0;
    while (i < text.size()) {
        if (!kWordBytes[text[i]]) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        bool runHigh = false;
        for (; i < text.size() && kWordBytes[text[i]]; ++i) {
            runHigh = runHigh || text[i] >= 0x80;
        }
        if (runHigh) {
            ReadRun(text.subspan(start, i - start));
        }
    }
}

void LetterStats::ReadRun(std::span<const std::uint8_t> run) {
    polish_.assign(run.size(), 0);
    for (std::size_t reading = 0; reading < kReadings; ++reading) {
        ReadWords(reading, run);
    }
    LeadTable lead{};
    for (std::size_t i = 0; i < run.size(); ++i) {
        const std::uint8_t bits = polish_[i];
        if (bits == 0) {
            continue;
        }
        for (std::size_t a = 0; a < kReadings; ++a) {
            if ((bits & (1u << a)) == 0) {
                continue;
            }
            const double weight = kClasses[a][run[i]].weight;
            for (std::size_t b = 0; b < kReadings; ++b) {
                lead[a][b] += (bits & (1u << b)) == 0 ? weight : 0;
            }
        }
    }
    for (std::size_t a = 0; a < kReadings; ++a) {
        for (std::size_t b = 0; b < kReadings; ++b) {
            total_.lead[a][b] += lead[a][b];
            part_.lead[a][b] += lead[a][b];
        }
    }
}

void LetterStats::ReadUtf8(std::span<const std::uint8_t> text) {
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8Sequence(text.subspan(i));
        if (length == 0) {
            ++total_.utf8.stray;
            ++part_.utf8.stray;
            ++i;
            continue;
        }
        ++total_.utf8.sequences;
        ++part_.utf8.sequences;
        if (length == 2 && text[i] >= 0xC3 && text[i] <= 0xC5) {
            const std::int8_t row = kUtf8Rows[(text[i] - 0xC3u) * 64 + text[i + 1] - 0x80u];
            if (row != kNoLetter) {
                const double weight = LetterWeight(static_cast<std::size_t>(row));
                total_.utf8.letters += weight;
                part_.utf8.letters += weight;
            }
        }
        i += length;
    }
}

void LetterStats::ReadWords(std::size_t reading, std::span<const std::uint8_t> text) {
    const ClassTable& classes = kClasses[reading];
    CharsetEvidence found;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!Letter(classes, text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        Word word;
        for (;;) {
            for (; i < text.size() && Letter(classes, text[i]); ++i) {
                word.Add(classes[text[i]], text[i]);
            }
            if (i + 1 < text.size() && classes[text[i]].joins && Letter(classes, text[i + 1])) {
                word.AddSign();
                ++i;
                continue;
            }
            break;
        }
        if (word.polish == 0) {
            found.foreign += word.foreign ? 1 : 0;
            continue;
        }
        const bool polish = word.LooksPolish();
        const bool paired = word.polish > 1;
        for (std::size_t j = start; j < i; ++j) {
            const ByteClass& c = classes[text[j]];
            if (c.row == kNoLetter) {
                continue;
            }
            ++found.letters;
            if (polish) {
                found.support += c.weight;
                found.kinds |= static_cast<std::uint16_t>(1u << c.small);
                found.paired += paired || !c.doubtful ? c.weight : 0;
                polish_[j] |= static_cast<std::uint8_t>(1u << reading);
            } else {
                found.against += c.weight;
                found.alone += word.length == 1 ? c.weight : 0;
            }
        }
    }
    for (CharsetEvidence* evidence : {&total_.evidence[reading], &part_.evidence[reading]}) {
        evidence->letters += found.letters;
        evidence->support += found.support;
        evidence->against += found.against;
        evidence->alone += found.alone;
        evidence->foreign += found.foreign;
        evidence->kinds |= found.kinds;
        evidence->paired += found.paired;
    }
}

void LetterStats::EndPart() {
    if (partBytes_ > 0) {
        ++parts_;
        std::optional<std::size_t> encoding;
        double lead = 0;
        if (part_.utf8.letters > 0 && part_.utf8.stray == 0) {
            encoding = PartIndex(TextEncoding::Utf8);
            lead = part_.utf8.letters;
        } else if (const std::optional<std::size_t> reading = Leader(part_, kPartLead, lead)) {
            encoding = *reading;  // the readings come first among the encodings, in one order
            if (*reading == kWin) {
                win1250OnlyLead_ += part_.lead[kWin][kIso];
            }
        }
        if (encoding) {
            ++partsIn_[*encoding];
            partLead_[*encoding] += lead;
            if (*encoding < kReadings) {
                partLetters_[*encoding].kinds |= part_.evidence[*encoding].kinds;
                partLetters_[*encoding].paired += part_.evidence[*encoding].paired;
            } else {
                partLetters_[*encoding].paired += lead;  // UTF-8 tells itself by its form
            }
        }
    }
    part_ = Tally{};
    partBytes_ = 0;
}

const CharsetEvidence& LetterStats::Evidence(PlCharset charset) const {
    return total_.evidence[CharsetIndex(charset)];
}

double LetterStats::Lead(PlCharset a, PlCharset b) const {
    return total_.lead[CharsetIndex(a)][CharsetIndex(b)];
}

std::optional<std::size_t> LetterStats::Leader(const Tally& tally, double minLead, double& lead) {
    for (std::size_t candidate = 0; candidate < kReadings; ++candidate) {
        const CharsetEvidence& own = tally.evidence[candidate];
        if (own.against + own.foreign > kVerdictAgainst * own.support || !own.Varied()) {
            continue;
        }
        const std::size_t twin = TwinOf(candidate);
        double least = kSettledLead * 1e9;
        for (std::size_t other = 0; other < kReadings; ++other) {
            if (other != candidate && other != twin) {
                least = std::min(least, tally.lead[candidate][other]);
            }
        }
        // ISO-8859-2 needs letters of its own; Windows-1250 text mostly has them too, but a text
        // without ą, ś and ź reads alike in both, and is Windows-1250's.
        if (least < minLead || (candidate == kIso && tally.lead[kIso][kWin] < minLead)) {
            continue;
        }
        // Letters of another encoding count against it, unless they are one letter alone, in
        // words without another (an English "’s" read in Mazovia).
        bool clear = twin == candidate || tally.lead[twin][candidate] < kNoLetterWeight;
        for (std::size_t other = 0; other < kReadings; ++other) {
            if (other != candidate && other != twin && tally.evidence[other].Varied()) {
                clear = clear && tally.lead[other][candidate] <= kVerdictContra * least;
            }
        }
        if (clear) {
            lead = least;
            return candidate;
        }
    }
    return std::nullopt;
}

bool LetterStats::Utf8Clear(const Utf8Evidence& utf8, double minLetters) {
    return utf8.letters >= minLetters &&
           static_cast<double>(utf8.stray) <= kVerdictContra * static_cast<double>(utf8.sequences);
}

EncodingVerdict LetterStats::Judge() const {
    EncodingVerdict verdict;
    verdict.parts = parts_;
    verdict.partsIn = partsIn_;
    for (std::size_t e = 0; e < kPartEncodings; ++e) {
        if (partLead_[e] >= kVerdictLead && partLetters_[e].Varied()) {
            verdict.present |= static_cast<std::uint8_t>(1u << e);
        }
    }
    // Lines of ISO-8859-2 text without ą, ś and ź read as Windows-1250: they are the ISO-8859-2
    // text's own unless some part has a letter that ISO-8859-2 could not have written.
    if (verdict.Present(TextEncoding::Iso8859_2) && win1250OnlyLead_ < kPartLead) {
        verdict.present &= static_cast<std::uint8_t>(~(1u << kWin));
    }
    double lead = 0;
    if (std::popcount(verdict.present) >= 2) {
        verdict.encoding = TextEncoding::Mixed;
    } else if (Utf8Clear(total_.utf8, kNoLetterWeight)) {
        // One Polish letter in UTF-8 is enough: 8-bit Polish text never holds the two bytes of
        // one, let alone with no other byte from 0x80 up outside such pairs.
        verdict.encoding = TextEncoding::Utf8;
    } else if (const std::optional<std::size_t> reading = Leader(total_, kVerdictLead, lead)) {
        verdict.encoding = static_cast<TextEncoding>(*reading);
    }
    return verdict;
}

bool LetterStats::LooksPolishIn(PlCharset charset) const {
    const CharsetEvidence& own = Evidence(charset);
    return own.against - own.alone + own.foreign <= kVerdictAgainst * own.support;
}

bool LetterStats::Settled() const {
    double lead = 0;
    return Leader(total_, kSettledLead, lead).has_value() || Utf8Clear(total_.utf8, kSettledLead);
}

}  // namespace konwpl
