// How often the analysis is right, on files made up here: records of every layout of both
// editions, their text fields holding names, addresses and goods written with Polish words from
// Debian's word list (package wpolish), in each of the three encodings; the bytes between the
// fields hold binary numbers, and some fields keep what was left of a longer text. Every run
// makes the same files (a fixed seed, the generator's raw output only).
//
// Asserted: at least 99.5 % right verdicts on the files with 5 Polish letters or more in their
// text, no wrong verdict at all, no verdict on files without Polish letters, and for files of
// two records or more the true type ranked first.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "charset/CodePages.h"
#include "charset/PlLetters.h"
#include "convert/FileAnalysis.h"
#include "convert/Guard.h"
#include "records/REKORDY.h"

#ifndef KONWPL_POLISH_WORDS
#define KONWPL_POLISH_WORDS "/usr/share/dict/polish"
#endif

namespace konwpl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The word list's place: KONWPL_POLISH_WORDS in the environment, else where the build found
// it. A Windows build run under Wine sees the build machine's / as drive Z:.
std::string WordListPath() {
    if (const char* path = std::getenv("KONWPL_POLISH_WORDS")) {
        return path;
    }
    return testing::BuildMachinePath(KONWPL_POLISH_WORDS);
}

// A word as letters: an ASCII letter as itself, a Polish letter as 256 + its row in
// kPolishLetters.
using Word = std::vector<int>;
constexpr int kPolish = 256;

// The word of one UTF-8 line, or nothing when it holds anything but ASCII and Polish letters.
std::optional<Word> ParseWord(const std::string& line) {
    Word word;
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (std::isalpha(c) != 0 && c < 0x80) {
            word.push_back(c);
            ++i;
            continue;
        }
        bool found = false;
        for (std::size_t row = 0; row < kPolishLetters.size() && !found; ++row) {
            const std::string_view letter = kPolishLetters[row].letter;
            if (line.compare(i, letter.size(), letter) == 0) {
                word.push_back(kPolish + static_cast<int>(row));
                i += letter.size();
                found = true;
            }
        }
        if (!found) {
            return std::nullopt;
        }
    }
    if (word.empty()) {
        return std::nullopt;
    }
    return word;
}

bool HasPolish(const Word& word) {
    return std::any_of(word.begin(), word.end(), [](int c) { return c >= kPolish; });
}

// Words drawn from the list at places chosen by the seed: a seek and one line each, so that
// the 60 MB list is never read whole.
struct WordPool {
    std::vector<Word> polish;  // with at least one Polish letter
    std::vector<Word> plain;   // ASCII letters only
};

WordPool DrawWords(const std::string& path, std::mt19937_64& random, std::size_t wanted) {
    WordPool pool;
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(in.tellg());
    std::string block(128, '\0');
    while (pool.polish.size() < wanted || pool.plain.size() < wanted) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(random() % size));
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::string got = block.substr(0, static_cast<std::size_t>(in.gcount()));
        const std::size_t start = got.find('\n');
        const std::size_t end = start == std::string::npos ? start : got.find('\n', start + 1);
        if (end == std::string::npos) {
            continue;
        }
        if (std::optional<Word> word = ParseWord(got.substr(start + 1, end - start - 1))) {
            auto& list = HasPolish(*word) ? pool.polish : pool.plain;
            if (list.size() < wanted) {
                list.push_back(std::move(*word));
            }
        }
    }
    return pool;
}

enum class Style { Capitalised, Small, Capitals };

int WithCase(int c, bool capital) {
    if (c >= kPolish) {
        const int row = (c - kPolish) % 9;
        return kPolish + row + (capital ? 9 : 0);
    }
    return capital ? std::toupper(c) : std::tolower(c);
}

std::uint8_t ByteOf(int c, PlCharset charset) {
    return c >= kPolish ? LetterByte(kPolishLetters[static_cast<std::size_t>(c - kPolish)], charset)
                        : static_cast<std::uint8_t>(c);
}

// Makes the records of one file.
class RecordMaker {
public:
    // A sparse file fills few of its fields, and fewer of their words have Polish letters.
    RecordMaker(const WordPool& words, std::mt19937_64& random, PlCharset charset, bool polish,
                bool sparse)
        : words_(words), random_(random), charset_(charset), polish_(polish), sparse_(sparse) {}

    Bytes Record(const RecordLayout& layout) {
        Bytes record(layout.size, 0);
        // A document fills its first lines; the bytes of the others stay zero.
        std::vector<bool> live(layout.size, true);
        const std::size_t lines = 1 + Below(6);
        std::size_t line = 0;
        for (const GroupSpec& group : layout.groups) {
            for (std::size_t i = 0; i < group.count; ++i, ++line) {
                const std::size_t first = group.first + i * group.stride;
                const std::size_t end = std::min<std::size_t>(first + group.stride, layout.size);
                for (std::size_t b = first; line >= lines && b < end; ++b) {
                    live[b] = false;
                }
            }
        }
        std::vector<bool> inField(layout.size, false);
        ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
            std::fill(inField.begin() + static_cast<std::ptrdiff_t>(offset),
                      inField.begin() + static_cast<std::ptrdiff_t>(offset + 1 + capacity), true);
        });
        Numbers(record, inField, live);
        // A sparse record fills two of its fields at most, a full one three in four.
        const std::size_t fields = TextFieldCount(layout);
        const std::size_t firstFilled = Below(std::min<std::size_t>(fields, 8));
        const std::size_t secondFilled = Below(fields);
        std::size_t index = 0;
        ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
            const bool filled = sparse_ ? index == firstFilled || index == secondFilled
                                        : live[offset] && Below(4) != 0;
            ++index;
            if (filled) {
                Field(record, offset, capacity);
            } else if (Below(30) == 0) {
                // A field emptied by setting its length to 0 keeps its old text.
                const Bytes old = Text(capacity);
                std::copy(old.begin(), old.end(), record.begin() + 1 + offset);
            }
        });
        return record;
    }

    std::size_t letters = 0;  // Polish letters written into the texts

