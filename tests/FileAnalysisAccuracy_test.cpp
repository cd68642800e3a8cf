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
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "charset/PlLetters.h"
#include "convert/FileAnalysis.h"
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
                    const FileAnalysis analysis = AnalyseBytes(file, file.size(), type, edition);
                    const std::optional<PlCharset> verdict = analysis.letters.Verdict();

                    Tally& tally = maker.letters >= 5  ? fivePlus
                                   : maker.letters > 0 ? fewer
                                                       : plain;
                    ++tally.files;
                    tally.right += verdict == charset ? 1 : 0;
                    tally.none += verdict ? 0 : 1;
                    tally.wrong += verdict && verdict != charset ? 1 : 0;
                    EXPECT_FALSE(verdict && verdict != charset)
                        << TypeName(type) << " file " << f << ": wrong verdict";
                    if (maker.letters == 0) {
                        EXPECT_FALSE(verdict) << TypeName(type) << " file " << f;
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
              << highestOtherFit << '\n';
    EXPECT_GE(rightShare, 0.995);
    EXPECT_EQ(fivePlus.wrong + fewer.wrong, 0);
    EXPECT_EQ(plain.none, plain.files);
    EXPECT_EQ(rankedFirst, ranked);
    // Its own layout fits a file near 1, every other one far less.
    EXPECT_GE(lowestOwnFit, 0.75);
    EXPECT_LE(highestOtherFit, 0.5);
}

}  // namespace
}  // namespace konwpl
