#include "convert/Guard.h"

#include <optional>
#include <stdexcept>

#include "convert/PathNames.h"

namespace konwpl {

namespace {

// The type that fits the file clearly better than `chosen`, if one does.
std::optional<TTypDokumentu> BetterType(const FileAnalysis& analysis, TTypDokumentu chosen) {
    const double chosenFit = FitOf(analysis, chosen);
    for (const LayoutFit& fit : analysis.ranking) {
        if (fit.type != chosen) {
            // The ranking is best first: the first other type is the best other one.
            if (fit.fit >= chosenFit + kClearlyBetterFit) {
                return fit.type;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> GuardQuestions(const FileAnalysis& analysis,
                                        const ConversionChoice& choice) {
    std::vector<std::string> questions;
    const Operation& operation = choice.operation;
    if (!operation.Converts() || choice.from == choice.to) {
        return questions;
    }
    if (analysis.type != operation.type || analysis.edition != operation.edition) {
        throw std::invalid_argument("the analysis was made for another type or edition");
    }
    const std::optional<PlCharset> verdict = analysis.letters.Verdict();
    const std::string name = DisplayPath(analysis.path.filename());
    if (!verdict) {
        // The letters say nothing; the layout may still: a file read through the wrong layout
        // often shows no letters at all.
    } else if (*verdict == choice.to) {
        questions.push_back("Plik " + name + " wygląda na już przekonwertowany do " +
                            std::string(CharsetName(choice.to)) +
                            ".\rCzy na pewno konwertować go ponownie?");
    } else if (*verdict != choice.from) {
        questions.push_back("Polskie litery w pliku " + name + " wyglądają na zapisane w " +
                            std::string(CharsetName(*verdict)) + ", a nie w " +
                            std::string(CharsetName(choice.from)) +
                            ".\rCzy na pewno konwertować z " +
                            std::string(CharsetName(choice.from)) + "?");
    }
    if (operation.kind == OperationKind::Records) {
        if (const std::optional<TTypDokumentu> better = BetterType(analysis, operation.type)) {
            questions.push_back("Plik " + name + " nie wygląda na plik typu " +
                                std::string(TypeName(operation.type)) + " (bardziej pasuje " +
                                std::string(TypeName(*better)) +
                                ").\rCzy na pewno go konwertować?");
        }
    }
    return questions;
}

}  // namespace konwpl
