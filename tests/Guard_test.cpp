/*
 * Tests the guard that runs before a conversion: GuardQuestions, GuardFindings and SourceFromFile.
 * Each case builds a FileAnalysis by hand, either through AnalysisOf from a GuardCase row or
 * through the chainable Made builder, and pairs it with a ConversionChoice. The test compares the
 * Polish questions, the doubts and the source verdict with the expected values. Expected vectors
 * are compared in order, so a case expecting two questions also fixes which one comes first.
 */
#include "convert/Guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "charset/CodePages.h"

namespace konwpl {
namespace {

// Short names for the three charsets, so each table row fits on one line.
constexpr PlCharset kMaz = PlCharset::Mazovia;
constexpr PlCharset k852 = PlCharset::CP852;
constexpr PlCharset kWin = PlCharset::Win1250;

// The three questions, for the file of the examples in the program's documentation.
std::string Converted(const std::string& file = "ADRESY.REK") {
    // Takes the file name because the "converted, and another type" case asks about FAKT2008.REK;
    // in every message a \r separates the finding from the question.
    return "Plik " + file +
           " wygląda na już przekonwertowany do CP-852.\rCzy na pewno konwertować go ponownie?";
}
// Names MAZovia as the source because every case that expects this text chooses kMaz as the
// source.
const std::string kWindows =
    "Polskie litery w pliku ADRESY.REK wyglądają na zapisane w WIN1250, a nie w "
    "MAZovia.\rCzy na pewno konwertować z MAZovia?";
const std::string kSales =
    "Plik FAKT2008.REK nie wygląda na plik typu tdAdresy (bardziej pasuje tdSprzedaz).\rCzy na "
    "pewno go konwertować?";

// Builds the operation with OperationOf from the type and edition, so each case's kind, type,
// edition and layout come from that mapping rather than being set by hand.
ConversionChoice Choice(TTypDokumentu type, Edition edition, PlCharset from, PlCharset to) {
    return {OperationOf(type, edition), from, to};
}

// Only a type and a fit; AnalysisOf copies it into a ranking entry and leaves every other
// LayoutFit field at its default.
struct Fit {
    TTypDokumentu type;
    double fit;
};

struct GuardCase {
    const char* name;
    const char* file;
    std::optional<PlCharset> lettersIn;  // the file's Polish letters; none without
    std::vector<Fit> ranking;            // best first
    ConversionChoice choice;
    // The expected questions in the order GuardQuestions returns them; empty when nothing should
    // be asked.
    std::vector<std::string> questions;
};

// The analysis of the file made for the chosen operation.
FileAnalysis AnalysisOf(const GuardCase& c) {
    const Operation& operation = c.choice.operation;
    FileAnalysis analysis;
    analysis.path = std::filesystem::path("dane") / c.file;
    // A Records operation keeps its chosen type, and any other kind is analysed as tdCalyPlik, so
    // the analysis matches the choice, as TheAnalysisMustBeOfTheChoice requires.
    analysis.type = operation.kind == OperationKind::Records ? operation.type : tdCalyPlik;
    analysis.edition = operation.edition;
    // The sample sentence, encoded in lettersIn, gives the letter statistics that charset; without
    // one, a line with no Polish letters is fed, which leaves no verdict on the encoding.
    analysis.letters.Feed(c.lettersIn ? FromUtf8("Zażółć gęślą jaźń", *c.lettersIn)
                                      : std::string("Kowalski Jan"));
    for (const Fit& fit : c.ranking) {
        analysis.ranking.push_back({.type = fit.type, .fit = fit.fit});
    }
    return analysis;
}

TEST(Guard, Questions) {
    const std::vector<Fit> adresy{{tdAdresy, 1.0}, {tdGenerator, 0.1}};
    const std::vector<Fit> sales{{tdSprzedaz, 0.98}, {tdAdresy, 0.3}};
    const Edition standard = Edition::Standard;
    // Worth noting: with tdGenerator at 1.0 ahead of tdAdresy at 0.8 nothing is asked, while
    // tdSprzedaz at 0.98 ahead of tdAdresy at 0.3 asks about the type. A source equal to the
    // target, tdNone and tdNumXXXX expect no questions even with CP-852 letters and a rival type.
    const GuardCase cases[] = {
        {"as chosen", "ADRESY.REK", kMaz, adresy, Choice(tdAdresy, standard, kMaz, k852), {}},
        {"converted already",
         "ADRESY.REK",
         k852,
         adresy,
         Choice(tdAdresy, standard, kMaz, k852),
         {Converted()}},
        {"another encoding",
         "ADRESY.REK",
         kWin,
         adresy,
         Choice(tdAdresy, standard, kMaz, k852),
         {kWindows}},
        {"another type",
         "FAKT2008.REK",
         kMaz,
         sales,
         Choice(tdAdresy, standard, kMaz, k852),
         {kSales}},
        {"converted, and another type",
         "FAKT2008.REK",
         k852,
         sales,
         Choice(tdAdresy, standard, kMaz, k852),
         {Converted("FAKT2008.REK"), kSales}},
        {"another type a little better",
         "ADRESY.REK",
         kMaz,
         {{tdGenerator, 1.0}, {tdAdresy, 0.8}},
         Choice(tdAdresy, standard, kMaz, k852),
         {}},
        {"export edition",
         "ADRESY.REK",
         kWin,
         adresy,
         Choice(tdAdresy, Edition::Export, kMaz, k852),
         {kWindows}},
        {"whole text: no type question",
         "ADRESY.REK",
         kWin,
         sales,
         Choice(tdCalyPlik, standard, kMaz, k852),
         {kWindows}},
        // Without a verdict of the letters the layout still speaks.
        {"no verdict, another type",
         "FAKT2008.REK",
         {},
         sales,
         Choice(tdAdresy, standard, kMaz, k852),
         {kSales}},
        // Nothing to ask:
        {"no verdict", "ADRESY.REK", {}, adresy, Choice(tdAdresy, standard, kMaz, k852), {}},
        {"source and target one encoding",
         "FAKT2008.REK",
         k852,
         sales,
         Choice(tdAdresy, standard, kMaz, kMaz),
         {}},
        {"the copy", "FAKT2008.REK", k852, sales, Choice(tdNone, standard, kMaz, k852), {}},
        {"no converter", "FAKT2008.REK", k852, sales, Choice(tdNumXXXX, standard, kMaz, k852), {}},
    };
    for (const GuardCase& c : cases) {
        // The case name is streamed into the failure message, so a failing row can be identified
        // in the table.
        EXPECT_EQ(GuardQuestions(AnalysisOf(c), c.choice), c.questions) << c.name;
    }
}

// An analysis made of `lines`, each a part of its own, and of fits.
struct Made {
    // Built by the constructor and then grown by chained Lines and Fit calls, each returning
    // *this.
    FileAnalysis analysis;

