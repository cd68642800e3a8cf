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

// A name is shown so that no terminal takes any of it as a command and no line is forged: the
// controls, the marks of the text's direction and the bytes that are no UTF-8 as escapes, and
// where the backslash is no separator a backslash doubled. Polish letters are shown as they are.
TEST(PathNamesTest, DisplayPathShowsEveryNameSafely) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"Żółw źdźbło.REK", "Żółw źdźbło.REK"},
        {"x\x1B[31mred\nfake.rek: tdAdresy, 999 records converted",
         "x\\x1B[31mred\\x0Afake.rek: tdAdresy, 999 records converted"},
        {"a\rb\x7F", "a\\x0Db\\x7F"},
        {"c1\xC2\x9B", "c1\\u009B"},  // CSI, U+009B
        {"gpj.\xE2\x80\xAE"
         "exe",
         "gpj.\\u202Eexe"},  // the right-to-left override
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayPath(fs::path(std::u8string(c.name.begin(), c.name.end()))), c.shown);
    }
#ifndef _WIN32
    // Bytes that are no UTF-8, which only a POSIX name can hold.
    EXPECT_EQ(DisplayPath("bad\xFF.rek"), "bad\\xFF.rek");
    EXPECT_EQ(DisplayPath("\xC0\xAF"), "\\xC0\\xAF");  // an overlong '/'
    EXPECT_EQ(DisplayPath("a\\x1B"), "a\\\\x1B");      // not the same as "a" ESC
    EXPECT_EQ(DisplayPath("/dane/ADRESY.REK"), "/dane/ADRESY.REK");
#else
    EXPECT_EQ(DisplayPath("C:\\DANE\\ADRESY.REK"), "C:\\DANE\\ADRESY.REK");
#endif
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
