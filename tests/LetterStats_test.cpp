#include "charset/LetterStats.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "charset/CodePages.h"

namespace konwpl {
namespace {

constexpr PlCharset kMaz = PlCharset::Mazovia;
constexpr PlCharset k852 = PlCharset::CP852;
constexpr PlCharset kWin = PlCharset::Win1250;

LetterStats StatsOf(const std::vector<std::string>& values) {
    LetterStats stats;
    for (const std::string& value : values) {
        stats.Feed(value);
    }
    return stats;
}

std::string Name(std::optional<PlCharset> charset) {
    if (!charset) {
        return "none";
    }
    switch (*charset) {
        case PlCharset::Mazovia:
            return "Mazovia";
        case PlCharset::CP852:
            return "CP-852";
        case PlCharset::Win1250:
            return "Windows-1250";
    }
    return "?";
}

struct VerdictCase {
    const char* name;
    std::vector<std::string> values;  // bytes as they stand in a file
    std::optional<PlCharset> verdict;
};

TEST(LetterStats, Verdicts) {
    const char* kPangram = "Zażółć gęślą jaźń";
    const char* kCapitals = "ZAŻÓŁĆ GĘŚLĄ JAŹŃ";
    const char* kAddress = "Łódź, ul. Piotrkowska 12";
    const VerdictCase cases[] = {
        {"pangram Mazovia", {FromUtf8(kPangram, kMaz)}, kMaz},
        {"pangram CP-852", {FromUtf8(kPangram, k852)}, k852},
        {"pangram Windows-1250", {FromUtf8(kPangram, kWin)}, kWin},
        {"capitals Mazovia", {FromUtf8(kCapitals, kMaz)}, kMaz},
        {"capitals CP-852", {FromUtf8(kCapitals, k852)}, k852},
        {"capitals Windows-1250", {FromUtf8(kCapitals, kWin)}, kWin},
        {"address Mazovia", {FromUtf8(kAddress, kMaz), "Kowalski"}, kMaz},
        {"address Windows-1250", {FromUtf8(kAddress, kWin), "Kowalski"}, kWin},
        {"no Polish letters", {"Kowalski Jan", "ul. Marszalkowska 1", "00-950 Warszawa"}, {}},
        {"empty", {}, {}},
        {"one letter", {FromUtf8("ławka", kMaz)}, {}},
        // 0xA2 is ó and 0x86 ą in Mazovia; in CP-852 they are ó and ć, as Polish as before.
        {"only ą and ó in Mazovia", {FromUtf8("są mąka który wór", kMaz)}, {}},
        {"only ć and ó in CP-852", {FromUtf8("być mieć pić ósmy", k852)}, {}},
        // The same words in two encodings: each has letters the other cannot read.
        {"Mazovia and Windows-1250 mixed",
         {FromUtf8(kPangram, kMaz), FromUtf8(kPangram, kWin)},
         {}},
        // Windows-1250 quotes around a word read as ę...ł in Mazovia; no word starts with ę.
        {"quoted ASCII in Windows-1250", {"\x91sklep\x92 \x91hurt\x92 \x91magazyn\x92"}, {}},
        // Box drawing of a DOS table: 0xB3 is ł in Windows-1250, but never a word on its own.
        {"box drawing", {"\xB3 12 \xB3 34 \xB3", "\xB3 ab \xB3 cd \xB3"}, {}},
    };
    for (const VerdictCase& c : cases) {
        EXPECT_EQ(Name(StatsOf(c.values).Verdict()), Name(c.verdict)) << c.name;
    }
}

// Each value a part of its own: a record or a line.
LetterStats PartsOf(const std::vector<std::string>& values) {
    LetterStats stats;
    for (const std::string& value : values) {
        stats.Feed(value);
        stats.EndPart();
    }
    return stats;
}

struct EncodingCase {
    const char* name;
    std::vector<std::string> parts;
    TextEncoding encoding;
};

TEST(LetterStats, WhatIsNotOneOfTheThreeEncodings) {
    const char* kPangram = "Zażółć gęślą jaźń";
    const std::string maz = FromUtf8(kPangram, kMaz);
    const std::string win = FromUtf8(kPangram, kWin);
    const EncodingCase cases[] = {
        {"UTF-8", {kPangram, "Łódź"}, TextEncoding::Utf8},
        // C4 86 is Ć: a box line and ć in CP-852, whose reading of "Ćwik" looks Polish.
        {"UTF-8, one letter", {"Ćwik"}, TextEncoding::Utf8},
        {"UTF-8 with a stray byte", {kPangram, "\x86"}, TextEncoding::None},
        // ą ś ź are ± ¶ ź in Windows-1250, the other letters the same bytes.
        {"ISO-8859-2", {"Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1"}, TextEncoding::Iso8859_2},
        {"ISO-8859-2 without its own letters", {"\xA3\xF3\x64\xBF"}, TextEncoding::Win1250},
        {"ISO-8859-2, one letter of its own",
         {FromUtf8("Żółw mąka", kWin).replace(6, 1, "\xB1")},
         TextEncoding::None},
        // German ä (E4 in Windows-1250) is ń in CP-852, after a consonant, as Polish never has.
        {"German in Windows-1250",
         {"M\xE4"
          "dchen B\xE4"
          "cker K\xE4"
          "se H\xE4"
          "nde sp\xE4"
          "t"},
         TextEncoding::None},
        // Czech ž (A7 in CP-852) is ż in Mazovia; á í ě ř are no Polish letters there.
        {"Czech in CP-852",
         {"\xA7"
          "e \xA7"
          "ena m\xA0 pr\xA0"
          "ci, \xA7"
          "e m\xD8"
          "sto \xFD"
          "eka m\x85\xA7"
          "e"},
         TextEncoding::None},
        // ’ (92 in Windows-1250) is Mazovia's ł.
        {"English brands in Windows-1250",
         {"McDonald\x92s Levi\x92s Lay\x92s Dunkin\x92 don\x92t we\x92re you\x92ll"},
         TextEncoding::None},
        {"Polish and a brand in Windows-1250",
         {win, "Levi\x92s Jeans", win},
         TextEncoding::Win1250},
        {"parts in two encodings", {maz, maz, win, win}, TextEncoding::Mixed},
        {"one part of another encoding, clearly", {maz, maz, maz, maz, win}, TextEncoding::Mixed},
        {"one letter of another encoding",
         {maz, maz, maz, maz, FromUtf8("kał", kWin)},
         TextEncoding::Mazovia},
        {"UTF-8 parts and Mazovia parts", {maz, kPangram, maz, kPangram}, TextEncoding::Mixed},
    };
    for (const EncodingCase& c : cases) {
        EXPECT_EQ(EncodingName(PartsOf(c.parts).Judge().encoding), EncodingName(c.encoding))
            << c.name;
    }
}

// Words that Polish would not spell so: the letters in them count against their encoding.
TEST(LetterStats, PolishSpelling) {
    const struct {
        const char* word;  // UTF-8, read in Windows-1250
        bool polish;
    } cases[] = {
        {"żółw", true},     {"koń", true},    {"czytelń", true},  {"ściana", true},
        {"Mńdchen", false}, {"ńa", false},    {"śe", false},      {"kaćo", false},
        {"źiemia", false},  {"mąąka", false}, {"wełna", true},    {"barłożże", true},
        {"Leviłs", false},  {"donłt", false}, {"Dunkinł", false}, {"wełre", false},
        {"ąkowy", false},   {"ęka", false},   {"koło", true},     {"Kraków", true},
    };
    for (const auto& c : cases) {
        const LetterStats stats = StatsOf({FromUtf8(c.word, kWin)});
        const CharsetEvidence& win = stats.Evidence(kWin);
        EXPECT_EQ(win.support > 0, c.polish) << c.word;
        EXPECT_EQ(win.against > 0, !c.polish) << c.word;
    }
}

TEST(LetterStats, PartsAreCountedByEncoding) {
    const std::string maz = FromUtf8("Zażółć gęślą jaźń", kMaz);
    const std::string win = FromUtf8("Zażółć gęślą jaźń", kWin);
    const EncodingVerdict verdict = PartsOf({maz, "Kowalski", "", maz, win, "Kraków"}).Judge();
    EXPECT_EQ(verdict.encoding, TextEncoding::Mixed);
    EXPECT_EQ(verdict.parts, 5u);  // the empty one holds no text
    EXPECT_EQ(verdict.partsIn[PartIndex(TextEncoding::Mazovia)], 2u);
    EXPECT_EQ(verdict.partsIn[PartIndex(TextEncoding::Win1250)], 1u);
    EXPECT_EQ(verdict.partsIn[PartIndex(TextEncoding::Utf8)], 1u);
    EXPECT_TRUE(verdict.Present(TextEncoding::Mazovia));
    EXPECT_TRUE(verdict.Present(TextEncoding::Win1250));
    EXPECT_FALSE(verdict.Present(TextEncoding::Utf8));  // one ó: too little
    EXPECT_FALSE(verdict.Charset());
}

TEST(LetterStats, ControlBytes) {
    const LetterStats stats =
        StatsOf({std::string("a\tb\r\n\f\x1A\x1B", 8), std::string("\0\x01\x7F", 3)});
    EXPECT_EQ(stats.TextBytes(), 11u);
    EXPECT_EQ(stats.ControlBytes(), 3u);
}

TEST(LetterStats, RandomBytesGetNoVerdict) {
    // Plenty of bytes that are letters in every encoding, in words of every shape.
    std::mt19937 random(1);
    LetterStats stats;
    for (int value = 0; value < 2000; ++value) {
        std::string bytes(1 + random() % 80, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random() % 256);
        }
        stats.Feed(bytes);
    }
    EXPECT_GT(stats.Evidence(kWin).letters, 5000u);
    EXPECT_FALSE(stats.Verdict());
}

TEST(LetterStats, LettersCountedInEveryEncodingThatHasThem) {
    // ó (0xA2) is a letter of Mazovia and CP-852, ą (0x86) of Mazovia, ć (0x86) of CP-852.
    const LetterStats stats = StatsOf({FromUtf8("są ósmy", kMaz)});
    EXPECT_EQ(stats.Evidence(kMaz).letters, 2u);
    EXPECT_EQ(stats.Evidence(k852).letters, 2u);
    EXPECT_EQ(stats.Evidence(kWin).letters, 0u);
    // Both read as Polish in Mazovia and in CP-852: no lead between them, a lead over
    // Windows-1250 of ą (1) and ó (1) for Mazovia, of ć (0.6) and ó (1) for CP-852.
    EXPECT_DOUBLE_EQ(stats.Lead(kMaz, k852), 0);
    EXPECT_DOUBLE_EQ(stats.Lead(k852, kMaz), 0);
    EXPECT_DOUBLE_EQ(stats.Lead(kMaz, kWin), 2.0);
    EXPECT_DOUBLE_EQ(stats.Lead(k852, kWin), 1.6);
}

struct AgainstCase {
    const char* name;
    std::string text;
    PlCharset readAs;
};

TEST(LetterStats, CapitalsMidWordAndForeignLettersCountAgainst) {
    const AgainstCase cases[] = {
        // zažóĺŹ: a capital after small letters, and ž, ĺ of other languages.
        {"Mazovia zażółć as CP-852", FromUtf8("zażółć", kMaz), k852},
        // mŃka: CP-852 ą is Mazovia Ń.
        {"CP-852 mąka as Mazovia", FromUtf8("mąka", k852), kMaz},
        // mĄka: CP-852 ą is Windows-1250 Ą.
        {"CP-852 mąka as Windows-1250", FromUtf8("mąka", k852), kWin},
        // KOą: Mazovia's Ń is CP-852's small ą.
        {"Mazovia capitals as CP-852", FromUtf8("KOŃ", kMaz), k852},
    };
    for (const AgainstCase& c : cases) {
        const LetterStats stats = StatsOf({c.text});
        EXPECT_GT(stats.Evidence(c.readAs).against, 0) << c.name;
        EXPECT_EQ(stats.Evidence(c.readAs).support, 0) << c.name;
    }
}

TEST(LetterStats, WordsEndWithTheirValue) {
    // "kał" as one value: ł inside a word. As two values, ł stands alone.
    const LetterStats whole = StatsOf({FromUtf8("kał", kWin)});
    const LetterStats split = StatsOf({"ka", FromUtf8("ł", kWin)});
    EXPECT_EQ(whole.Evidence(kWin).support, 1.0);
    EXPECT_EQ(split.Evidence(kWin).support, 0.0);
    EXPECT_EQ(split.Evidence(kWin).against, 1.0);
    EXPECT_EQ(whole.TextBytes(), 3u);
    EXPECT_EQ(split.TextBytes(), 3u);
}

TEST(LetterStats, WeightsFollowHowCommonALetterIs) {
    // Rows of kPolishLetters: ą ć ę ł ń ó ś ż ź, then the capitals in the same order.
    for (const std::size_t frequent : {0, 2, 3, 5, 6, 7}) {
        EXPECT_EQ(LetterWeight(frequent), 1.0) << kPolishLetters[frequent].letter;
        EXPECT_EQ(LetterWeight(frequent + 9), 1.0) << kPolishLetters[frequent + 9].letter;
    }
    EXPECT_LT(LetterWeight(1), 1.0);               // ć
    EXPECT_LT(LetterWeight(4), LetterWeight(1));   // ń
    EXPECT_LT(LetterWeight(8), LetterWeight(4));   // ź
    EXPECT_EQ(LetterWeight(17), LetterWeight(8));  // Ź
}

TEST(LetterStats, SettlesOnceTheLeadIsLarge) {
    LetterStats stats;
    const std::string value = FromUtf8("Zażółć gęślą jaźń", kWin);
    stats.Feed(value);
    EXPECT_EQ(stats.Verdict(), kWin);
    EXPECT_FALSE(stats.Settled());
    for (int i = 0; i < 10; ++i) {
        stats.Feed(value);
    }
    EXPECT_TRUE(stats.Settled());
}

}  // namespace
}  // namespace konwpl