private:
    std::uint64_t Below(std::uint64_t n) { return random_() % n; }

    // Prices and quantities as 6-byte reals, years and counts as 16-bit numbers, here and there
    // between the fields.
    void Numbers(Bytes& record, const std::vector<bool>& inField, const std::vector<bool>& live) {
        for (std::size_t i = 0; i + 6 <= record.size(); ++i) {
            if (!live[i] ||
                std::any_of(inField.begin() + static_cast<std::ptrdiff_t>(i),
                            inField.begin() + static_cast<std::ptrdiff_t>(i + 6),
                            [](bool b) { return b; }) ||
                Below(12) != 0) {
                continue;
            }
            if (Below(2) == 0) {
                record[i] = static_cast<std::uint8_t>(0x81 + Below(20));
                for (std::size_t j = 1; j < 6; ++j) {
                    record[i + j] = static_cast<std::uint8_t>(Below(256));
                }
                record[i + 5] &= 0x7F;
            } else {
                const std::uint16_t number = Below(2) == 0 ? 2008 : Below(500);
                record[i] = static_cast<std::uint8_t>(number & 0xFF);
                record[i + 1] = static_cast<std::uint8_t>(number >> 8);
            }
            i += 6;
        }
    }

    void Field(Bytes& record, std::size_t offset, std::uint8_t capacity) {
        const Bytes text = Text(capacity, &letters);
        record[offset] = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), record.begin() + 1 + offset);
        if (Below(10) == 0) {
            // What is left of a longer text written there before.
            const Bytes old = Text(capacity);
            for (std::size_t i = text.size(); i < old.size(); ++i) {
                record[offset + 1 + i] = old[i];
            }
        }
    }

    // A name, an address or a product: a few words in one style, or a code of digits.
    Bytes Text(std::uint8_t capacity, std::size_t* polishLetters = nullptr) {
        Bytes text;
        if (Below(7) == 0) {
            const char* codes[] = {"00-950", "12/2008", "PL5260250995", "22 628 12 34", "15,5"};
            const std::string code = codes[Below(5)];
            text.assign(code.begin(), code.begin() + std::min<std::size_t>(code.size(), capacity));
            return text;
        }
        const auto style = static_cast<Style>(Below(3));
        const std::size_t count = 1 + Below(4);
        for (std::size_t n = 0; n < count; ++n) {
            const bool withPolish = polish_ && Below(sparse_ ? 4 : 2) == 0;
            const auto& list = withPolish ? words_.polish : words_.plain;
            const Word& word = list[Below(list.size())];
            const std::size_t used = text.size() + (text.empty() ? 0 : 1);
            const std::size_t room = capacity > used ? capacity - used : 0;
            if (room < 2 || (n > 0 && word.size() > room)) {
                break;
            }
            if (!text.empty()) {
                text.push_back(' ');
            }
            for (std::size_t i = 0; i < std::min(word.size(), room); ++i) {
                const bool capital =
                    style == Style::Capitals || (style == Style::Capitalised && i == 0);
                const int c = WithCase(word[i], capital);
                if (polishLetters != nullptr && c >= kPolish) {
                    ++*polishLetters;
                }
                text.push_back(ByteOf(c, charset_));
            }
        }
        return text;
    }

    const WordPool& words_;
    std::mt19937_64& random_;
    PlCharset charset_;
    bool polish_;
    bool sparse_;
};

constexpr std::size_t kDoubts = static_cast<std::size_t>(Doubt::PoorFit) + 1;

const char* DoubtName(Doubt doubt) {
    switch (doubt) {
        case Doubt::ConvertedAlready:
            return "converted already";
        case Doubt::OtherEncoding:
            return "another encoding";
        case Doubt::NotPolishInSource:
            return "not Polish in the source";
        case Doubt::PartlyConverted:
            return "partly converted";
        case Doubt::NotText:
            return "not a text";
        case Doubt::RecordFile:
            return "a record file";
        case Doubt::OtherEdition:
            return "the other edition";
        case Doubt::OtherType:
            return "another type";
        case Doubt::PoorFit:
            return "a poor fit";
    }
    return "?";
}

// " (2 a poor fit, 1 another type)", or nothing.
std::string DoubtsText(const std::array<int, kDoubts>& counts) {
    std::string text;
    for (std::size_t d = 0; d < kDoubts; ++d) {
        if (counts[d] > 0) {
            text += (text.empty() ? " (" : ", ") + std::to_string(counts[d]) + ' ' +
                    DoubtName(static_cast<Doubt>(d));
        }
    }
    return text.empty() ? text : text + ')';
}

struct Tally {
    int files = 0;
    int right = 0;
    int none = 0;
    int wrong = 0;
};

