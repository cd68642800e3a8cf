/*
 * Works out which doubts to raise before converting a file, from its FileAnalysis and the chosen
 * conversion. GuardFindings checks the letters through LetterFindings and, for record operations,
 * the record type through TypeFindings; each adds at most one finding, a statement and a question
 * joined by '\r'. GuardQuestions keeps only the question texts. SourceFromFile picks the source
 * charset from the letters for a folder run. When it cannot, it gives a reason to skip the file,
 * reusing LetterFindings' wording cut before the question.
 */
#include "convert/Guard.h"

#include <algorithm>
#include <stdexcept>

#include "convert/PathNames.h"

namespace konwpl {

namespace {

std::string Name(TTypDokumentu type) {
    return std::string(TypeName(type));
}

std::string Name(PlCharset charset) {
    return std::string(CharsetName(charset));
}

// "wersji EKSPORT+UE", "wersji standardowej".
std::string EditionText(Edition edition) {
    return edition == Edition::Export ? "wersji EKSPORT+UE" : "wersji standardowej";
}

// Any edition other than Standard maps to Standard.
Edition OtherEdition(Edition edition) {
    return edition == Edition::Standard ? Edition::Export : Edition::Standard;
}

// Takes the front of a ranking as its best fit; an empty ranking gives null.
const LayoutFit* Best(const std::vector<LayoutFit>& ranking) {
    return ranking.empty() ? nullptr : &ranking.front();
}

// A missing fit counts as 0, so comparisons need no null checks.
double FitOrZero(const LayoutFit* fit) {
    return fit == nullptr ? 0.0 : fit->fit;
}

// "10 z 20 rekordów", "3 z 22 przejrzanych wierszy": parts of a mixed file, of those read
// (all of the file's, or those of its samples).
std::string PartsOf(const FileAnalysis& analysis, std::uint64_t count, std::uint64_t of) {
    // " przejrzanych" is added when fewer bytes were read than the file holds, as with sampling;
    // three of 22 sampled lines read "3 z 22 przejrzanych wierszy".
    return std::to_string(count) + " z " + std::to_string(of) +
           (analysis.bytesRead < analysis.size ? " przejrzanych" : "") +
           (analysis.WholeText() ? " wierszy" : " rekordów");
}

// The verb after such a count: "2 z 20 rekordów są", "5 z 20 rekordów jest".
std::string IsOrAre(std::uint64_t count) {
    // Uses the same ending rule as PolishCount, with 1 taking " jest": 2 and 22 give " są", while
    // 5 and 12 give " jest".
    const std::uint64_t last = count % 10;
    const bool few = last >= 2 && last <= 4 && (count % 100 < 12 || count % 100 > 14);
    return few ? " są" : " jest";
}

std::string MixedQuestion(const FileAnalysis& analysis, const EncodingVerdict& verdict,
                          const std::string& name, const ConversionChoice& choice) {
    const TextEncoding target = EncodingOf(choice.to);
    // When the target encoding is among the parts, the file is described as partly converted,
    // citing how many parts are already in the target. Otherwise all the parts are listed.
    if (verdict.Present(target)) {
        return "Plik " + name + " wygląda na częściowo przekonwertowany: " +
               PartsOf(analysis, verdict.partsIn[PartIndex(target)], verdict.parts) +
               IsOrAre(verdict.partsIn[PartIndex(target)]) + " już w " + Name(choice.to) +
               ".\rCzy na pewno go konwertować?";
    }
    return "Polskie litery w pliku " + name +
           " wyglądają na zapisane w kilku standardach: " + MixedParts(analysis, verdict) +
           ".\rCzy na pewno konwertować z " + Name(choice.from) + "?";
}

// Letters that read as Polish in another encoding and not in `from`, enough to tell: those of
// ISO-8859-2 against Windows-1250 however few (the one ą that Windows-1250 would leave as ±).
bool OtherLettersThere(const LetterStats& letters, PlCharset from) {
    // Enough UTF-8 letters to reach kVerdictLead count on their own.
    if (letters.Utf8().letters >= kVerdictLead) {
        return true;
    }
    if (from == PlCharset::Win1250 && letters.Iso8859_2Lead() > 0) {
        return true;
    }
    // Any other charset must lead `from` by kPartLead and show varied evidence before it counts.
    for (const PlCharset other : kPlCharsets) {
        if (other != from && letters.Lead(other, from) >= kPartLead &&
            letters.Evidence(other).Varied()) {
            return true;
        }
    }
    return false;
}

// The findings about the letters.
void LetterFindings(const FileAnalysis& analysis, const ConversionChoice& choice,
                    const std::string& name, std::vector<GuardFinding>& findings) {
    const EncodingVerdict verdict = analysis.Encoding();
    switch (verdict.encoding) {
        // If the best fit of either edition reaches kRecordFileFit, the file is described as
        // records of that type. The other edition is named only when it fits strictly better; a
        // tie names the chosen edition.
        case TextEncoding::NotText: {
            const LayoutFit* same = Best(analysis.ranking);
            const LayoutFit* other = Best(analysis.otherEdition);
            if (std::max(FitOrZero(same), FitOrZero(other)) >= kRecordFileFit) {
                const bool otherWins = FitOrZero(other) > FitOrZero(same);
                const LayoutFit& best = otherWins ? *other : *same;
                findings.push_back(
                    {Doubt::RecordFile,
                     "Plik " + name + " wygląda na plik rekordów typu " + Name(best.type) +
                         (otherWins ? " " + EditionText(OtherEdition(choice.operation.edition))
                                    : "") +
                         ", a nie na tekst.\rCzy na pewno konwertować go w całości jako tekst?"});
            } else {
                findings.push_back(
                    {Doubt::NotText, "Plik " + name +
                                         " nie wygląda na plik tekstowy: ma bajty sterujące, "
                                         "jakich w tekście nie ma.\rCzy na pewno konwertować go "
                                         "w całości jako tekst?"});
            }
            return;
        }
        case TextEncoding::Mixed:
            findings.push_back(
                {Doubt::PartlyConverted, MixedQuestion(analysis, verdict, name, choice)});
            return;
        case TextEncoding::None:
            // Letters that tell no encoding are asked about when the source's would be converted
            // and another encoding's letters are clearly there too (two encodings side by side),
            // or the source's are enough to tell and do not read as Polish (another language).
            if (const std::uint64_t letters = analysis.letters.Evidence(choice.from).letters;
                letters > 0 &&
                (OtherLettersThere(analysis.letters, choice.from) ||
                 (letters >= kFewLetters && !analysis.letters.LooksPolishIn(choice.from)))) {
                findings.push_back({Doubt::NotPolishInSource,
                                    "Nie wszystkie litery w pliku " + name +
                                        " wyglądają na polskie litery zapisane w " +
                                        Name(choice.from) + ".\rCzy na pewno konwertować z " +
                                        Name(choice.from) + "?"});
            }
            return;
        default:
            break;
    }
    // A single recognised encoding raises a doubt if it equals the target (already converted) or
    // differs from the source. When it matches the source, nothing is added.
    if (verdict.encoding == EncodingOf(choice.to)) {
        findings.push_back({Doubt::ConvertedAlready,
                            "Plik " + name + " wygląda na już przekonwertowany do " +
                                Name(choice.to) + ".\rCzy na pewno konwertować go ponownie?"});
    } else if (verdict.encoding != EncodingOf(choice.from)) {
        findings.push_back(
            {Doubt::OtherEncoding, "Polskie litery w pliku " + name + " wyglądają na zapisane w " +
                                       std::string(EncodingName(verdict.encoding)) + ", a nie w " +
                                       Name(choice.from) + ".\rCzy na pewno konwertować z " +
                                       Name(choice.from) + "?"});
    }
}

// The file is shorter than one record of `type` (converted, it would come out empty), or its
// layout fits it poorly while finding a text field filled; without any text to cover (numbers
// and codes only), by the fields' validity alone.
bool PoorFit(const FileAnalysis& analysis, TTypDokumentu type) {
    // Records of 0 with a nonzero size means the file is shorter than one record.
    if (analysis.records == 0 && analysis.size > 0) {
        return true;
    }
    const auto own = std::find_if(analysis.ranking.begin(), analysis.ranking.end(),
                                  [&](const LayoutFit& fit) { return fit.type == type; });
    // A type missing from the ranking, or with no filled field, raises no doubt.
    if (own == analysis.ranking.end() || own->filledFields == 0) {
        return false;
    }
    // Without text bytes, validity stands in for the fit; it is scaled by kIncompleteRecordFactor
    // when the records are not whole.
    const double fit = own->textBytes > 0
                           ? own->fit
                           : own->validity * (own->wholeRecords ? 1 : kIncompleteRecordFactor);
    return fit < kPoorFit;
}

// The finding about the record type: the other edition, another type, or a poor fit.
void TypeFindings(const FileAnalysis& analysis, const ConversionChoice& choice,
                  const std::string& name, std::vector<GuardFinding>& findings) {
    const TTypDokumentu type = choice.operation.type;
    const double chosen = FitOf(analysis, type);
    const LayoutFit* other = Best(analysis.otherEdition);
    // The best fitting type of this edition other than the chosen one.
    const LayoutFit* better = nullptr;
    // Takes the first ranked type other than the chosen one as the nearest rival within this
    // edition.
    for (const LayoutFit& fit : analysis.ranking) {
        if (fit.type != type) {
            better = &fit;
            break;
        }
    }
    // The other edition wins only if it beats the chosen type by kClearlyBetterFit and also beats
    // that rival. Failing that, a rival clearly better by the same margin is named. Only then is a
    // poor fit checked, so at most one of the three doubts is added.
    if (FitOrZero(other) >= chosen + kClearlyBetterFit && FitOrZero(other) > FitOrZero(better)) {
        findings.push_back(
            {Doubt::OtherEdition, "Plik " + name + " wygląda na plik typu " + Name(other->type) +
                                      " " + EditionText(OtherEdition(choice.operation.edition)) +
                                      ", a nie " + EditionText(choice.operation.edition) +
                                      ".\rCzy na pewno go konwertować?"});
    } else if (FitOrZero(better) >= chosen + kClearlyBetterFit) {
        findings.push_back({Doubt::OtherType, "Plik " + name + " nie wygląda na plik typu " +
                                                  Name(type) + " (bardziej pasuje " +
                                                  Name(better->type) +
                                                  ").\rCzy na pewno go konwertować?"});
    } else if (PoorFit(analysis, type)) {
        findings.push_back({Doubt::PoorFit, "Plik " + name + " nie wygląda na plik typu " +
                                                Name(type) + ".\rCzy na pewno go konwertować?"});
    }
}

}  // namespace

// Lists the parts as LettersText does, but the first one uses PartsOf's wording, so sampled files
// say "przejrzanych".
std::string MixedParts(const FileAnalysis& analysis, const EncodingVerdict& verdict) {
    std::string parts;
    for (std::size_t e = 0; e < kPartEncodings; ++e) {
        const auto encoding = static_cast<TextEncoding>(e);
        if (!verdict.Present(encoding)) {
            continue;
        }
        parts += parts.empty() ? PartsOf(analysis, verdict.partsIn[e], verdict.parts)
                               : ", " + std::to_string(verdict.partsIn[e]);
        parts += " w " + std::string(EncodingName(encoding));
    }
    return parts;
}

std::vector<GuardFinding> GuardFindings(const FileAnalysis& analysis,
                                        const ConversionChoice& choice) {
    std::vector<GuardFinding> findings;
    const Operation& operation = choice.operation;
    // No doubt arises when nothing is converted or when the source equals the target.
    if (!operation.Converts() || choice.from == choice.to) {
        return findings;
    }
    // The analysis must match the operation's type and edition; otherwise its fits would describe
    // another layout.
    if (analysis.type != operation.type || analysis.edition != operation.edition) {
        throw std::invalid_argument("the analysis was made for another type or edition");
    }
    const std::string name = DisplayPath(analysis.path.filename());
    LetterFindings(analysis, choice, name, findings);
    // Type doubts apply only to record operations, not to whole-text files.
    if (operation.kind == OperationKind::Records) {
        TypeFindings(analysis, choice, name, findings);
    }
    return findings;
}

std::vector<std::string> GuardQuestions(const FileAnalysis& analysis,
                                        const ConversionChoice& choice) {
    std::vector<std::string> questions;
    // Questions keep the order of the findings: the letters first, then the type.
    for (GuardFinding& finding : GuardFindings(analysis, choice)) {
        questions.push_back(std::move(finding.question));
    }
    return questions;
}

SourceFromLetters SourceFromFile(const FileAnalysis& analysis, PlCharset to) {
    const EncodingVerdict verdict = analysis.Encoding();
    const std::string name = DisplayPath(analysis.path.filename());
    // A single convertible charset becomes the source, unless it is already the target, in which
    // case the file is skipped.
    if (const std::optional<PlCharset> from = verdict.Charset()) {
        if (*from == to) {
            return {std::nullopt, "Polskie litery pliku " + name + " są już zapisane w " +
                                      Name(to) + ": pominięto go."};
        }
        return {from, {}};
    }
    switch (verdict.encoding) {
        // These encodings are recognised but have no charset to convert from, so the file is
        // skipped.
        case TextEncoding::Utf8:
        case TextEncoding::Iso8859_2:
            return {std::nullopt, "Polskie litery pliku " + name + " są zapisane w " +
                                      std::string(EncodingName(verdict.encoding)) +
                                      ", którego program nie konwertuje: pominięto go."};
        case TextEncoding::Mixed:
        case TextEncoding::NotText: {
            // What the question would say, with the file skipped instead.
            ConversionChoice choice{OperationOf(analysis.type, analysis.edition), to, to};
            std::vector<GuardFinding> findings;
            // The source is set to a charset other than the target so that the choice reads as a
            // conversion. Its name appears only after '\r', which is cut off.
            choice.from = to == PlCharset::Mazovia ? PlCharset::CP852 : PlCharset::Mazovia;
            LetterFindings(analysis, choice, name, findings);
            // For Mixed and NotText, LetterFindings pushes a finding in every branch, so front()
            // exists.
            std::string why = findings.front().question;
            // Keeps the statement before '\r' and drops the question.
            why = why.substr(0, why.find('\r'));
            return {std::nullopt, why + " Pominięto go."};
        }
        default:
            return {std::nullopt,
                    "Nie da się rozpoznać, w jakim kodowaniu są polskie litery pliku " + name +
                        ": pominięto go."};
    }
}

}  // namespace konwpl
