#include "convert/FolderPlan.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "convert/FileAnalysis.h"
#include "convert/FilePreview.h"
#include "convert/Guard.h"
#include "convert/PathNames.h"
#include "convert/files/AtomicWrite.h"
#include "convert/files/FileError.h"
#include "convert/files/FileFacts.h"
#include "convert/files/InputFile.h"
#include "records/FileNames.h"
#include "records/LayoutFit.h"

namespace konwpl {

namespace fs = std::filesystem;

namespace {

// The types are told from the first bytes of a file, as the analysis ranks them.
constexpr std::size_t kRankBytes = kAnalysisBlock;

Edition OtherEdition(Edition edition) {
    return edition == Edition::Standard ? Edition::Export : Edition::Standard;
}

// Whether a type's records differ between the editions (the seven larger export records).
bool EditionMatters(TTypDokumentu type) {
    return LayoutFor(type, Edition::Standard) != LayoutFor(type, Edition::Export);
}

std::string Name(const fs::path& name) {
    return DisplayPath(name);
}

std::string TypeText(TTypDokumentu type) {
    return std::string(TypeName(type));
}

std::string CharsetText(PlCharset charset) {
    return std::string(CharsetName(charset));
}

// The first line of a question, what it is about without asking, as a sentence of a reason:
// with its full stop, once.
std::string FirstSentence(const std::string& question) {
    const std::string line = question.substr(0, question.find('\r'));
    return line.ends_with('.') || line.ends_with('?') ? line : line + ".";
}

// The row of the same file, planned anew: only its name, where it is read and its facts kept.
FolderEntry Fresh(const FolderEntry& entry) {
    FolderEntry fresh;
    fresh.name = entry.name;
    fresh.file.source = entry.file.source;
    fresh.file.facts = entry.file.facts;
    return fresh;
}

void AddReason(FolderEntry& entry, const std::string& sentence) {
    if (!entry.reason.empty()) {
        entry.reason += ' ';
    }
    entry.reason += sentence;
}

// A type and an edition, with how well the file's records fit them.
struct Candidate {
    TTypDokumentu type = tdNone;
    Edition edition = Edition::Standard;
    double fit = 0;
};

// What the first pass learns of a file: the type its records fit, or none.
struct TypeGuess {
    std::optional<Candidate> best;
    bool unclear = false;  // types that fit alike, and the name does not decide
    std::string alike;     // their names, for the reason
};

std::vector<std::uint8_t> StartOf(const fs::path& path) {
    InputFile file(path);
    std::vector<std::uint8_t> start(
        static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), kRankBytes)));
    start.resize(file.Read(start));
    file.Close();
    return start;
}

// Every type of `edition`, and of the other edition the types whose records differ, best first.
std::vector<Candidate> Candidates(const std::vector<LayoutFit>& same,
                                  const std::vector<LayoutFit>& other, Edition edition) {
    std::vector<Candidate> candidates;
    for (const LayoutFit& fit : same) {
        candidates.push_back({fit.type, edition, fit.fit});
    }
    for (const LayoutFit& fit : other) {
        candidates.push_back({fit.type, OtherEdition(edition), fit.fit});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.fit > b.fit; });
    return candidates;
}

// The type that fits best, when one fits well enough to read the file as its records. Types
// that fit nearly as well (less than kClearlyBetterFit behind, the guard's own measure) are
// alike: the file's name then decides among them, and never otherwise.
TypeGuess Guess(const std::vector<Candidate>& candidates, const fs::path& name) {
    TypeGuess guess;
    if (candidates.empty() || candidates.front().fit < kReadAsBestFit) {
        return guess;
    }
    const Candidate& best = candidates.front();
    std::vector<Candidate> alike;
    for (const Candidate& candidate : candidates) {
        if (candidate.fit > best.fit - kClearlyBetterFit) {
            alike.push_back(candidate);
        }
    }
    guess.best = best;
    if (alike.size() == 1) {
        return guess;
    }
    const std::optional<TTypDokumentu> named = TypeOfFileName(Name(name));
    const auto byName = std::find_if(alike.begin(), alike.end(),
                                     [&](const Candidate& c) { return named && c.type == *named; });
    if (byName != alike.end()) {
        guess.best = *byName;
        return guess;
    }
    guess.unclear = true;
    for (const Candidate& candidate : alike) {
        const std::string text = TypeText(candidate.type);
        if (guess.alike.find(text) == std::string::npos) {
            guess.alike += (guess.alike.empty() ? "" : ", ") + text;
        }
    }
    return guess;
}

