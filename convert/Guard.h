// Guard: the questions to ask before a file is converted when it does not look like what the
// user chose: already in the target encoding, in another encoding than the source, or of
// another record type. A pure function of a file's analysis and the user's choice; the batch
// driver asks each question (DialogTopic::Doubt) and skips the file on No.
#pragma once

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

// Another type fits the file clearly worse than the chosen one when it fits it by at least this
// much better.
inline constexpr double kClearlyBetterFit = 0.25;

// The Yes/No questions for one file, in Polish, lines broken with a single '\r', in the order
// to ask them; none when all looks as chosen. Nothing is asked for an operation that converts
// nothing (the copy, a type without a converter), or when source and target are one encoding;
// nothing about the encoding when the letters give no verdict, nothing about the type for a
// whole text. `analysis` must have been made for the chosen operation
// (AnalyseFile(path, choice.operation)); questions name the file by its file name.
std::vector<std::string> GuardQuestions(const FileAnalysis& analysis,
                                        const ConversionChoice& choice);

}  // namespace konwpl
