/*
 * Tests conversion between the three Polish code pages and UTF-8. Each Polish letter's byte must
 * decode to that letter, fixed byte strings must decode and encode to known results, and every
 * byte that decodes to a real character must encode back to that same byte. Reading cases serve
 * both directions: `bytes` is always the code-page side and `utf8` the Unicode side.
 */
#include "charset/CodePages.h"

#include <gtest/gtest.h>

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
    // The last case encodes in Mazovia and decodes as CP-852, so its expected text shows what the
    // wrong code page makes of the same bytes.
    const Reading readings[] = {
        {"ASCII passes", PlCharset::Win1250, "Kowalski 12/2008", "Kowalski 12/2008"},
        {"control bytes become U+FFFD", PlCharset::Mazovia, "a\tb\x7F", "a\uFFFDb\uFFFD"},
        {"Mazovia box drawing", PlCharset::Mazovia, "\xB3\xC4", "│─"},
        {"Windows-1250 ł is a line in Mazovia", PlCharset::Mazovia, "\xB3", "│"},
        {"CP-852 ž, no Polish letter", PlCharset::CP852, "\xA7", "ž"},
        {"Windows-1250 quotes", PlCharset::Win1250, "\x84\x94", "„”"},
        {"Windows-1250 undefined byte", PlCharset::Win1250, "\x81", "\uFFFD"},
        {"Mazovia zażółć read as CP-852", PlCharset::CP852, FromUtf8("zażółć", PlCharset::Mazovia),
         "zažóĺŹ"},
    };
    for (const Reading& r : readings) {
        EXPECT_EQ(ToUtf8(r.bytes, r.charset), r.utf8) << r.name;
    }
}

// Every byte that stands for a character comes back from that character: ASCII from 0x20 up,
// and every high byte but those Windows-1250 leaves undefined.
TEST(CodePages, FromUtf8GivesBackEveryByteThatHasACharacter) {
    for (const PlCharset charset : kPlCharsets) {
        // Starts at 0x20 because lower control bytes read as U+FFFD, as the control-byte case in
        // KnownReadings shows.
        for (unsigned byte = 0x20; byte <= 0xFF; ++byte) {
            const std::string bytes(1, static_cast<char>(byte));
            const std::string utf8 = ToUtf8(bytes, charset);
            // A byte that reads as U+FFFD has no character to come back from, so it is skipped;
            // 0x7F is also excluded by value.
            if (byte == 0x7F || utf8 == "\uFFFD") {
                continue;
            }
            EXPECT_EQ(FromUtf8(utf8, charset), bytes)
                << "byte " << byte << " (" << utf8 << ") in encoding " << static_cast<int>(charset);
        }
    }
}

TEST(CodePages, FromUtf8) {
    // Malformed UTF-8 yields one '?' per bad unit: the overlong slash gives two, one per byte, and
    // a cut sequence loses only its first byte before ł.
    const Reading writings[] = {
        {"ASCII and line breaks pass", PlCharset::Mazovia, "Faktura 12\r\n\t", "Faktura 12\r\n\t"},
        {"Polish letters", PlCharset::CP852, "\x86\xA4\xBD", "ćĄŻ"},
        {"Windows-1250 quotes", PlCharset::Win1250, "\x84\x94", "„”"},
        {"no quotes in CP-852", PlCharset::CP852, "?x?", "„x”"},
        {"no Cyrillic anywhere", PlCharset::Win1250, "?", "ж"},
        {"U+FFFD is no undefined byte", PlCharset::Win1250, "?", "\uFFFD"},
        {"a stray continuation byte", PlCharset::Mazovia, "a?z", "a\x80z"},
        {"a sequence cut short, then ł", PlCharset::Mazovia, "?\x92", "\xC5\xC5\x82"},
        {"an overlong slash", PlCharset::Mazovia, "??", "\xC0\xAF"},
    };
    for (const Reading& w : writings) {
        EXPECT_EQ(FromUtf8(w.utf8, w.charset), w.bytes) << w.name;
    }
    // The third argument is the byte written for characters the encoding lacks, so both quotes
    // become '-' while Ż still maps to its Mazovia byte.
    EXPECT_EQ(FromUtf8("„Żuraw”", PlCharset::Mazovia, '-'), "-\xA1uraw-");
}

}  // namespace
}  // namespace konwpl