// Bytes that are Polish letters in some encoding: a conversion would change something.
bool HasLetters(const LetterStats& letters) {
    for (const PlCharset charset : kPlCharsets) {
        if (letters.Evidence(charset).letters > 0) {
            return true;
        }
    }
    return letters.Utf8().sequences > 0 || letters.Iso8859_2Evidence().letters > 0;
}

// The encoding to convert a mixed file from: the one of the three present that is not the
// target.
std::optional<PlCharset> MixedSource(const EncodingVerdict& verdict, PlCharset to) {
    for (const PlCharset charset : kPlCharsets) {
        if (charset != to && verdict.Present(EncodingOf(charset))) {
            return charset;
        }
    }
    return std::nullopt;
}

class Planner {
public:
    Planner(const FolderRequest& request, FolderPlan& plan) : request_(request), plan_(plan) {}

    // The first pass: what each file is, as far as its name and its first records tell.
    void Look(FolderEntry& entry, TypeGuess& guess);
    // The folder's edition, from the files whose records tell it.
    void ChooseEdition(const std::vector<TypeGuess>& guesses);
    // The second pass: the file read as its type, and what is done to it. True when that waits
    // for the encoding of the folder's other files (folderSource): its samples hold no letter.
    bool Plan(FolderEntry& entry, const TypeGuess& guess);
    // The same for the type, edition and encoding the user chose.
    void PlanChoice(FolderEntry& entry, TTypDokumentu type, Edition edition, PlCharset from);
    // Names that would become one after conversion (letter case), and one file under two names.
    void FindTwins();

    // The encoding most of the folder's files convert from, once their letters are read; until
    // then a file whose samples hold no letter waits (`deciding` false).
    std::optional<PlCharset> folderSource;
    bool deciding = false;

private:
    void Unneeded(FolderEntry& entry, const std::string& why);
    // False when the file waits for folderSource.
    bool PlanRecords(FolderEntry& entry, TTypDokumentu type, Edition edition, bool retry);
    void PlanUntyped(FolderEntry& entry);
    void PlanText(FolderEntry& entry);
    void Propose(FolderEntry& entry, FolderAction action);
    void Ask(FolderEntry& entry, std::uint16_t cause, const std::string& why);
    void CheckDestination(FolderEntry& entry);
    fs::path Source(const FolderEntry& entry) const { return plan_.folder / entry.name; }

    const FolderRequest& request_;
    FolderPlan& plan_;
};

void Planner::Look(FolderEntry& entry, TypeGuess& guess) {
    const std::string name = Name(entry.name);
    if (IsSideFile(entry.name)) {
        AddReason(entry, "Plik roboczy programu konwpl.");
        return;
    }
    if (IsBackupName(entry.name)) {
        AddReason(entry,
                  "Kopia zapasowa z wcześniejszej konwersji: nie jest konwertowana ani kopiowana.");
        return;
    }
    if (IsReportName(entry.name)) {
        AddReason(entry, "Raport programu konwpl.");
        return;
    }
    if (entry.file.facts.size == 0) {
        return;
    }
    const std::vector<std::uint8_t> start = StartOf(Source(entry));
    const std::uint64_t size = entry.file.facts.size;
    guess = Guess(Candidates(RankLayouts(start, size, request_.edition),
                             RankEditionLayouts(start, size, OtherEdition(request_.edition)),
                             request_.edition),
                  entry.name);
}