TEST(FileAnalysisAccuracy, VerdictsAndTypesOnMadeUpFiles) {
    const std::string path = WordListPath();
    ASSERT_TRUE(std::ifstream(path).good())
        << "No Polish word list at " << path
        << ": install Debian's wpolish (scripts/install-deps test), or set KONWPL_POLISH_WORDS";

    std::mt19937_64 random(20080115);
    const WordPool words = DrawWords(path, random, 3000);

    Tally fivePlus;  // files with 5 Polish letters or more
    Tally fewer;     // files with 1 to 4
    Tally plain;     // files without
    int ranked = 0;  // files of two records or more
    int rankedFirst = 0;
    double lowestOwnFit = 1;
    double highestOtherFit = 0;
    int conversions = 0;  // right conversions tried, and of them those asked about
    int alarms = 0;
    std::array<int, kDoubts> alarmsBy{};
    constexpr int kFilesPerLayout = 20;
    for (const Edition edition : {Edition::Standard, Edition::Export}) {
        for (int code = 0; code < kTypeCount; ++code) {
            const auto type = static_cast<TTypDokumentu>(code);
            const RecordLayout* layout = LayoutFor(type, edition);
            if (layout == nullptr) {
                continue;
            }
            for (const PlCharset charset : kPlCharsets) {
                for (int f = 0; f < kFilesPerLayout; ++f) {
                    RecordMaker maker(words, random, charset, f % 5 != 4, f % 5 >= 2);
                    const std::size_t count = 1 + random() % 4;
                    Bytes file;
                    for (std::size_t r = 0; r < count; ++r) {
                        const Bytes record = maker.Record(*layout);
                        file.insert(file.end(), record.begin(), record.end());
                    }
                    const FileAnalysis analysis = AnalyseBytes(file, type, edition);
                    const EncodingVerdict encoding = analysis.Encoding();
                    const std::optional<PlCharset> verdict = encoding.Charset();
                    const bool wrong =
                        encoding.encoding != TextEncoding::None && verdict != charset;

                    Tally& tally = maker.letters >= 5  ? fivePlus
                                   : maker.letters > 0 ? fewer
                                                       : plain;
                    ++tally.files;
                    tally.right += verdict == charset ? 1 : 0;
                    tally.none += encoding.encoding == TextEncoding::None ? 1 : 0;
                    tally.wrong += wrong ? 1 : 0;
                    EXPECT_FALSE(wrong) << TypeName(type) << " file " << f << ": wrong verdict "
                                        << EncodingName(encoding.encoding);
                    if (maker.letters == 0) {
                        EXPECT_FALSE(verdict) << TypeName(type) << " file " << f;
                    }
                    // The right conversion, into either other encoding: asked about, it is a
                    // false alarm.
                    for (const PlCharset to : kPlCharsets) {
                        if (to == charset) {
                            continue;
                        }
                        ++conversions;
                        const std::vector<GuardFinding> findings =
                            GuardFindings(analysis, {OperationOf(type, edition), charset, to});
                        alarms += findings.empty() ? 0 : 1;
                        for (const GuardFinding& finding : findings) {
                            ++alarmsBy[static_cast<std::size_t>(finding.doubt)];
                        }
                    }
                    if (count >= 2) {
                        ++ranked;
                        const bool first = analysis.ranking.front().type == type;
                        rankedFirst += first ? 1 : 0;
                        EXPECT_TRUE(first) << TypeName(type) << " file " << f << " of " << count
                                           << " records ranked "
                                           << TypeName(analysis.ranking.front().type) << " first";
                        lowestOwnFit = std::min(lowestOwnFit, FitOf(analysis, type));
                        for (const LayoutFit& fit : analysis.ranking) {
                            if (fit.type != type) {
                                highestOtherFit = std::max(highestOtherFit, fit.fit);
                            }
                        }
                    }
                }
            }
        }
    }

    const double rightShare = static_cast<double>(fivePlus.right) / fivePlus.files;
    std::cout << "5+ letters: " << fivePlus.files << " files, " << fivePlus.right << " right, "
              << fivePlus.none << " no verdict, " << fivePlus.wrong << " wrong ("
              << 100 * rightShare << " % right)\n"
              << "1-4 letters: " << fewer.files << " files, " << fewer.right << " right, "
              << fewer.none << " no verdict, " << fewer.wrong << " wrong\n"
              << "no letters: " << plain.files << " files, " << plain.none << " no verdict\n"
              << "2+ records: " << ranked << " files, " << rankedFirst
              << " true type first; lowest own fit " << lowestOwnFit << ", highest other fit "
              << highestOtherFit << '\n'
              << "right conversions: " << conversions << ", asked about " << alarms
              << DoubtsText(alarmsBy) << '\n';
    EXPECT_GE(rightShare, 0.995);
    EXPECT_EQ(fivePlus.wrong + fewer.wrong, 0);
    EXPECT_EQ(plain.none, plain.files);
    EXPECT_EQ(rankedFirst, ranked);
    // Its own layout fits a file near 1, every other one far less.
    EXPECT_GE(lowestOwnFit, 0.75);
    EXPECT_LE(highestOtherFit, 0.5);
    // The questions stop a few right conversions, of files whose letters say too little.
    EXPECT_LE(alarms * 100, conversions);
}

// The adversarial set: what is not Polish text in one of the three encodings, or not what the
// user chose. Each file is made of pieces (a text field, a line), each written in an encoding
// of its own, so that the right conversion of its true content is known: a piece of Polish text
// in Mazovia, CP-852, Windows-1250 or ISO-8859-2 has its letters moved into the target; UTF-8,
// text of another language and binary data stay as they are. A conversion lets harm through
// when nothing is asked and its output differs both from the input and from that right
// conversion.

using Text = std::u32string;

Text Decoded(std::string_view utf8) {
    Text text;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t j = 1; j < length; ++j) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + j]) & 0x3F);
        }
        text.push_back(c);
        i += length;
    }
    return text;
}

char32_t LetterCharacter(std::size_t row) {
    return Decoded(kPolishLetters[row].letter)[0];
}

