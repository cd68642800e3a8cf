#include "convert/Guard.h"

#include <optional>
#include <stdexcept>

#include "convert/PathNames.h"

namespace konwpl {

namespace {

std::string NameOf(PlCharset charset) {
    switch (charset) {
        case PlCharset::CP852:
            return std::string(kCharsetNames[0]);
        case PlCharset::Mazovia:
            return std::string(kCharsetNames[1]);
        case PlCharset::Win1250:
            return std::string(kCharsetNames[2]);
    }
    return {};
}

bool Converts(TTypDokumentu type, Edition edition) {
    return type == tdCalyPlik || LayoutFor(type, edition) != nullptr;
}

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
    if (!Converts(choice.type, choice.edition) || choice.from == choice.to) {
        return questions;
    }
    if (analysis.type != choice.type || analysis.edition != choice.edition) {
        throw std::invalid_argument("the analysis was made for another type or edition");
    }
    const std::optional<PlCharset> verdict = analysis.letters.Verdict();
    if (!verdict) {
        return questions;
    }
    const std::string name = DisplayPath(analysis.path.filename());
    if (*verdict == choice.to) {
        questions.push_back("Plik " + name + " wygląda na już przekonwertowany do " +
                            NameOf(choice.to) + ".\rCzy na pewno konwertować go ponownie?");
    } else if (*verdict != choice.from) {
        questions.push_back("Polskie litery w pliku " + name + " wyglądają na zapisane w " +
                            NameOf(*verdict) + ", a nie w " + NameOf(choice.from) +
                            ".\rCzy na pewno konwertować z " + NameOf(choice.from) + "?");
    }
    if (choice.type != tdCalyPlik) {
        if (const std::optional<TTypDokumentu> better = BetterType(analysis, choice.type)) {
            questions.push_back("Plik " + name + " nie wygląda na plik typu " +
                                std::string(TypeName(choice.type)) + " (bardziej pasuje " +
                                std::string(TypeName(*better)) +
                                ").\rCzy na pewno go konwertować?");
        }
    }
    return questions;
}

}  // namespace konwpl