void Planner::ChooseEdition(const std::vector<TypeGuess>& guesses) {
    int standard = 0;
    int eksport = 0;
    for (const TypeGuess& guess : guesses) {
        if (guess.best && !guess.unclear && EditionMatters(guess.best->type)) {
            (guess.best->edition == Edition::Standard ? standard : eksport) += 1;
        }
    }
    plan_.edition = standard > eksport   ? Edition::Standard
                    : eksport > standard ? Edition::Export
                                         : request_.edition;
}

bool Planner::Plan(FolderEntry& entry, const TypeGuess& guess) {
    if (!entry.reason.empty()) {
        return false;  // konwpl's own files, the backups, a file that cannot be read: skipped
    }
    entry.file.source = Source(entry);
    if (entry.file.facts.size == 0) {
        Unneeded(entry, "Pusty plik: nie ma w nim czego konwertować.");
        return false;
    }
    if (!guess.best) {
        PlanUntyped(entry);
        return false;
    }
    const Edition edition = EditionMatters(guess.best->type) ? guess.best->edition : plan_.edition;
    if (!PlanRecords(entry, guess.best->type, edition, true)) {
        return true;
    }
    if (guess.unclear && entry.proposal == FolderAction::Convert) {
        Ask(entry, kTypeUnclear,
            "Pasuje jednakowo do typów " + guess.alike + ", a nazwa pliku nie rozstrzyga.");
    }
    return false;
}

// A file that needs no conversion: copied into another folder, left as it is in place.
void Planner::Unneeded(FolderEntry& entry, const std::string& why) {
    entry.from.reset();
    AddReason(entry, why + (plan_.inPlace ? " Zostaje bez zmian." : " Kopiowany bez zmian."));
    Propose(entry, plan_.inPlace ? FolderAction::Skip : FolderAction::Copy);
}

// The row's action, unless something makes it an Ask row; its file plan follows the action.
void Planner::Propose(FolderEntry& entry, FolderAction action) {
    entry.proposal = action;
    entry.action = entry.causes != 0 ? FolderAction::Ask : action;
    if (action == FolderAction::Copy) {
        entry.file = PrepareCopy(entry.name, plan_.folder, plan_.destination);
        entry.file.facts = FactsOf(Source(entry));
        entry.file.operation = OperationOf(tdNone, plan_.edition);
    } else if (action == FolderAction::Convert) {
        const FilePlan prepared = PrepareFiles(entry.name, plan_.folder, plan_.destination);
        const platform::FileFacts facts = entry.file.facts;
        const Operation operation = entry.file.operation;
        entry.file = prepared;
        entry.file.facts = facts;
        entry.file.operation = operation;
        entry.consents.overwrite = plan_.inPlace;
    }
    if (action != FolderAction::Skip) {
        CheckDestination(entry);
    }
}

void Planner::Ask(FolderEntry& entry, std::uint16_t cause, const std::string& why) {
    entry.causes |= cause;
    AddReason(entry, why);
    entry.action = FolderAction::Ask;
}

// What stands where the file will be written: an older backup in place, a file of that name in
// another folder.
void Planner::CheckDestination(FolderEntry& entry) {
    if (entry.file.InPlace()) {
        if (FileExists(*entry.file.backup)) {
            Ask(entry, kOlderBackup,
                "Istnieje już kopia zapasowa " + Name(entry.file.backup->filename()) +
                    " z wcześniejszej konwersji: ta konwersja ją zastąpi.");
        }
    } else if (FileExists(entry.file.destination)) {
        Ask(entry, kDestinationExists,
            "W katalogu docelowym jest już plik " + Name(entry.file.destination.filename()) +
                ": zostałby zastąpiony.");
    }
}