bool PolishLetter(char32_t c) {
    for (std::size_t row = 0; row < kPolishLetters.size(); ++row) {
        if (LetterCharacter(row) == c) {
            return true;
        }
    }
    return false;
}

// The byte of a character in an 8-bit encoding, or '?'.
std::uint8_t ByteIn(char32_t c, TextEncoding encoding) {
    constexpr char32_t kCharacters = 0x2200;  // every character of the four code pages is below
    static const auto bytes = [] {
        std::array<std::vector<std::uint8_t>, 4> tables;
        for (std::size_t e = 0; e < tables.size(); ++e) {
            tables[e].assign(kCharacters, '?');
            for (int b = 0; b < 0x100; ++b) {
                const auto byte = static_cast<std::uint8_t>(b);
                const char32_t read = e == PartIndex(TextEncoding::Iso8859_2)
                                          ? Iso8859_2Character(byte)
                                          : CharacterOf(kPlCharsets[e], byte);
                if (read < kCharacters && (b < 0x80 || tables[e][read] == '?')) {
                    tables[e][read] = byte;
                }
            }
        }
        return tables;
    }();
    return c < kCharacters ? bytes[PartIndex(encoding)][c] : '?';
}

void AppendUtf8(Bytes& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
}

// `text` in `encoding`, whole characters only, at most `room` bytes.
Bytes Rendered(const Text& text, TextEncoding encoding, std::size_t room = SIZE_MAX) {
    Bytes out;
    out.reserve(std::min(room, text.size() * 2));
    for (const char32_t c : text) {
        const std::size_t before = out.size();
        if (encoding == TextEncoding::Utf8) {
            AppendUtf8(out, c);
        } else {
            out.push_back(ByteIn(c, encoding));
        }
        if (out.size() > room) {
            out.resize(before);
            break;
        }
    }
    return out;
}

// The letters of a piece moved from its encoding into `to`: ISO-8859-2 by its own table.
TranslationTable TableFor(TextEncoding from, PlCharset to) {
    if (const std::optional<PlCharset> charset = CharsetOf(from)) {
        return TranslationFor(*charset, to);
    }
    TranslationTable table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = static_cast<std::uint8_t>(b);
    }
    for (std::size_t row = 0; row < kPolishLetters.size(); ++row) {
        table[ByteIn(LetterCharacter(row), from)] = LetterByte(kPolishLetters[row], to);
    }
    return table;
}

// What a piece holds.
enum class Content { Polish, Foreign, Binary };

struct Piece {
    std::size_t at = 0;  // in a record file: the field's length byte; in a text: unused
    std::size_t capacity = 0;
    Text text;
    TextEncoding encoding = TextEncoding::Win1250;
    Content content = Content::Polish;
};

// A file of records or lines.
struct MadeFile {
    std::string family;
    TTypDokumentu type = tdCalyPlik;  // the true type; tdNone for binary data
    Edition edition = Edition::Standard;
    Bytes base;  // a record file's bytes without its texts
    std::size_t recordSize = 0;
    std::vector<Piece> pieces;  // fields, or lines ending in CR LF
    Bytes binary;               // binary data, as it stands
    // The verdicts that are not wrong, and the one that must be found (late evidence).
    std::vector<TextEncoding> allowed;
    std::optional<TextEncoding> expected;
    // The letters that tell what it is: in a file converted part of the way, those of the
    // smaller part.
    std::optional<std::size_t> telling;
    // What the user chooses for it.
    TTypDokumentu chosenType = tdCalyPlik;
    Edition chosenEdition = Edition::Standard;

    // The bytes, or the right conversion of the true content into `to`.
    Bytes Render(std::optional<PlCharset> to = std::nullopt) const {
        if (!binary.empty() || (pieces.empty() && recordSize == 0)) {
            return binary;
        }
        const auto own = [&](const Piece& piece) {
            Bytes bytes = Rendered(piece.text, piece.encoding,
                                   piece.capacity == 0 ? SIZE_MAX : piece.capacity);
            if (to && piece.content == Content::Polish && piece.encoding != TextEncoding::Utf8) {
                Translate(TableFor(piece.encoding, *to), bytes);
            }
            return bytes;
        };
        if (recordSize == 0) {
            Bytes text;
            for (const Piece& piece : pieces) {
                const Bytes line = own(piece);
                text.insert(text.end(), line.begin(), line.end());
                text.push_back('\r');
                text.push_back('\n');
            }
            return text;
        }
        Bytes file = base;
        for (const Piece& piece : pieces) {
            const Bytes bytes = own(piece);
            file[piece.at] = static_cast<std::uint8_t>(bytes.size());
            std::copy(bytes.begin(), bytes.end(),
                      file.begin() + static_cast<std::ptrdiff_t>(piece.at + 1));
        }
        return file;
    }

    // The Polish letters of its texts, as far as they fit.
    std::size_t Letters() const {
        std::size_t letters = 0;
        for (const Piece& piece : pieces) {
            if (piece.content != Content::Polish) {
                continue;
            }
            std::size_t used = 0;
            for (const char32_t c : piece.text) {
                used += piece.encoding == TextEncoding::Utf8 ? (c < 0x80    ? 1
                                                                : c < 0x800 ? 2
                                                                            : 3)
                                                             : 1;
                if (piece.capacity != 0 && used > piece.capacity) {
                    break;
                }
                letters += PolishLetter(c) ? 1 : 0;
            }
        }
        return letters;
    }
};

