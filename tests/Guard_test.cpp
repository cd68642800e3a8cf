#include "convert/Guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "charset/CodePages.h"

namespace konwpl {
namespace {

constexpr PlCharset kMaz = PlCharset::Mazovia;
constexpr PlCharset k852 = PlCharset::CP852;
constexpr PlCharset kWin = PlCharset::Win1250;

// The three questions, for the file of the examples in the program's documentation.
std::string Converted(const std::string& file = "ADRESY.REK") {
    return "Plik " + file +
           " wygląda na już przekonwertowany do CP-852.\rCzy na pewno konwertować go ponownie?";
}
const std::string kWindows =
    "Polskie litery w pliku ADRESY.REK wyglądają na zapisane w WIN1250, a nie w "
    "MAZovia.\rCzy na pewno konwertować z MAZovia?";
const std::string kSales =
    "Plik FAKT2008.REK nie wygląda na plik typu tdAdresy (bardziej pasuje tdSprzedaz).\rCzy na "
    "pewno go konwertować?";

ConversionChoice Choice(TTypDokumentu type, Edition edition, PlCharset from, PlCharset to) {
    return {OperationOf(type, edition), from, to};
}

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
    std::vector<std::string> questions;
};

// The analysis of the file made for the chosen operation.
FileAnalysis AnalysisOf(const GuardCase& c) {
    const Operation& operation = c.choice.operation;
    FileAnalysis analysis;
    analysis.path = std::filesystem::path("dane") / c.file;
    analysis.type = operation.kind == OperationKind::Records ? operation.type : tdCalyPlik;
    analysis.edition = operation.edition;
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
        EXPECT_EQ(GuardQuestions(AnalysisOf(c), c.choice), c.questions) << c.name;
    }
}

TEST(Guard, TheAnalysisMustBeOfTheChoice) {
    GuardCase c{
        "", "ADRESY.REK", kMaz, {{tdAdresy, 1.0}}, Choice(tdAdresy, Edition::Standard, kMaz, k852),
        {}};
    FileAnalysis analysis = AnalysisOf(c);
    analysis.type = tdSprzedaz;
    EXPECT_THROW(GuardQuestions(analysis, c.choice), std::invalid_argument);
    analysis.type = tdAdresy;
    analysis.edition = Edition::Export;
    EXPECT_THROW(GuardQuestions(analysis, c.choice), std::invalid_argument);
}

}  // namespace
}  // namespace konwpl