bool Planner::PlanRecords(FolderEntry& entry, TTypDokumentu type, Edition edition, bool retry) {
    const Operation operation = OperationOf(type, edition);
    entry.type = type;
    entry.edition = edition;
    entry.file.operation = operation;
    const FileAnalysis analysis = AnalyseFile(Source(entry), operation);
    entry.read = true;
    entry.encoding = analysis.Encoding();
    entry.lettersToConvert = HasLetters(analysis.letters);
    entry.droppedBytes = analysis.size % operation.layout->size;
    const PlCharset to = plan_.to;

    const std::optional<PlCharset> charset = entry.encoding.Charset();
    if (charset && *charset == to) {
        Unneeded(entry, "Polskie litery są już w " + CharsetText(to) + ".");
        return true;
    }
    if (!entry.lettersToConvert) {
        if (analysis.bytesRead < analysis.size && !deciding) {
            return false;
        }
        if (analysis.bytesRead == analysis.size || !folderSource) {
            Unneeded(entry, "Bez polskich liter: nie ma czego konwertować.");
            return true;
        }
        // Letters may still stand where the samples did not reach: they are those of the
        // folder's other files.
        entry.from = folderSource;
        AddReason(entry, "W przejrzanych częściach pliku nie ma polskich liter; konwertowany z " +
                             CharsetText(*folderSource) + ", jak pozostałe pliki katalogu.");
    } else if (charset) {
        entry.from = charset;
    }

    if (entry.encoding.encoding == TextEncoding::Mixed) {
        // Converted whole, the part in the target would be converted a second time: the user
        // chooses, and the encoding proposed is the other one.
        entry.from = MixedSource(entry.encoding, to);
        const ConversionChoice choice{operation, entry.from.value_or(to), to};
        for (const GuardFinding& finding : GuardFindings(analysis, choice)) {
            Ask(entry, kEncodingUnclear, FirstSentence(finding.question));
        }
    } else if (entry.from) {
        const ConversionChoice choice{operation, *entry.from, to};
        const std::vector<GuardFinding> findings = GuardFindings(analysis, choice);
        for (const GuardFinding& finding : findings) {
            // The file's records fit another type clearly better than the first bytes showed:
            // read as that type once more.
            if (retry &&
                (finding.doubt == Doubt::OtherType || finding.doubt == Doubt::OtherEdition)) {
                const TypeGuess better =
                    Guess(Candidates(analysis.ranking, analysis.otherEdition, edition), entry.name);
                if (better.best && better.best->type != type) {
                    entry = Fresh(entry);
                    const Edition next =
                        EditionMatters(better.best->type) ? better.best->edition : plan_.edition;
                    return PlanRecords(entry, better.best->type, next, false);
                }
            }
        }
        for (const GuardFinding& finding : findings) {
            Ask(entry, kDoubt, FirstSentence(finding.question));
        }
    } else if (entry.encoding.encoding == TextEncoding::Utf8 ||
               entry.encoding.encoding == TextEncoding::Iso8859_2) {
        Ask(entry, kEncodingUnclear,
            "Polskie litery są zapisane w " + std::string(EncodingName(entry.encoding.encoding)) +
                ", którego program nie konwertuje.");
    } else {
        Ask(entry, kEncodingUnclear,
            "Nie da się rozpoznać, w jakim standardzie są polskie litery (jest ich za mało albo "
            "nie wyglądają na polskie).");
    }
    if (entry.droppedBytes > 0) {
        Ask(entry, kDroppedBytes,
            "Za ostatnim pełnym rekordem jest jeszcze " + std::to_string(entry.droppedBytes) +
                " bajtów: konwersja ich nie przeniesie.");
    }
    Propose(entry, FolderAction::Convert);
    return true;
}

// No record layout fits the file well enough: a type without a converter named so, a record
// file whose name tells its type and whose records hold no text to tell it by, a text, or a
// file of no KV720 type.
void Planner::PlanUntyped(FolderEntry& entry) {
    const std::uint64_t size = entry.file.facts.size;
    if (const std::optional<TTypDokumentu> named = TypeOfFileName(Name(entry.name))) {
        const std::uint32_t recordSize = ExpectedRecordSize(*named);
        if (!OperationOf(*named, plan_.edition).Converts() && recordSize != 0 &&
            size % recordSize == 0) {
            entry.type = named;
            entry.edition = plan_.edition;
            Unneeded(entry, "Typ " + TypeText(*named) + " nie ma konwertera.");
            return;
        }
        for (const Edition edition : {plan_.edition, OtherEdition(plan_.edition)}) {
            const RecordLayout* layout = LayoutFor(*named, edition);
            if (layout == nullptr || size % layout->size != 0) {
                continue;
            }
            const FileAnalysis analysis = AnalyseFile(Source(entry), OperationOf(*named, edition));
            if (!HasLetters(analysis.letters) && analysis.bytesRead == analysis.size) {
                entry.type = named;
                entry.edition = edition;
                entry.read = true;
                entry.encoding = analysis.Encoding();
                Unneeded(entry, "Bez polskich liter: nie ma czego konwertować.");
                return;
            }
        }
    }
    PlanText(entry);
}

