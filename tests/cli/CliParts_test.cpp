/*
 * Google Test cases for the command-line parts: parsing a document type or a charset from text,
 * the names and type table printed for the user, TerminalDialog answering questions from flags or
 * typed lines, and WholeConsoleText deciding how much buffered UTF-8 output can go to the console
 * now. Most tests loop over a table of cases and tag each expectation with the case's text or
 * name, so a failure names its entry. TerminalDialog takes its input and output streams in its
 * constructor, so string streams hold the typed lines and catch what it prints.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/CliArgs.h"
#include "cli/Terminal.h"
#include "cli/TerminalDialog.h"

namespace konwpl::cli {
namespace {

// A code of -1 marks text that must be rejected.
struct TypeCase {
    const char* text;
    int code;  // -1: not a type
};

TEST(ParseDocumentType, NamesInAnyCaseWithOrWithoutPrefixAndCodes) {
    // Accepted forms are a name with or without the "td" prefix in any case, or a decimal code
    // from 0 to 21, leading zeros allowed ("017" gives 17). Codes past 21, signs, surrounding
    // spaces, partial names, a doubled prefix, "td" followed by digits and a name with a Polish
    // letter all give nothing.
    const TypeCase cases[] = {
        {"tdAdresy", 17},   {"adresy", 17},   {"ADRESY", 17}, {"TdAdReSy", 17}, {"17", 17},
        {"017", 17},        {"0", 0},         {"tdNone", 0},  {"none", 0},      {"sprzedaz", 1},
        {"tdKpKw", 12},     {"kpkw", 12},     {"21", 21},     {"calyplik", 21}, {"6", 6},
        {"tdMagazynID", 6}, {"numxxxx", 19},  {"22", -1},     {"255", -1},      {"", -1},
        {"256", -1},        {"1000", -1},     {"-1", -1},     {"+1", -1},       {"1a", -1},
        {" 17", -1},        {"17 ", -1},      {"td", -1},     {"adres", -1},    {"tdtdAdresy", -1},
        {"td17", -1},       {"Sprzedaż", -1},
    };
    for (const TypeCase& c : cases) {
        const std::optional<TTypDokumentu> type = ParseDocumentType(c.text);
        if (c.code < 0) {
            EXPECT_FALSE(type.has_value()) << '"' << c.text << '"';
        } else {
            // ASSERT ends the test before an empty optional is dereferenced.
            ASSERT_TRUE(type.has_value()) << '"' << c.text << '"';
            EXPECT_EQ(*type, c.code) << '"' << c.text << '"';
        }
    }
}

TEST(ParseDocumentType, EveryTypeNameGivesItsCode) {
    // This is a round trip: the name of each code from 0 to kTypeCount - 1 must parse back to that
    // same code.
    for (int code = 0; code < kTypeCount; ++code) {
        const auto type = static_cast<TTypDokumentu>(code);
        EXPECT_EQ(ParseDocumentType(TypeName(type)), type) << TypeName(type);
    }
}

TEST(ParseCharset, SelectorNamesAndTheirUsualSpellings) {
    const std::pair<const char*, PlCharset> valid[] = {
        {"CP-852", PlCharset::CP852},    {"cp-852", PlCharset::CP852},
        {"cp852", PlCharset::CP852},     {"CP852", PlCharset::CP852},
        {"MAZovia", PlCharset::Mazovia}, {"mazovia", PlCharset::Mazovia},
        {"MAZOVIA", PlCharset::Mazovia}, {"WIN1250", PlCharset::Win1250},
        {"win1250", PlCharset::Win1250}, {"cp1250", PlCharset::Win1250},
        {"CP1250", PlCharset::Win1250},
    };
    for (const auto& [text, charset] : valid) {
        EXPECT_EQ(ParseCharset(text), charset) << text;
    }
    // A bare number, a hyphenated 1250, other charset names, a shortened name and a trailing space
    // are all rejected.
    for (const char* text : {"", "852", "cp-1250", "latin2", "utf-8", "maz", "CP-852 "}) {
        EXPECT_FALSE(ParseCharset(text).has_value()) << '"' << text << '"';
    }
}

TEST(CharsetName, IsTheSelectorsEntry) {
    EXPECT_EQ(CharsetName(PlCharset::CP852), "CP-852");
    EXPECT_EQ(CharsetName(PlCharset::Mazovia), "MAZovia");
    EXPECT_EQ(CharsetName(PlCharset::Win1250), "WIN1250");
}

TEST(TypeTable, ListsEveryCodeWithItsName) {
    const std::string table = TypeTable();
    // Each row holds the code right-aligned in four columns, two spaces and the name, and codes 0
    // and 21 add a note in parentheses.
    EXPECT_NE(table.find("   0  tdNone  (copy without conversion)\n"), std::string::npos);
    EXPECT_NE(table.find("  17  tdAdresy\n"), std::string::npos);
    EXPECT_NE(table.find("  21  tdCalyPlik  (the whole file as text)\n"), std::string::npos);
}

// The policies the command line makes: its flags, and whether standard input is a terminal.
constexpr AnswerPolicy kYes{.yes = true};
constexpr AnswerPolicy kNo{.no = true};
constexpr AnswerPolicy kScript{};
constexpr AnswerPolicy kUser{.terminal = true};
constexpr AnswerPolicy kUserWithYes{.yes = true, .terminal = true};
constexpr AnswerPolicy kReplaceBackup{.yes = true, .replaceBackup = true};
constexpr AnswerPolicy kForce{.yes = true, .force = true};

struct DialogCase {
    const char* name;
    AnswerPolicy policy;
    DialogTopic topic;
    const char* typed;
    DialogAnswer answer;
    const char* printedAfterPrompt;
};

TEST(TerminalDialog, YesNoQuestionsByPolicyTopicAndTypedAnswer) {
    using enum DialogTopic;
    // When the policy decides, nothing is read and the answer follows the prompt together with the
    // flag that gave it. --yes does not cover ReplaceBackup, Doubt or BackupSource, which need
    // --replace-backup or --force. On a terminal a line is read: t, y, tak or yes means Yes and n,
    // nie or no means No, ignoring case, surrounding spaces and CR. Any other line, even an empty
    // one, asks again, and end of input answers No.
    const DialogCase cases[] = {
        {"--yes, overwrite", kYes, Overwrite, "n\n", DialogAnswer::Yes, "tak (--yes)\n"},
        {"--yes, size", kYes, RecordSize, "", DialogAnswer::Yes, "tak (--yes)\n"},
        // Its Yes gives up the only unconverted copy: --yes does not give it.
        {"--yes, backup", kYes, ReplaceBackup, "t\n", DialogAnswer::No,
         "nie (--replace-backup answers Yes)\n"},
        {"--yes on a terminal, backup", kUserWithYes, ReplaceBackup, "t\n", DialogAnswer::No,
         "nie (--replace-backup answers Yes)\n"},
        {"--replace-backup", kReplaceBackup, ReplaceBackup, "", DialogAnswer::Yes,
         "tak (--replace-backup)\n"},
        {"--yes, doubt", kYes, Doubt, "", DialogAnswer::No, "nie (--force answers Yes)\n"},
        {"--force", kForce, Doubt, "", DialogAnswer::Yes, "tak (--force)\n"},
        // A backup converted as a source of its own: as doubtful as a file already converted.
        {"--yes, backup source", kYes, BackupSource, "", DialogAnswer::No,
         "nie (--force answers Yes)\n"},
        {"--force, backup source", kForce, BackupSource, "", DialogAnswer::Yes, "tak (--force)\n"},
        {"--no", kNo, Overwrite, "t\n", DialogAnswer::No, "nie (--no)\n"},
        {"script", kScript, Overwrite, "t\n", DialogAnswer::No, "nie (--yes answers Yes)\n"},
        {"user t", kUser, Overwrite, "t\n", DialogAnswer::Yes, ""},
        {"user y", kUser, Overwrite, "y\n", DialogAnswer::Yes, ""},
        {"user TAK", kUser, Overwrite, " TAK \n", DialogAnswer::Yes, ""},
        {"user yes CR LF", kUser, Overwrite, "yes\r\n", DialogAnswer::Yes, ""},
        {"user n", kUser, Overwrite, "n\n", DialogAnswer::No, ""},
        {"user Nie", kUser, Overwrite, "Nie\n", DialogAnswer::No, ""},
        {"user no, no line end", kUser, Overwrite, "no", DialogAnswer::No, ""},
        {"user backup", kUser, ReplaceBackup, "t\n", DialogAnswer::Yes, ""},
        {"user unclear, then t", kUser, Overwrite, "może\n\nt\n", DialogAnswer::Yes,
         "Answer t (tak) or n (nie): Answer t (tak) or n (nie): "},
        {"user, end of input", kUser, Overwrite, "", DialogAnswer::No, "nie (end of input)\n"},
        {"user unclear, end of input", kUser, Overwrite, "x\n", DialogAnswer::No,
         "Answer t (tak) or n (nie): nie (end of input)\n"},
    };
    for (const DialogCase& c : cases) {
        std::istringstream in(c.typed);
        std::ostringstream out;
        TerminalDialog dialog(c.policy, in, out);
        // The message separates its lines with CR, and the expected output prints each one on a
        // line of its own under the caption in brackets, followed by the Tak/Nie prompt.
        EXPECT_EQ(
            dialog.Ask("Plik X już istnieje!\rCzy na pewno go nadpisać?!", "Pytanie zasadnicze",
                       DialogIcon::Warning, DialogButtons::YesNo, c.topic),
            c.answer)
            << c.name;
        // For an answer that was typed and understood, nothing follows the prompt in the output.
        EXPECT_EQ(out.str(), std::string("[Pytanie zasadnicze]\nPlik X już istnieje!\n"
                                         "Czy na pewno go nadpisać?!\nTak/Nie [t/n]: ") +
                                 c.printedAfterPrompt)
            << c.name;
    }
}

TEST(TerminalDialog, AMessageIsPrintedAndReadsNothing) {
    // Under any policy, a message with only an OK button is printed without a prompt and answers
    // Ok.
    for (AnswerPolicy policy : {kYes, kNo, kUser, kScript}) {
        std::istringstream in("t\n");
        std::ostringstream out;
        TerminalDialog dialog(policy, in, out);
        EXPECT_EQ(dialog.Ask("Błąd konwersji.", "Brak konwertera", DialogIcon::Error,
                             DialogButtons::Ok, DialogTopic::Message),
                  DialogAnswer::Ok);
        EXPECT_EQ(out.str(), "[Brak konwertera]\nBłąd konwersji.\n");
        std::string rest;
        std::getline(in, rest);
        // The line "t" is still in the stream afterwards, which shows the message read nothing.
        EXPECT_EQ(rest, "t");
    }
}

TEST(TerminalDialog, EveryCarriageReturnBreaksALine) {
    std::istringstream in;
    std::ostringstream out;
    TerminalDialog dialog(kNo, in, out);
    dialog.Ask("a\rb\r\rc", "Zapytanie strategiczne", DialogIcon::Question, DialogButtons::YesNo,
               DialogTopic::ReplaceBackup);
    // Two CRs in a row give an empty line between b and c.
    EXPECT_EQ(out.str(), "[Zapytanie strategiczne]\na\nb\n\nc\nTak/Nie [t/n]: nie (--no)\n");
}

// What goes to a console now: never the first bytes of a letter, or of the control sequence
// that erases the rest of the line, whose last byte has not come.
TEST(WholeConsoleText, HoldsBackOnlyWhatIsNotYetWhole) {
    // WholeConsoleText returns how many leading bytes can be written now. Each Polish letter here
    // takes two bytes and the emoji takes four, so most cuts fall inside a letter.
    const std::string text = "Łódź ż\xF0\x9F\x98\x80";  // Ł ó ź ż in two bytes, an emoji in four
    EXPECT_EQ(WholeConsoleText(""), 0u);
    EXPECT_EQ(WholeConsoleText(text), text.size());
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const std::string_view part = std::string_view(text).substr(0, cut);
        const std::size_t whole = WholeConsoleText(part);
        // Whole letters only, and never more than three bytes held back.
        EXPECT_LE(part.size() - whole, 3u) << cut;
        // A cut is kept whole exactly when it ends the text or the next byte is not a continuation
        // byte (top bits 10). Otherwise the partial letter is held back.
        EXPECT_EQ(whole == cut, cut == text.size() || (text[cut] & 0xC0) != 0x80) << cut;
        // Where the result falls short of the whole text, it never stops in the middle of a
        // letter.
        EXPECT_TRUE(whole == text.size() || (text[whole] & 0xC0) != 0x80) << cut;
    }
    const std::string progress = "\r[1/2] ŻÓŁW.REK 40%" + std::string(kEraseLineEnd);
    for (std::size_t cut = progress.size() - 2; cut < progress.size(); ++cut) {
        // A cut one or two bytes before the end of the progress line gives progress.size() - 3 in
        // both cases, so the unfinished erase sequence is held back.
        EXPECT_EQ(WholeConsoleText(std::string_view(progress).substr(0, cut)), progress.size() - 3)
            << cut;
    }
    EXPECT_EQ(WholeConsoleText(progress), progress.size());
    // A stray byte is no letter to wait for.
    EXPECT_EQ(WholeConsoleText("ab\x80"), 3u);
    EXPECT_EQ(WholeConsoleText("ab\xFF"), 3u);
    EXPECT_EQ(WholeConsoleText("\x80\x80\x80\x80\x80"), 5u);
}

}  // namespace
}  // namespace konwpl::cli
