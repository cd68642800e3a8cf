#include "charset/CodePages.h"

#include <gtest/gtest.h>

#include "PolishText.h"

namespace konwpl {
namespace {

TEST(CodePages, EveryPolishLetterReadsAsItselfInItsEncoding) {
    for (const PolishLetter& letter : kPolishLetters) {
        for (const PlCharset charset : kPlCharsets) {
            const char byte = static_cast<char>(LetterByte(letter, charset));
            EXPECT_EQ(ToUtf8(std::string_view(&byte, 1), charset), letter.letter)
                << letter.letter << " in encoding " << static_cast<int>(charset);
        }
    }
}

struct Reading {
    const char* name;
    PlCharset charset;
    std::string bytes;
    std::string utf8;
};

TEST(CodePages, KnownReadings) {
    const Reading readings[] = {
        {"ASCII passes", PlCharset::Win1250, "Kowalski 12/2008", "Kowalski 12/2008"},
        {"control bytes become U+FFFD", PlCharset::Mazovia, "a\tb\x7F", "a\uFFFDb\uFFFD"},
        {"Mazovia box drawing", PlCharset::Mazovia, "\xB3\xC4", "│─"},
        {"Windows-1250 ł is a line in Mazovia", PlCharset::Mazovia, "\xB3", "│"},
        {"CP-852 ž, no Polish letter", PlCharset::CP852, "\xA7", "ž"},
        {"Windows-1250 quotes", PlCharset::Win1250, "\x84\x94", "„”"},
        {"Windows-1250 undefined byte", PlCharset::Win1250, "\x81", "\uFFFD"},
        {"Mazovia zażółć read as CP-852", PlCharset::CP852,
         testing::Encoded("zażółć", PlCharset::Mazovia), "zažóĺŹ"},
    };
    for (const Reading& r : readings) {
        EXPECT_EQ(ToUtf8(r.bytes, r.charset), r.utf8) << r.name;
    }
}

}  // namespace
}  // namespace konwpl
