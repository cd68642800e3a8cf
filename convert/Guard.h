// Guard: the questions to ask before a file is converted when it does not look like what the
// user chose. A pure function of a file's analysis and the user's choice, so that anyone who
// plans a conversion (the batch driver, a plan of a whole folder) learns whether to ask and why
// without asking anything; the batch driver asks each question (DialogTopic::Doubt) and skips
// the file on No.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "charset/PlLetters.h"
#include "convert/FileAnalysis.h"
#include "convert/Operation.h"
#include "records/REKORDY.h"

namespace konwpl {

// What the user chose for a file: the operation of the type and edition chosen (the file's plan
// holds it), and the two encodings.
struct ConversionChoice {
    Operation operation;
    PlCharset from = PlCharset::Mazovia;
    PlCharset to = PlCharset::CP852;
};

// Why a file is asked about.
enum class Doubt : std::uint8_t {
    ConvertedAlready,   // its letters are in the target encoding already
    OtherEncoding,      // in another encoding than the source (UTF-8 and ISO-8859-2 too)
    NotPolishInSource,  // no verdict, and in the source encoding its letters do not look Polish
    PartlyConverted,    // letters of two encodings in different records or lines
    NotText,            // chosen as a whole text, it has control bytes that text does not have
    RecordFile,         // chosen as a whole text, it fits a record layout
    OtherEdition,       // a layout of the other edition fits it clearly better
    OtherType,          // another type's layout fits it clearly better
    PoorFit,            // the chosen type's layout fits it poorly, and no other fits better
};

struct GuardFinding {
    Doubt doubt;
    std::string question;  // Polish, lines broken with a single '\r'
};

// Another type fits the file clearly better than the chosen one when it fits it by at least this
// much better.
inline constexpr double kClearlyBetterFit = 0.25;
// The chosen type fits the file poorly below this fit (a file of its own type with a few bytes
// more than whole records fits it ½), when the layout finds any text field filled.
inline constexpr double kPoorFit = 0.4;
// A whole text that is not a text is a record file when a layout fits it at least this well.
inline constexpr double kRecordFileFit = 0.5;
// A conversion that would change fewer letters than this is never asked about the letters alone:
// they are too few to tell anything.
inline constexpr std::uint64_t kFewLetters = 5;

// The findings for one file, in the order to ask them; none when all looks as chosen. Nothing
// is found for an operation that converts nothing (the copy, a type without a converter), or when
// source and target are one encoding. `analysis` must have been made for the chosen operation
// (AnalyseFile(path, choice.operation)); questions name the file by its file name.
std::vector<GuardFinding> GuardFindings(const FileAnalysis& analysis,
                                        const ConversionChoice& choice);

// The records or lines of a mixed file in each of its encodings, in Polish: "5 z 7 wierszy w
// MAZovia, 2 w WIN1250".
std::string MixedParts(const FileAnalysis& analysis, const EncodingVerdict& verdict);

// The questions of those findings.
std::vector<std::string> GuardQuestions(const FileAnalysis& analysis,
                                        const ConversionChoice& choice);

// The encoding to convert a file from when it is taken from its own letters (konwpl-cli's --from
// auto), or, when there is none to take or the letters are in `to` already, why: a message
// ending in "pominięto go".
struct SourceFromLetters {
    std::optional<PlCharset> from;
    std::string whyNot;
};
SourceFromLetters SourceFromFile(const FileAnalysis& analysis, PlCharset to);

}  // namespace konwpl