void Planner::PlanText(FolderEntry& entry) {
    const FileAnalysis analysis =
        AnalyseFile(Source(entry), OperationOf(tdCalyPlik, plan_.edition), false);
    entry.read = true;
    entry.encoding = analysis.Encoding();
    entry.lettersToConvert = HasLetters(analysis.letters);
    if (entry.encoding.encoding == TextEncoding::NotText) {
        AddReason(entry,
                  "Nie wygląda na plik danych KV720: nie pasuje do niego żaden typ rekordów.");
        entry.action = FolderAction::Skip;
        return;
    }
    const std::optional<PlCharset> charset = entry.encoding.Charset();
    if (!entry.lettersToConvert || (charset && *charset == plan_.to)) {
        AddReason(entry, "Plik tekstowy bez polskich liter do konwersji, a nie plik danych KV720.");
        entry.action = FolderAction::Skip;
        return;
    }
    // A text with letters to convert: the user may have it converted as a whole text.
    entry.type = tdCalyPlik;
    entry.edition = plan_.edition;
    entry.file.operation = OperationOf(tdCalyPlik, plan_.edition);
    entry.from = charset;
    Ask(entry, kTypeUnclear,
        "Plik tekstowy, a nie plik danych KV720" +
            (charset ? "; polskie litery w " + CharsetText(*charset) : std::string()) +
            ". Można go przekonwertować w całości jako tekst.");
    if (!charset) {
        entry.causes |= kEncodingUnclear;
    }
    Propose(entry, FolderAction::Convert);
}

void Planner::PlanChoice(FolderEntry& entry, TTypDokumentu type, Edition edition, PlCharset from) {
    entry = Fresh(entry);
    entry.file.facts = FactsOf(Source(entry));
    entry.reason = "Wybór użytkownika.";
    const Operation operation = OperationOf(type, edition);
    entry.type = type;
    entry.edition = edition;
    if (!operation.Converts() || from == plan_.to) {
        Unneeded(entry,
                 operation.Converts() ? "Bez konwersji: ten sam standard." : "Bez konwersji.");
    } else {
        entry.file.operation = operation;
        entry.from = from;
        const FileAnalysis analysis =
            AnalyseFile(Source(entry), operation, operation.kind == OperationKind::Records);
        entry.read = true;
        entry.encoding = analysis.Encoding();
        entry.lettersToConvert = HasLetters(analysis.letters);
        if (operation.layout != nullptr) {
            entry.droppedBytes = analysis.size % operation.layout->size;
        }
        for (const GuardFinding& finding : GuardFindings(analysis, {operation, from, plan_.to})) {
            AddReason(entry, FirstSentence(finding.question));
        }
        if (entry.droppedBytes > 0) {
            AddReason(entry, "Za ostatnim pełnym rekordem jest jeszcze " +
                                 std::to_string(entry.droppedBytes) +
                                 " bajtów: konwersja ich nie przeniesie.");
        }
        Propose(entry, FolderAction::Convert);
    }
    // The user has seen every reason: the row is agreed to as it stands.
    entry.consents.doubt = true;
    entry.consents.recordSize = true;
    entry.consents.replaceBackup = (entry.causes & kOlderBackup) != 0;
    entry.consents.overwrite = entry.consents.overwrite || (entry.causes & kDestinationExists);
    entry.causes = 0;
    entry.action = entry.proposal;
}