    // Follows the same type rule as AnalysisOf and also copies the layout. Size and bytesRead are
    // both 5570, and there are 10 records unless the file is analysed as whole text, where there
    // are 0.
    Made(const char* file, const ConversionChoice& choice) {
        analysis.path = std::filesystem::path("dane") / file;
        const Operation& operation = choice.operation;
        analysis.type = operation.kind == OperationKind::Records ? operation.type : tdCalyPlik;
        analysis.edition = operation.edition;
        analysis.layout = operation.layout;
        analysis.size = analysis.bytesRead = 10 * 557;
        analysis.records = analysis.type == tdCalyPlik ? 0 : 10;
    }
    // Each Feed followed by EndPart makes one part, so Lines(maz, 10).Lines(win, 10) gives 20
    // parts, 10 in each charset; the messages count these parts as records for a records choice
    // and as lines for a whole-text choice.
    Made& Lines(const std::string& line, int count) {
        for (int i = 0; i < count; ++i) {
            analysis.letters.Feed(line);
            analysis.letters.EndPart();
        }
        return *this;
    }
    // Validity equals fit, with full coverage and whole records. With otherEdition set, the entry
    // goes to analysis.otherEdition instead of ranking, which is how the edition cases make the
    // other edition fit better.
    Made& Fit(TTypDokumentu type, double fit, bool otherEdition = false) {
        LayoutFit entry{
            .type = type, .fit = fit, .validity = fit, .coverage = 1, .wholeRecords = true};
        entry.textBytes = 100;
        entry.filledFields = 10;
        (otherEdition ? analysis.otherEdition : analysis.ranking).push_back(entry);
        return *this;
    }
};

// Checks the questions and the doubt each GuardFindings entry carries. The cases show 0.3 for the
// chosen type giving PoorFit and 0.5 giving nothing. A chosen type at 0.1 with the other edition
// at 1 gives OtherEdition, not PoorFit.
TEST(Guard, QuestionsAboutWhatIsNotAsChosen) {
    const Edition standard = Edition::Standard;
    const ConversionChoice adresy = Choice(tdAdresy, standard, kMaz, kWin);
    const ConversionChoice whole = Choice(tdCalyPlik, standard, kMaz, kWin);
    const std::string maz = FromUtf8("Zażółć gęślą jaźń", kMaz);
    const std::string win = FromUtf8("Zażółć gęślą jaźń", kWin);
    const std::string iso = "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1";
    const std::string utf8 = "Zażółć gęślą jaźń";
    const struct {
        const char* name;
        Made made;
        ConversionChoice choice;
        std::vector<std::string> questions;
        // Expected doubts in the order of the findings, one per expected question in these cases.
        std::vector<Doubt> doubts;
    } cases[] = {
        {"partly converted into the target",
         Made("ADRESY.REK", adresy).Lines(maz, 10).Lines(win, 10).Fit(tdAdresy, 1),
         adresy,
         {"Plik ADRESY.REK wygląda na częściowo przekonwertowany: 10 z 20 rekordów jest już w "
          "WIN1250.\rCzy na pewno go konwertować?"},
         {Doubt::PartlyConverted}},
        {"partly converted, lines, a few of them",
         Made("NOTATKI.TXT", whole).Lines(maz, 19).Lines(win, 3),
         whole,
         {"Plik NOTATKI.TXT wygląda na częściowo przekonwertowany: 3 z 22 wierszy są już w "
          "WIN1250.\rCzy na pewno go konwertować?"},
         {Doubt::PartlyConverted}},
        {"two encodings, neither the target",
         Made("NOTATKI.TXT", Choice(tdCalyPlik, standard, kMaz, k852)).Lines(maz, 5).Lines(win, 2),
         Choice(tdCalyPlik, standard, kMaz, k852),
         {"Polskie litery w pliku NOTATKI.TXT wyglądają na zapisane w kilku standardach: 5 z 7 "
          "wierszy w MAZovia, 2 w WIN1250.\rCzy na pewno konwertować z MAZovia?"},
         {Doubt::PartlyConverted}},
        {"UTF-8",
         Made("NOTATKI.TXT", whole).Lines(utf8, 2),
         whole,
         {"Polskie litery w pliku NOTATKI.TXT wyglądają na zapisane w UTF-8, a nie w MAZovia."
          "\rCzy na pewno konwertować z MAZovia?"},
         {Doubt::OtherEncoding}},
        {"ISO-8859-2",
         Made("NOTATKI.TXT", Choice(tdCalyPlik, standard, kWin, kMaz)).Lines(iso, 1),
         Choice(tdCalyPlik, standard, kWin, kMaz),
         {"Polskie litery w pliku NOTATKI.TXT wyglądają na zapisane w ISO-8859-2, a nie w "
          "WIN1250.\rCzy na pewno konwertować z WIN1250?"},
         {Doubt::OtherEncoding}},
        // German written in Windows-1250 reads in CP-852 as words no Polish would spell.
        {"another language",
         Made("NOTATKI.TXT", Choice(tdCalyPlik, standard, k852, kWin))
             .Lines("M\xE4"
                    "dchen B\xE4"
                    "cker K\xE4"
                    "se H\xE4"
                    "nde sp\xE4"
                    "t",
                    1),
         Choice(tdCalyPlik, standard, k852, kWin),
         {"Nie wszystkie litery w pliku NOTATKI.TXT wyglądają na polskie litery zapisane w "
          "CP-852.\rCzy na pewno konwertować z CP-852?"},
         {Doubt::NotPolishInSource}},
        {"not a text",
         Made("DANE.BIN", whole).Lines(std::string("\x01\x02\0\0abc", 7), 3).Fit(tdAdresy, 0.1),
         whole,
         {"Plik DANE.BIN nie wygląda na plik tekstowy: ma bajty sterujące, jakich w tekście nie "
          "ma.\rCzy na pewno konwertować go w całości jako tekst?"},
         {Doubt::NotText}},
        {"records as a whole text",
         Made("ADRESY.REK", whole)
             .Lines(std::string("\x05Jan\0\0", 6), 3)
             .Fit(tdAdresy, 0.2)
             .Fit(tdSprzedaz, 0.9, true),
         whole,
         {"Plik ADRESY.REK wygląda na plik rekordów typu tdSprzedaz wersji EKSPORT+UE, a nie na "
          "tekst.\rCzy na pewno konwertować go w całości jako tekst?"},
         {Doubt::RecordFile}},
        {"the other edition",
         Made("ADRESY.REK", adresy).Fit(tdAdresy, 0.1).Fit(tdAdresy, 1, true),
         adresy,
         {"Plik ADRESY.REK wygląda na plik typu tdAdresy wersji EKSPORT+UE, a nie wersji "
          "standardowej.\rCzy na pewno go konwertować?"},
         {Doubt::OtherEdition}},
        {"the other edition, from the export one",
         Made("FAKT.REK", Choice(tdSprzedaz, Edition::Export, kMaz, kWin))
             .Fit(tdSprzedaz, 0.3)
             .Fit(tdSprzedaz, 0.95, true),
         Choice(tdSprzedaz, Edition::Export, kMaz, kWin),
         {"Plik FAKT.REK wygląda na plik typu tdSprzedaz wersji standardowej, a nie wersji "
          "EKSPORT+UE.\rCzy na pewno go konwertować?"},
         {Doubt::OtherEdition}},
        {"a poor fit",
         Made("ADRESY.REK", adresy).Fit(tdAdresy, 0.3).Fit(tdBanki, 0.2),
         adresy,
         {"Plik ADRESY.REK nie wygląda na plik typu tdAdresy.\rCzy na pewno go konwertować?"},
         {Doubt::PoorFit}},
        {"a fair fit", Made("ADRESY.REK", adresy).Fit(tdAdresy, 0.5), adresy, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GuardQuestions(c.made.analysis, c.choice), c.questions) << c.name;
        std::vector<Doubt> doubts;
        // Only the doubt of each finding is kept, so the comparison checks which doubts appear and
        // in what order.
        for (const GuardFinding& finding : GuardFindings(c.made.analysis, c.choice)) {
            doubts.push_back(finding.doubt);
        }
        EXPECT_EQ(doubts, c.doubts) << c.name;
    }
}

// A file shorter than one record would come out empty.
TEST(Guard, AFileShorterThanARecord) {
    const ConversionChoice choice = Choice(tdSprzedaz, Edition::Export, kMaz, kWin);
    Made made("FAKT.REK", choice);
    // 100 bytes with no whole record, and a ranking entry holding only the type with its fit left
    // at the default; the expected result is the poor-fit question for tdSprzedaz.
    made.analysis.size = 100;
    made.analysis.records = 0;
    made.analysis.ranking.push_back({.type = tdSprzedaz});
    EXPECT_EQ(
        GuardQuestions(made.analysis, choice),
        std::vector<std::string>{
            "Plik FAKT.REK nie wygląda na plik typu tdSprzedaz.\rCzy na pewno go konwertować?"});
}

// With the encoding taken from the file, one of the three is taken, and anything else skips the
// file with the reason.
TEST(Guard, TheSourceFromTheFile) {
    // SourceFromFile either picks a source charset, with whyNot left empty, or leaves from empty
    // and gives the reason the file is skipped. Here only Mazovia letters yield a source.
    const ConversionChoice whole = Choice(tdCalyPlik, Edition::Standard, kMaz, kWin);
    const std::string maz = FromUtf8("Zażółć gęślą jaźń", kMaz);
    const std::string win = FromUtf8("Zażółć gęślą jaźń", kWin);
    const struct {
        const char* name;
        Made made;
        std::optional<PlCharset> from;
        std::string whyNot;
    } cases[] = {
        {"Mazovia", Made("A.TXT", whole).Lines(maz, 2), kMaz, ""},
        {"the target",
         Made("A.TXT", whole).Lines(win, 2),
         {},
         "Polskie litery pliku A.TXT są już zapisane w WIN1250: pominięto go."},
        {"UTF-8",
         Made("A.TXT", whole).Lines("Łódź", 1),
         {},
         "Polskie litery pliku A.TXT są zapisane w UTF-8, którego program nie konwertuje: "
         "pominięto go."},
        {"mixed",
         Made("A.TXT", whole).Lines(maz, 3).Lines(win, 2),
         {},
         "Plik A.TXT wygląda na częściowo przekonwertowany: 2 z 5 wierszy są już w WIN1250. "
         "Pominięto go."},
        {"no letters",
         Made("A.TXT", whole).Lines("Kowalski", 2),
         {},
         "Nie da się rozpoznać, w jakim kodowaniu są polskie litery pliku A.TXT: pominięto go."},
        {"not a text",
         Made("A.BIN", whole).Lines(std::string("\0\0\x01", 3), 2),
         {},
         "Plik A.BIN nie wygląda na plik tekstowy: ma bajty sterujące, jakich w tekście nie ma. "
         "Pominięto go."},
    };
    for (const auto& c : cases) {
        // WIN1250 is passed as the target, which is why letters already in WIN1250 are skipped as
        // converted, and why the mixed case reports 2 of 5 lines as done.
        const SourceFromLetters source = SourceFromFile(c.made.analysis, kWin);
        EXPECT_EQ(source.from, c.from) << c.name;
        EXPECT_EQ(source.whyNot, c.whyNot) << c.name;
    }
}

TEST(Guard, TheAnalysisMustBeOfTheChoice) {
    GuardCase c{
        "", "ADRESY.REK", kMaz, {{tdAdresy, 1.0}}, Choice(tdAdresy, Edition::Standard, kMaz, k852),
        {}};
    FileAnalysis analysis = AnalysisOf(c);
    analysis.type = tdSprzedaz;
    // The type differs from the choice's tdAdresy, so GuardQuestions refuses the analysis.
    EXPECT_THROW(GuardQuestions(analysis, c.choice), std::invalid_argument);
    // The type is restored first, so the second throw can come only from the export edition
    // differing from the chosen standard one.
    analysis.type = tdAdresy;
    analysis.edition = Edition::Export;
    EXPECT_THROW(GuardQuestions(analysis, c.choice), std::invalid_argument);
}

}  // namespace
}  // namespace konwpl