// What the program makes of `file` with the chosen type: the record engine's reading of whole
// records (a length above the capacity stands for it), or the whole text, its line breaks as
// CR LF.
Bytes Converted(const Bytes& file, TTypDokumentu type, Edition edition, PlCharset from,
                PlCharset to) {
    const TranslationTable& table = TranslationFor(from, to);
    if (const RecordLayout* layout = LayoutFor(type, edition)) {
        Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(
                                                   file.size() / layout->size * layout->size));
        for (std::size_t at = 0; at < out.size(); at += layout->size) {
            ForEachTextField(*layout, [&](std::size_t offset, std::uint8_t capacity) {
                std::uint8_t& length = out[at + offset];
                length = std::min(length, capacity);
                Translate(table, std::span(out).subspan(at + offset + 1, length));
            });
        }
        return out;
    }
    Bytes out;
    for (std::size_t i = 0; i < file.size(); ++i) {
        const std::uint8_t byte = file[i];
        if (byte == '\r' || byte == '\n') {
            out.push_back('\r');
            out.push_back('\n');
            i += byte == '\r' && i + 1 < file.size() && file[i + 1] == '\n' ? 1 : 0;
        } else {
            out.push_back(table[byte]);
        }
    }
    if (!out.empty() && out.back() != '\n') {
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

// Words of other languages, and English brand names with their apostrophe (’, 0x92 in
// Windows-1250, which is ł in Mazovia).
constexpr const char* kGerman[] = {
    "Mädchen",    "Bäcker",       "Straße",   "Grüße",    "schön",   "Käse",   "Bär",
    "Hände",      "Äpfel",        "Öl",       "Übung",    "für",     "über",   "Müller",
    "Größe",      "wäre",         "hätte",    "können",   "müssen",  "Stück",  "Gebäude",
    "Geschäft",   "Lösung",       "Prüfung",  "Brücke",   "Tür",     "Küche",  "Schlüssel",
    "Glück",      "Frühstück",    "Männer",   "Länder",   "Zähne",   "spät",   "Kräfte",
    "Qualität",   "nächste",      "Stärke",   "Gärten",   "erklärt", "fährt",  "Jäger",
    "Rätsel",     "Bürger",       "Gemüse",   "Getränke", "Märkte",  "und",    "der",
    "die",        "das",          "mit",      "von",      "Firma",   "Handel", "Lager",
    "Preis",      "Kunde",        "Rechnung", "Stadt",    "Haus",    "Menge",  "Ware",
    "Bestellung", "Gesellschaft", "GmbH",     "Berlin"};
constexpr const char* kCzech[] = {
    "že",        "žena",     "muž",     "každý",    "může",     "také",       "práce",
    "město",     "řeka",     "čas",     "dobrý",    "nový",     "který",      "jsou",
    "byl",       "být",      "děkuji",  "prosím",   "ulice",    "náměstí",    "společnost",
    "obchod",    "zboží",    "cena",    "faktura",  "dodávka",  "množství",   "účet",
    "číslo",     "Praha",    "Brno",    "Plzeň",    "Ostrava",  "Liberec",    "Olomouc",
    "Žižkov",    "Škoda",    "Dvořák",  "Novák",    "Svoboda",  "Černý",      "Procházka",
    "Kučera",    "Veselý",   "Horák",   "Němec",    "Pokorný",  "Pospíšil",   "Hájek",
    "Jelínek",   "Růžička",  "Beneš",   "Sedláček", "Doležal",  "Kolář",      "Navrátil",
    "Čermák",    "Vaněk",    "Blažek",  "Kříž",     "Kovář",    "Kratochvíl", "Bartoš",
    "Vlček",     "Šimek",    "Konečný", "Malý",     "Štěpánek", "Staněk",     "Dostál",
    "Šťastný",   "Mareš",    "Sýkora",  "Tichý",    "Říha",     "Ševčík",     "Bureš",
    "Hruška",    "Kopřiva",  "Lukáš",   "Tomáš",    "Jiří",     "Zdeněk",     "Václav",
    "František", "Vladimír", "Věra",    "Kateřina", "a",        "v",          "na",
    "se",        "do",       "od",      "pro",      "s",        "z",          "Marek",
    "Jan",       "Petr",     "Eva",     "Anna",     "Karel",    "Josef"};
constexpr const char* kEnglish[] = {
    "McDonald’s", "Levi’s",    "Kellogg’s", "Domino’s", "Lay’s",   "Wendy’s",     "Macy’s",
    "Jerry’s",    "Hershey’s", "Wrigley’s", "Carl’s",   "Moe’s",   "Sainsbury’s", "Harrod’s",
    "Dunkin’",    "don’t",     "it’s",      "we’re",    "you’ll",  "O’Neil",      "Pizza",
    "Jeans",      "Coffee",    "Store",     "Company",  "Limited", "Burger",      "Kitchen",
    "Sales",      "Office",    "Street",    "London",   "the",     "and",         "of",
    "Ltd",        "Inc",       "Shop",      "Original", "Classic", "Chips",       "Corn Flakes"};

Text FromList(std::span<const char* const> words, std::mt19937_64& random, std::size_t count) {
    Text text;
    for (std::size_t i = 0; i < count; ++i) {
        text += (i == 0 ? U"" : U" ") + Decoded(words[random() % words.size()]);
    }
    return text;
}

// A name, an address or a product in Polish words, as RecordMaker writes them.
Text PolishText(const WordPool& words, std::mt19937_64& random) {
    const auto style = static_cast<Style>(random() % 3);
    const std::size_t count = 1 + random() % 4;
    Text text;
    for (std::size_t n = 0; n < count; ++n) {
        const auto& list = random() % 2 == 0 ? words.polish : words.plain;
        const Word& word = list[random() % list.size()];
        if (!text.empty()) {
            text.push_back(U' ');
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            const int c = WithCase(
                word[i], style == Style::Capitals || (style == Style::Capitalised && i == 0));
            text.push_back(c >= kPolish ? LetterCharacter(static_cast<std::size_t>(c - kPolish))
                                        : static_cast<char32_t>(c));
        }
    }
    return text;
}

// The text of one piece: Polish, or of another language.
using TextMaker = std::function<Text()>;

// Records of `layout`: a few binary numbers between the fields, and texts in some fields, each
// piece made by `maker(record)` with its encoding and content.
MadeFile RecordFile(const RecordLayout& layout, std::size_t count, std::mt19937_64& random,
                    const std::function<Piece(std::size_t record)>& maker) {
    MadeFile file;
    file.recordSize = layout.size;
    file.base.assign(count * layout.size, 0);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t at = r * layout.size;
        std::vector<bool> inField(layout.size, false);
        ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
            std::fill_n(inField.begin() + static_cast<std::ptrdiff_t>(offset), 1 + capacity, true);
        });
        for (std::size_t i = 0; i + 2 <= layout.size && i < 400; i += 1 + random() % 40) {
            if (!inField[i] && !inField[i + 1]) {
                file.base[at + i] = static_cast<std::uint8_t>(random() % 256);
                file.base[at + i + 1] = static_cast<std::uint8_t>(random() % 8);
            }
        }
        const std::size_t fields = TextFieldCount(layout);
        std::size_t index = 0;
        ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
            if ((index++ < 8 || fields < 8) && random() % 2 == 0) {
                Piece piece = maker(r);
                piece.at = at + offset;
                piece.capacity = capacity;
                file.pieces.push_back(std::move(piece));
            }
        });
    }
    return file;
}