void Planner::FindTwins() {
    // One file under two names (hard links) is planned once, under its first name.
    std::map<platform::FileIdentity, const FolderEntry*> seen;
    for (FolderEntry& entry : plan_.entries) {
        if (entry.action == FolderAction::Skip && entry.proposal == FolderAction::Skip) {
            continue;
        }
        const auto [first, added] = seen.emplace(entry.file.facts.identity, &entry);
        if (!added) {
            entry.action = entry.proposal = FolderAction::Skip;
            entry.causes = 0;
            entry.reason = "To ten sam plik co " + Name(first->second->name) + ", pod inną nazwą.";
        }
    }
    // Names that differ only in letter case: converted, both would bear the upper-cased one.
    std::map<std::u8string, std::vector<FolderEntry*>> byName;
    for (FolderEntry& entry : plan_.entries) {
        if (entry.action != FolderAction::Skip || entry.proposal != FolderAction::Skip) {
            byName[UpperCaseText(entry.name.u8string())].push_back(&entry);
        }
    }
    for (auto& [upper, twins] : byName) {
        if (twins.size() < 2) {
            continue;
        }
        for (FolderEntry* entry : twins) {
            const FolderEntry* other = twins.front() == entry ? twins[1] : twins.front();
            Ask(*entry, kCaseTwin,
                "Nazwa różni się tylko wielkością liter od pliku " + Name(other->name) +
                    ": po konwersji oba nosiłyby jedną nazwę.");
        }
    }
}

bool SortsBefore(const FolderEntry& a, const FolderEntry& b) {
    const std::u8string x = UpperCaseText(a.name.u8string());
    const std::u8string y = UpperCaseText(b.name.u8string());
    return x != y ? x < y : a.name.u8string() < b.name.u8string();
}

}  // namespace

std::string_view ActionName(FolderAction action) {
    switch (action) {
        case FolderAction::Convert:
            return "convert";
        case FolderAction::Copy:
            return "copy";
        case FolderAction::Skip:
            return "skip";
        case FolderAction::Ask:
            return "ask";
    }
    return {};
}

bool FolderEntry::CanAccept() const {
    if (action != FolderAction::Ask || (causes & (kTypeUnclear | kEncodingUnclear)) != 0) {
        return false;
    }
    return proposal == FolderAction::Copy || (proposal == FolderAction::Convert && from);
}

std::size_t FolderPlan::Count(FolderAction action) const {
    return static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [&](const FolderEntry& e) { return e.action == action; }));
}

bool IsReportName(const fs::path& name) {
    // konwpl-raport-YYYYMMDD-HHMMSS.txt, with -N before .txt for the Nth report of one second.
    const std::u8string text = name.filename().u8string();
    const std::u8string head = u8"konwpl-raport-";
    const auto digits = [](std::u8string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(),
                                            [](char8_t c) { return c >= u8'0' && c <= u8'9'; });
    };
    if (!text.starts_with(head) || !text.ends_with(u8".txt") || text.size() < head.size() + 19) {
        return false;
    }
    const std::u8string_view rest = std::u8string_view(text).substr(head.size());
    const std::u8string_view number = rest.substr(15, rest.size() - 15 - 4);
    return digits(rest.substr(0, 8)) && rest[8] == u8'-' && digits(rest.substr(9, 6)) &&
           (number.empty() || (number.front() == u8'-' && digits(number.substr(1))));
}

