#include "convert/PathNames.h"

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;

// Compared as plain strings: the GoogleTest of the system prints no char8_t strings.
std::string Text(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

TEST(PathNamesTest, UpperCasesAsciiLatin1AndLatinExtendedA) {
    const struct {
        std::u8string text;
        std::u8string expected;
    } cases[] = {
        {u8"adresy.rek", u8"ADRESY.REK"},
        {u8"zażółć gęślą jaźń", u8"ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
        {u8"àéîõüþÿ", u8"ÀÉÎÕÜÞŸ"},
        {u8"ăčďěğıĺľňőřşťůűž", u8"ĂČĎĚĞIĹĽŇŐŘŞŤŮŰŽ"},
        {u8"÷ß µ 1_-~ Ω ж", u8"÷ß µ 1_-~ Ω ж"},  // no capital here, or beyond the two blocks
        {u8"ŁÓDŹ", u8"ŁÓDŹ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(UpperCaseText(c.text)), Text(c.expected));
    }
}

// Only well-formed UTF-8 is decoded: an overlong form of '/', '.' or NUL, a surrogate, a code
// beyond U+10FFFF or a stray byte passes byte for byte, so a name never gains a separator, a
// dot or a NUL by being upper-cased.
TEST(PathNamesTest, MalformedUtf8PassesByteForByte) {
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"stray byte",
         "a\xFF"
         "b",
         "A\xFF"
         "B"},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         "A\xC0\xAF"
         "B"},
        {"overlong dot", "\xC0\xAE\xC0\xAE", "\xC0\xAE\xC0\xAE"},
        {"overlong NUL", "x\xC0\x80y", "X\xC0\x80Y"},
        {"three-byte overlong slash",
         "\xE0\x80\xAF"
         "a",
         "\xE0\x80\xAF"
         "A"},
        {"surrogate",
         "\xED\xA0\x80"
         "a",
         "\xED\xA0\x80"
         "A"},
        {"beyond U+10FFFF",
         "\xF4\x90\x80\x80"
         "a",
         "\xF4\x90\x80\x80"
         "A"},
        {"cut short", "\xC5", "\xC5"},
    };
    for (const auto& c : cases) {
        const std::u8string text(c.text.begin(), c.text.end());
        EXPECT_EQ(Text(UpperCaseText(text)), c.expected) << c.name;
    }
}

TEST(PathNamesTest, TrimmedTextDropsSpacesAndControlBytesAtBothEnds) {
    EXPECT_EQ(TrimmedText(fs::path(" \t/dane/X.REK \r")), fs::path("/dane/X.REK").native());
    EXPECT_EQ(TrimmedText(fs::path("   ")), fs::path().native());
}

TEST(PathNamesTest, FileInFolderFindsTheNameInAnyLetterCase) {
    testing::TempDir temp;
    EXPECT_EQ(FileInFolder(temp.path(), "ADRESY.REK"), temp / "ADRESY.REK");
    testing::WriteBytes(temp / "Adresy.rek", {});
    EXPECT_EQ(FileInFolder(temp.path(), "ADRESY.REK").filename(),
              fs::exists(temp / "ADRESY.REK") ? "ADRESY.REK" : "Adresy.rek");
    EXPECT_EQ(FileInFolder(temp / "none", "X"), temp / "none" / "X");
}

}  // namespace
}  // namespace konwpl