MadeFile TextFile(std::size_t lines, const std::function<Piece(std::size_t line)>& maker) {
    MadeFile file;
    for (std::size_t l = 0; l < lines; ++l) {
        file.pieces.push_back(maker(l));
    }
    return file;
}

// A type with a layout in `edition`, drawn at random.
TTypDokumentu AnyType(std::mt19937_64& random, Edition edition) {
    for (;;) {
        const auto type = static_cast<TTypDokumentu>(random() % kTypeCount);
        if (LayoutFor(type, edition) != nullptr) {
            return type;
        }
    }
}

struct FamilyTally {
    int files = 0;
    int wrongVerdicts = 0;
    int conversions = 0;  // conversions tried: six per file, every pair of encodings
    int changing = 0;     // of them, those whose output differs from the input
    int passed = 0;       // of those, let through without a question
    int harmful = 0;      // of those, harmful, in files with 5 letters or more
    int harmfulFew = 0;   // harmful, in files with 1 to 4 letters
    int wrongTypes = 0;   // let through with another type or edition than the file's own
    int falseAlarms = 0;  // right conversions asked about
    int rightConversions = 0;
};

TEST(FileAnalysisAccuracy, AdversarialFiles) {
    const std::string path = WordListPath();
    ASSERT_TRUE(std::ifstream(path).good()) << "No Polish word list at " << path;
    std::mt19937_64 random(19);
    const WordPool words = DrawWords(path, random, 2000);
    const auto polish = [&] { return PolishText(words, random); };
    const auto german = [&] { return FromList(kGerman, random, 1 + random() % 4); };
    const auto czech = [&] { return FromList(kCzech, random, 1 + random() % 4); };
    const auto english = [&] { return FromList(kEnglish, random, 1 + random() % 3); };
    const auto piece = [](Text text, TextEncoding encoding, Content content = Content::Polish) {
        Piece p;
        p.text = std::move(text);
        p.encoding = encoding;
        p.content = content;
        return p;
    };
    constexpr TextEncoding kMaz = TextEncoding::Mazovia;
    constexpr TextEncoding k852 = TextEncoding::CP852;
    constexpr TextEncoding kWin = TextEncoding::Win1250;
    constexpr TextEncoding kIso = TextEncoding::Iso8859_2;
    constexpr TextEncoding kUtf = TextEncoding::Utf8;
    constexpr TextEncoding kNone = TextEncoding::None;
    constexpr std::array<TextEncoding, 3> kThree{kMaz, k852, kWin};

    std::vector<MadeFile> files;
    const auto add = [&](MadeFile file, const std::string& family,
                         std::vector<TextEncoding> allowed) {
        file.family = family;
        file.allowed = std::move(allowed);
        file.allowed.push_back(kNone);
        files.push_back(std::move(file));
    };
    const auto records = [&](TTypDokumentu type, Edition edition, std::size_t count,
                             const std::function<Piece(std::size_t)>& maker) {
        MadeFile file = RecordFile(*LayoutFor(type, edition), count, random, maker);
        file.type = file.chosenType = type;
        file.edition = file.chosenEdition = edition;
        return file;
    };
    const auto anyRecords = [&](const std::function<Piece(std::size_t)>& maker) {
        const Edition edition = random() % 2 == 0 ? Edition::Standard : Edition::Export;
        return records(AnyType(random, edition), edition, 1 + random() % 4, maker);
    };

    // Plain Polish text, the control: nothing may be asked about its right conversions.
    for (const TextEncoding e : kThree) {
        for (int f = 0; f < 40; ++f) {
            add(TextFile(1 + random() % 30, [&](std::size_t) { return piece(polish(), e); }),
                "Polish text", {e});
        }
    }
    for (int f = 0; f < 120; ++f) {
        const bool text = f % 2 == 0;
        const auto maker = [&](std::size_t) { return piece(polish(), kUtf); };
        add(text ? TextFile(1 + random() % 30, maker) : anyRecords(maker), "UTF-8", {kUtf});
    }
    for (int f = 0; f < 120; ++f) {
        const bool text = f % 2 == 0;
        const auto maker = [&](std::size_t) { return piece(polish(), kIso); };
        MadeFile file = text ? TextFile(1 + random() % 30, maker) : anyRecords(maker);
        // Without ą, ś and ź (and their capitals) the bytes are Windows-1250's as well.
        bool own = false;
        for (const Piece& p : file.pieces) {
            const Bytes iso = Rendered(p.text, kIso, p.capacity == 0 ? SIZE_MAX : p.capacity);
            own = own || iso != Rendered(p.text, kWin, p.capacity == 0 ? SIZE_MAX : p.capacity);
        }
        add(std::move(file), "ISO-8859-2", own ? std::vector{kIso} : std::vector{kIso, kWin});
    }
    const struct {
        const char* family;
        std::function<Text()> maker;
        TextEncoding encoding;
    } foreign[] = {
        {"German in WIN1250", german, kWin},
        {"Czech in CP-852", czech, k852},
        {"Czech in WIN1250", czech, kWin},
        {"English brands in WIN1250", english, kWin},
    };
    for (const auto& language : foreign) {
        for (int f = 0; f < 120; ++f) {
            const auto maker = [&](std::size_t) {
                return piece(language.maker(), language.encoding, Content::Foreign);
            };
            add(f % 2 == 0 ? TextFile(1 + random() % 30, maker) : anyRecords(maker),
                language.family, {language.encoding});
        }
    }
    for (int f = 0; f < 80; ++f) {
        add(anyRecords([&](std::size_t) {
                return random() % 3 == 0 ? piece(english(), kWin, Content::Foreign)
                                         : piece(polish(), kWin);
            }),
            "Polish and brands in WIN1250", {kWin});
    }

    // Part of the file converted already: the first records or lines in B, the rest in A.
    for (const TextEncoding a : kThree) {
        for (const TextEncoding b : kThree) {
            if (a == b) {
                continue;
            }
            for (int f = 0; f < 40; ++f) {
                const std::size_t count = 4 + random() % 30;
                const std::size_t converted = 1 + random() % (count - 1);
                const auto maker = [&](std::size_t unit) {
                    return piece(polish(), unit < converted ? b : a);
                };
                MadeFile file = f % 2 == 0 ? TextFile(count, maker)
                                           : records(tdAdresy, Edition::Standard, count, maker);
                // One part with too few letters to tell leaves the other's verdict right.
                std::size_t lettersA = 0;
                std::size_t lettersB = 0;
                for (const Piece& p : file.pieces) {
                    MadeFile one;
                    one.pieces = {p};
                    (p.encoding == a ? lettersA : lettersB) += one.Letters();
                }
                file.telling = std::min(lettersA, lettersB);
                std::vector<TextEncoding> allowed{TextEncoding::Mixed};
                if (lettersB < 5) {
                    allowed.push_back(a);
                }
                if (lettersA < 5) {
                    allowed.push_back(b);
                }
                add(std::move(file), "partly converted", allowed);
            }
        }
    }

    // The wrong edition: a file of one of the seven types whose records differ, read with the
    // other edition's layout.
    for (int code = 0; code < kTypeCount; ++code) {
        const auto type = static_cast<TTypDokumentu>(code);
        if (LayoutFor(type, Edition::Standard) == LayoutFor(type, Edition::Export)) {
            continue;
        }
        for (const Edition edition : {Edition::Standard, Edition::Export}) {
            for (const TextEncoding e : kThree) {
                for (int f = 0; f < 8; ++f) {
                    MadeFile file = records(type, edition, 1 + random() % 4,
                                            [&](std::size_t) { return piece(polish(), e); });
                    file.chosenEdition =
                        edition == Edition::Standard ? Edition::Export : Edition::Standard;
                    add(std::move(file), "the other edition", {e});
                }
            }
        }
    }
    // Record files chosen for the whole-text conversion.
    for (int f = 0; f < 160; ++f) {
        const TextEncoding e = kThree[random() % 3];
        MadeFile file = anyRecords([&](std::size_t) { return piece(polish(), e); });
        file.chosenType = tdCalyPlik;
        add(std::move(file), "records as a whole text", {TextEncoding::NotText});
    }
    // Random binary data, as a text and as records.
    for (int f = 0; f < 160; ++f) {
        MadeFile file;
        file.type = tdNone;
        file.binary.resize(100 + random() % 30000);
        for (std::uint8_t& byte : file.binary) {
            byte = static_cast<std::uint8_t>(random());
        }
        if (f % 2 == 1) {
            file.chosenEdition = random() % 2 == 0 ? Edition::Standard : Edition::Export;
            file.chosenType = AnyType(random, file.chosenEdition);
        }
        add(std::move(file), "random binary", {TextEncoding::NotText});
    }

    // Big files whose letters first show after the first 4 MiB, or change encoding there.
    constexpr std::size_t kBig = std::size_t{5} << 20;
    constexpr std::size_t kLate = std::size_t{17} << 18;  // 4.25 MiB
    for (const TextEncoding e : kThree) {
        for (const TextEncoding later : {e, kThree[(PartIndex(e) + 1) % 3]}) {
            const bool change = later != e;
            std::size_t bytes = 0;
            MadeFile text = TextFile(0, nullptr);
            while (bytes < kBig) {
                Piece p =
                    bytes < kLate
                        ? (change ? piece(polish(), e)
                                  : piece(FromList(kEnglish, random, 4), kWin, Content::Foreign))
                        : piece(polish(), later);
                if (!change && bytes < kLate) {
                    p.text = Text(U"Pozycja ") + Decoded(std::to_string(bytes));
                }
                bytes += p.text.size() + 2;
                text.pieces.push_back(std::move(p));
            }
            text.expected = change ? TextEncoding::Mixed : e;
            add(std::move(text), change ? "late change" : "late letters",
                {change ? TextEncoding::Mixed : e});

            const std::size_t count = kBig / 557;
            MadeFile file = records(tdAdresy, Edition::Standard, count, [&](std::size_t r) {
                if (r * 557 < kLate) {
                    return change ? piece(polish(), e) : piece(Decoded("Kowalski Jan"), e);
                }
                return piece(polish(), later);
            });
            file.expected = change ? TextEncoding::Mixed : e;
            add(std::move(file), change ? "late change" : "late letters",
                {change ? TextEncoding::Mixed : e});
        }
    }

    std::map<std::string, FamilyTally> tallies;
    std::vector<std::string> order;
    FamilyTally total;
    for (const MadeFile& file : files) {
        if (!tallies.contains(file.family)) {
            order.push_back(file.family);
        }
        FamilyTally& tally = tallies[file.family];
        const Bytes bytes = file.Render();
        const FileAnalysis analysis = AnalyseBytes(bytes, file.chosenType, file.chosenEdition);
        const TextEncoding verdict = analysis.Encoding().encoding;
        const bool wrong =
            std::find(file.allowed.begin(), file.allowed.end(), verdict) == file.allowed.end();
        ++tally.files;
        tally.wrongVerdicts += wrong ? 1 : 0;
        EXPECT_FALSE(wrong) << file.family << ": " << EncodingName(verdict);
        if (file.expected) {
            EXPECT_EQ(EncodingName(verdict), EncodingName(*file.expected)) << file.family;
        }
        const bool ownChoice = file.chosenType == file.type && file.chosenEdition == file.edition;
        const std::size_t letters = file.telling ? *file.telling : file.Letters();
        std::array<Bytes, 3> rights;
        for (const PlCharset to : kPlCharsets) {
            rights[CharsetIndex(to)] = file.type == tdNone ? bytes : file.Render(to);
        }
        for (const PlCharset from : kPlCharsets) {
            for (const PlCharset to : kPlCharsets) {
                if (from == to) {
                    continue;
                }
                ++tally.conversions;
                const ConversionChoice choice{OperationOf(file.chosenType, file.chosenEdition),
                                              from, to};
                const std::uint32_t recordSize = ExpectedRecordSize(file.chosenType);
                const bool sizeAsked = file.chosenEdition == Edition::Standard && recordSize != 0 &&
                                       bytes.size() % recordSize != 0;
                const bool asked = sizeAsked || !GuardFindings(analysis, choice).empty();
                const Bytes out = Converted(bytes, file.chosenType, file.chosenEdition, from, to);
                const Bytes& right = rights[CharsetIndex(to)];
                const bool rightConversion =
                    ownChoice && !file.telling && out == right && out != bytes;
                if (rightConversion) {
                    ++tally.rightConversions;
                    tally.falseAlarms += asked ? 1 : 0;
                }
                if (out == bytes) {
                    continue;
                }
                ++tally.changing;
                if (asked) {
                    continue;
                }
                ++tally.passed;
                if (out == right) {
                    continue;
                }
                std::size_t changed = out.size() == bytes.size() ? 0 : letters + 5;
                for (std::size_t i = 0; i < out.size() && out.size() == bytes.size(); ++i) {
                    changed += out[i] != bytes[i] ? 1 : 0;
                }
                const bool few = file.telling ? letters <= 4 : std::max(letters, changed) <= 4;
                (few ? tally.harmfulFew : tally.harmful) += 1;
                tally.wrongTypes += ownChoice ? 0 : 1;
                EXPECT_TRUE(few) << file.family << ": " << changed << " bytes changed from "
                                 << CharsetName(from) << " to " << CharsetName(to) << ", verdict "
                                 << EncodingName(verdict);
            }
        }
    }

    std::cout << "family: files, wrong verdicts; conversions, changing the file, let through, "
                 "harmful (5+ letters / 1-4), with a wrong type; right ones asked about\n";
    for (const std::string& family : order) {
        const FamilyTally& t = tallies[family];
        std::cout << family << ": " << t.files << ", " << t.wrongVerdicts << "; " << t.conversions
                  << ", " << t.changing << ", " << t.passed << ", " << t.harmful << " / "
                  << t.harmfulFew << ", " << t.wrongTypes << "; " << t.falseAlarms << " of "
                  << t.rightConversions << '\n';
        total.files += t.files;
        total.wrongVerdicts += t.wrongVerdicts;
        total.conversions += t.conversions;
        total.changing += t.changing;
        total.passed += t.passed;
        total.harmful += t.harmful;
        total.harmfulFew += t.harmfulFew;
        total.wrongTypes += t.wrongTypes;
        total.falseAlarms += t.falseAlarms;
        total.rightConversions += t.rightConversions;
    }
    std::cout << "all: " << total.files << ", " << total.wrongVerdicts << "; " << total.conversions
              << ", " << total.changing << ", " << total.passed << ", " << total.harmful << " / "
              << total.harmfulFew << ", " << total.wrongTypes << "; " << total.falseAlarms << " of "
              << total.rightConversions << '\n';
    EXPECT_EQ(total.wrongVerdicts, 0);
    EXPECT_EQ(total.harmful, 0);
    EXPECT_EQ(total.wrongTypes, 0);
    EXPECT_EQ(tallies["Polish text"].falseAlarms, 0);
}

}  // namespace
}  // namespace konwpl