FolderPlan PlanFolder(const FolderRequest& request, BatchProgress& progress) {
    FolderPlan plan;
    plan.folder = request.folder;
    plan.to = request.to;
    plan.edition = request.edition;
    plan.destination = request.destination.empty() ? request.folder : request.destination;
    {
        std::error_code error;
        plan.inPlace =
            request.destination.empty() || fs::equivalent(plan.folder, plan.destination, error);
    }

    std::error_code error;
    for (fs::directory_iterator it(plan.folder, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path name = it->path().filename();
        const platform::FileFacts facts = FactsOf(it->path());
        if (facts.kind != platform::FileKind::Regular) {
            continue;  // folders, devices, pipes: not files to convert
        }
        FolderEntry entry;
        entry.name = name;
        entry.file.source = it->path();
        entry.file.facts = facts;
        plan.entries.push_back(std::move(entry));
    }
    if (error) {
        throw FileError(FileError::Step::Look, plan.folder, error);
    }
    std::sort(plan.entries.begin(), plan.entries.end(), SortsBefore);

    Planner planner(request, plan);
    const std::size_t count = plan.entries.size();
    std::vector<TypeGuess> guesses(count);
    for (std::size_t i = 0; i < count; ++i) {
        FolderEntry& entry = plan.entries[i];
        progress.FileStarted(i, count, entry.file.source, entry.file.facts.size);
        if (!progress.KeepGoing(0)) {
            throw BatchStopped{};
        }
        try {
            planner.Look(entry, guesses[i]);
        } catch (const FileError& failure) {
            AddReason(entry, ErrorText(failure));
        }
    }
    planner.ChooseEdition(guesses);

    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < count; ++i) {
        FolderEntry& entry = plan.entries[i];
        if (!progress.KeepGoing(0)) {
            throw BatchStopped{};
        }
        try {
            if (planner.Plan(entry, guesses[i])) {
                waiting.push_back(i);
            }
        } catch (const FileError& failure) {
            entry = Fresh(entry);
            AddReason(entry, ErrorText(failure));
        }
    }
    // A file whose samples hold no letter converts from the encoding most of the folder's files
    // are in, as far as their letters tell it: a letter may stand where the samples did not reach.
    std::map<PlCharset, int> sources;
    for (const FolderEntry& entry : plan.entries) {
        if (entry.from && entry.encoding.Charset() == entry.from) {
            ++sources[*entry.from];
        }
    }
    int most = 0;
    for (const auto& [charset, files] : sources) {
        if (files > most) {
            most = files;
            planner.folderSource = charset;
        }
    }
    planner.deciding = true;
    for (const std::size_t i : waiting) {
        FolderEntry& entry = plan.entries[i];
        try {
            planner.Plan(entry, guesses[i]);
        } catch (const FileError& failure) {
            entry = Fresh(entry);
            AddReason(entry, ErrorText(failure));
        }
    }
    planner.FindTwins();
    return plan;
}

FolderPlan PlanFolder(const FolderRequest& request) {
    BatchProgress silent;
    return PlanFolder(request, silent);
}

void AcceptEntry(FolderPlan& plan, std::size_t index) {
    FolderEntry& entry = plan.entries.at(index);
    if (!entry.CanAccept()) {
        return;
    }
    entry.consents.replaceBackup = entry.consents.replaceBackup || (entry.causes & kOlderBackup);
    entry.consents.overwrite = entry.consents.overwrite || (entry.causes & kDestinationExists);
    entry.consents.recordSize = entry.consents.recordSize || (entry.causes & kDroppedBytes);
    entry.consents.doubt = entry.consents.doubt || (entry.causes & kDoubt);
    // A twin is agreed to alone: when both are, the second meets the first's file, and the
    // question about replacing it is answered No.
    entry.causes = 0;
    entry.action = entry.proposal;
}

void ChooseForEntry(FolderPlan& plan, std::size_t index, TTypDokumentu type, Edition edition,
                    PlCharset from) {
    const FolderRequest request{plan.folder, plan.destination, plan.to, plan.edition};
    Planner planner(request, plan);
    planner.PlanChoice(plan.entries.at(index), type, edition, from);
}

void LeaveEntry(FolderPlan& plan, std::size_t index) {
    FolderEntry& entry = plan.entries.at(index);
    if (entry.action == FolderAction::Skip) {
        return;
    }
    entry.action = FolderAction::Skip;
    entry.reason = "Pozostawiony przez użytkownika." +
                   (entry.reason.empty() ? std::string() : " " + entry.reason);
}

void AcceptOlderBackups(FolderPlan& plan) {
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        if (plan.entries[i].action == FolderAction::Ask && plan.entries[i].causes == kOlderBackup) {
            AcceptEntry(plan, i);
        }
    }
}

}  // namespace konwpl
