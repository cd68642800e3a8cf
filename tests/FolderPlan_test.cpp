/*
 * Tests how PlanFolder turns each file of a folder into a row (FolderEntry) that carries an
 * action, a type, an edition, an encoding, consents and a reason, using folders built by the test
 * helpers. Each parameterised test runs four times: in place or into another folder, and in each
 * of two editions. A table of traps builds one awkward folder at a time and names the action
 * expected for one row in each mode, plus the causes of an Ask row and a part of its reason. Later
 * tests apply AcceptEntry, ChooseForEntry, LeaveEntry and AcceptOlderBackups to a plan and check
 * how the actions and consents change.
 */
#include "convert/FolderPlan.h"

#include <gtest/gtest.h>

#include <functional>

#include "KvFolder.h"
#include "TestFiles.h"
#include "charset/CodePages.h"
#include "convert/PathNames.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::BytesOf;
using testing::KvRecords;
using testing::TempDir;
using testing::WriteBytes;

constexpr PlCharset kMaz = PlCharset::Mazovia;
constexpr PlCharset kWin = PlCharset::Win1250;

// Scans the rows for the first whose display name matches. A missing row throws, so the test fails
// with the name instead of reading past the end. The reference points into `plan`, so the plan
// must outlive it.
const FolderEntry& EntryOf(const FolderPlan& plan, const std::string& name) {
    for (const FolderEntry& entry : plan.entries) {
        if (DisplayPath(entry.name) == name) {
            return entry;
        }
    }
    throw std::runtime_error("no row for " + name);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The test parameter: where the files go, and which edition the folder is written in.
struct Where {
    bool inPlace;
    Edition edition;
};

class FolderPlanTest : public ::testing::TestWithParam<Where> {
protected:
    // Each test gets its own TempDir, so both folders start empty.
    void SetUp() override {
        fs::create_directory(folder);
        fs::create_directory(other);
    }
    // An empty destination path asks for conversion in place. The edition passed here is Standard
    // in every case, while the first test expects the plan's edition to be the one the files were
    // written in.
    FolderPlan Plan() {
        return PlanFolder(
            {folder, GetParam().inPlace ? fs::path() : other, kWin, Edition::Standard});
    }

    TempDir temp;
    fs::path folder = temp / "KV720";
    fs::path other = temp / "nowy";
};

// Every example name of the help table, of its type, in Mazovia: each is told by its records in
// the folder's edition and converted; the two types without a converter are copied into another
// folder and left in place.
TEST_P(FolderPlanTest, EveryExampleNameOfTheHelpTable) {
    const Edition edition = GetParam().edition;
    testing::WriteKvFolder(folder, edition, kMaz);
    const FolderPlan plan = Plan();
    EXPECT_EQ(plan.inPlace, GetParam().inPlace);
    EXPECT_EQ(plan.edition, edition);
    ASSERT_EQ(plan.entries.size(), testing::HelpTableFiles().size());
    for (const testing::KvFile& file : testing::HelpTableFiles()) {
        const FolderEntry& entry = EntryOf(plan, file.name);
        ASSERT_TRUE(entry.type) << file.name;
        EXPECT_EQ(*entry.type, file.type) << file.name;
        EXPECT_EQ(entry.edition, edition) << file.name;
        // A type with no record layout in this edition has no converter: it is copied when the
        // files go to another folder and skipped when they stay in place.
        if (!LayoutFor(file.type, edition)) {
            EXPECT_EQ(entry.action, GetParam().inPlace ? FolderAction::Skip : FolderAction::Copy)
                << file.name;
            EXPECT_TRUE(Contains(entry.reason, "nie ma konwertera")) << entry.reason;
            continue;
        }
        EXPECT_EQ(entry.encoding.encoding, TextEncoding::Mazovia) << file.name;
        EXPECT_EQ(entry.action, FolderAction::Convert) << file.name << ": " << entry.reason;
        EXPECT_EQ(entry.from, kMaz) << file.name;
        EXPECT_TRUE(entry.reason.empty()) << file.name << ": " << entry.reason;
        EXPECT_EQ(entry.file.operation.type, file.type);
        EXPECT_EQ(entry.file.operation.layout, LayoutFor(file.type, edition));
        // Only in place does the conversion replace the file itself, so only then is the overwrite
        // consent set.
        EXPECT_EQ(entry.file.InPlace(), GetParam().inPlace);
        EXPECT_EQ(entry.consents.overwrite, GetParam().inPlace);
    }
}

// One trap of a KV720 folder: the files to make, the row looked at, and what the plan must say
// of it in place and into another folder.
struct Trap {
    const char* what;
    // Called with the source folder and the other folder; only the destination trap writes into
    // the other folder.
    std::function<void(const fs::path& folder, const fs::path& other)> make;
    const char* file;
    FolderAction inPlace;
    FolderAction elsewhere;
    std::uint16_t causes;  // of an Ask row, where it is one
    const char* reason;    // a part of the reason, where the row is not a plain conversion
};

// Builds four address records whose first field holds UTF-8 text, prefixed by its length in bytes.
// Each Polish letter takes two bytes there, so the field looks like text that is neither Mazovia
// nor Win1250.
Bytes AddressRecordsInUtf8() {
    const RecordLayout& layout = *LayoutFor(tdAdresy, Edition::Standard);
    Bytes file;
    for (int r = 0; r < 4; ++r) {
        Bytes record(layout.size, 0);
        const std::string text = "Zakład Usług Różnych, Łódź";
        record[layout.fields[0].offset] = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), record.begin() + layout.fields[0].offset + 1);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

// Records of 557 bytes with plain ASCII text: a length byte at offset 4 and the text from offset
// 5. For example, record 2 has its length at 1118 and its text from 1119. The file therefore has
// records but no Polish letters.
Bytes Plain(std::size_t records) {
    Bytes file(records * 557, 0);
    for (std::size_t r = 0; r < records; ++r) {
        const std::string text = "Kowalski Jan, Warszawa";
        file[r * 557 + 4] = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(r * 557 + 5));
    }
    return file;
}

// Two traps build the same folder, a file and its stale backup, and look at different rows of it.
std::vector<Trap> Traps() {
    const Edition std = Edition::Standard;
    using A = FolderAction;
    return {
        {"already in the target",
         [=](auto& f, auto&) { WriteBytes(f / "BANKI.REK", KvRecords(tdBanki, std, 4, kWin)); },
         "BANKI.REK", A::Skip, A::Copy, 0, "już w WIN1250"},
        {"converted half way",
         [=](auto& f, auto&) {
             WriteBytes(f / "ZAKUPY.REK", testing::HalfConverted(tdZakup, std, 6, kMaz, kWin, 3));
         },
         "ZAKUPY.REK", A::Ask, A::Ask, kEncodingUnclear, "częściowo przekonwertowany"},
        {"a stale backup: the file",
         [=](auto& f, auto&) {
             WriteBytes(f / "ADRESY.REK", KvRecords(tdAdresy, std, 3, kMaz));
             WriteBytes(f / "ADRESY.REKtemp08", KvRecords(tdAdresy, std, 2, kMaz, 7));
         },
         "ADRESY.REK", A::Ask, A::Convert, kOlderBackup, "ADRESY.REKtemp08"},
        {"a stale backup: the backup",
         [=](auto& f, auto&) {
             WriteBytes(f / "ADRESY.REK", KvRecords(tdAdresy, std, 3, kMaz));
             WriteBytes(f / "ADRESY.REKtemp08", KvRecords(tdAdresy, std, 2, kMaz, 7));
         },
         "ADRESY.REKtemp08", A::Skip, A::Skip, 0, "Kopia zapasowa"},
        {"a stranger file",
         [=](auto& f, auto&) {
             // A repeatable byte sequence that forms neither records nor text.
             Bytes noise(5000);
             for (std::size_t i = 0; i < noise.size(); ++i) {
                 noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
             }
             WriteBytes(f / u8"zdjęcie.jpg", noise);
         },
         "zdjęcie.jpg", A::Skip, A::Skip, 0, "Nie wygląda na plik danych KV720"},
        {"our side file",
         [=](auto& f, auto&) {
             // Named as the temporary side file of FAKT2008.REK, so the planner must know it as
             // its own working file.
             WriteBytes(f / ".FAKT2008.REK.konwpl-new", {1, 2});
         },
         ".FAKT2008.REK.konwpl-new", A::Skip, A::Skip, 0, "Plik roboczy"},
        {"our report",
         [=](auto& f, auto&) { WriteBytes(f / "konwpl-raport-20080624-123005.txt", {'x'}); },
         "konwpl-raport-20080624-123005.txt", A::Skip, A::Skip, 0, "Raport"},
        {"an address file named as a sales file",
         [=](auto& f, auto&) { WriteBytes(f / "FAKT2008.REK", KvRecords(tdAdresy, std, 4, kMaz)); },
         "FAKT2008.REK", A::Convert, A::Convert, 0, ""},
        {"a text with Polish letters",
         [=](auto& f, auto&) {
             WriteBytes(f / "notatki.txt",
                        BytesOf(FromUtf8("Zażółć gęślą jaźń\r\nŁódź, ul. Piotrkowska\r\n", kMaz)));
         },
         "notatki.txt", A::Ask, A::Ask, kTypeUnclear, "Plik tekstowy"},
        {"a text without them",
         [=](auto& f, auto&) { WriteBytes(f / "czytaj.txt", BytesOf("Kopia danych\r\n")); },
         "czytaj.txt", A::Skip, A::Skip, 0, "Plik tekstowy"},
        {"an empty file", [=](auto& f, auto&) { WriteBytes(f / "PUSTY.REK", {}); }, "PUSTY.REK",
         A::Skip, A::Copy, 0, "Pusty plik"},
        {"no Polish letters", [=](auto& f, auto&) { WriteBytes(f / "ADRESY.REK", Plain(3)); },
         "ADRESY.REK", A::Skip, A::Copy, 0, "Bez polskich liter"},
        {"bytes after the last record",
         [=](auto& f, auto&) {
             Bytes file = KvRecords(tdAdresy, std, 3, kMaz);
             file.resize(file.size() + 100, 0);
             WriteBytes(f / "ADRESY.REK", file);
         },
         "ADRESY.REK", A::Ask, A::Ask, kDroppedBytes, "100 bajtów"},
        {"letters in UTF-8",
         [=](auto& f, auto&) { WriteBytes(f / "ADRESY.REK", AddressRecordsInUtf8()); },
         "ADRESY.REK", A::Ask, A::Ask, kEncodingUnclear, "UTF-8"},
        {"the destination taken",
         [=](auto& f, auto& o) {
             // The taken destination matters only into another folder; in place the file is its
             // own destination, so the row converts.
             WriteBytes(f / "KASA.REK", KvRecords(tdRRK, std, 5, kMaz));
             WriteBytes(o / "KASA.REK", {1});
         },
         "KASA.REK", A::Convert, A::Ask, kDestinationExists, "W katalogu docelowym"},
        {"one file under two names",
         [=](auto& f, auto&) {
             WriteBytes(f / "ADRESY.REK", KvRecords(tdAdresy, std, 3, kMaz));
             // A hard link gives one file two names; the row under the second name is skipped and
             // refers to the first.
             fs::create_hard_link(f / "ADRESY.REK", f / "KOPIA.REK");
         },
         "KOPIA.REK", A::Skip, A::Skip, 0, "ten sam plik co ADRESY.REK"},
    };
}

TEST_P(FolderPlanTest, Traps) {
    // Each trap rebuilds both folders from empty, so no file from an earlier trap alters the row
    // being checked.
    for (const Trap& trap : Traps()) {
        SCOPED_TRACE(trap.what);
        fs::remove_all(folder);
        fs::remove_all(other);
        fs::create_directory(folder);
        fs::create_directory(other);
        // A subfolder must produce no row at all.
        fs::create_directory(folder / "ARCHIWUM");  // a folder: no row
        trap.make(folder, other);
        const FolderPlan plan = Plan();
        for (const FolderEntry& entry : plan.entries) {
            EXPECT_NE(entry.name, "ARCHIWUM");
        }
        const FolderEntry& entry = EntryOf(plan, trap.file);
        const FolderAction expected = GetParam().inPlace ? trap.inPlace : trap.elsewhere;
        EXPECT_EQ(entry.action, expected) << entry.reason;
        // Causes are compared only for Ask rows. A Convert row must have an empty reason, and any
        // other row must contain the expected part.
        if (expected == FolderAction::Ask) {
            EXPECT_EQ(entry.causes, trap.causes) << entry.reason;
        }
        if (expected == FolderAction::Convert) {
            EXPECT_TRUE(entry.reason.empty()) << entry.reason;
        } else {
            EXPECT_TRUE(Contains(entry.reason, trap.reason)) << entry.reason;
        }
    }
}

#ifndef _WIN32
// Names that differ only in letter case: converted, both would bear one upper-cased name.
TEST_P(FolderPlanTest, CaseTwinsAreAskedAbout) {
    // Only where file names are case sensitive can two names that differ only in case exist side
    // by side.
    WriteBytes(folder / "KASA.REK", KvRecords(tdRRK, Edition::Standard, 4, kMaz));
    WriteBytes(folder / "kasa.rek", KvRecords(tdRRK, Edition::Standard, 5, kMaz));
    const FolderPlan plan = Plan();
    for (const char* name : {"KASA.REK", "kasa.rek"}) {
        const FolderEntry& entry = EntryOf(plan, name);
        EXPECT_EQ(entry.action, FolderAction::Ask) << name;
        EXPECT_EQ(entry.causes, kCaseTwin) << name;
        // Unlike a half-converted file, a case twin can be accepted as proposed.
        EXPECT_TRUE(entry.CanAccept());
    }
}
#endif

// The user's decisions on the rows: accepting what an Ask row proposes, choosing the type and
// the encoding, leaving a row.
TEST_P(FolderPlanTest, TheUsersChoices) {
    WriteBytes(folder / "ZAKUPY.REK",
               testing::HalfConverted(tdZakup, Edition::Standard, 6, kMaz, kWin, 3));
    WriteBytes(folder / "KASA.REK", KvRecords(tdRRK, Edition::Standard, 4, kMaz));
    WriteBytes(folder / "KASA.REKtemp08", {1});
    WriteBytes(other / "KASA.REK", {1});
    FolderPlan plan = Plan();
    // These indexes assume rows sorted by name: KASA.REK at 0, KASA.REKtemp08 at 1, ZAKUPY.REK at
    // 2.
    const std::size_t zakupy = 2;
    const std::size_t kasa = 0;
    ASSERT_EQ(DisplayPath(plan.entries[zakupy].name), "ZAKUPY.REK");
    ASSERT_EQ(DisplayPath(plan.entries[kasa].name), "KASA.REK");

    // A file converted half way: its type and encoding are the user's to choose.
    EXPECT_FALSE(plan.entries[zakupy].CanAccept());
    // Accepting a row that cannot be accepted leaves it an Ask row.
    AcceptEntry(plan, zakupy);
    EXPECT_EQ(plan.entries[zakupy].action, FolderAction::Ask);
    // Choosing the type, edition and encoding makes the row Convert and records consent to the
    // doubt, while the reason still names it.
    ChooseForEntry(plan, zakupy, tdZakup, Edition::Standard, kMaz);
    const FolderEntry& chosen = plan.entries[zakupy];
    EXPECT_EQ(chosen.action, FolderAction::Convert);
    EXPECT_EQ(chosen.from, kMaz);
    EXPECT_TRUE(chosen.consents.doubt);
    EXPECT_TRUE(Contains(chosen.reason, "częściowo przekonwertowany")) << chosen.reason;

    // The older backup in place, the file in the other folder: the user's Yes agrees to
    // replacing it.
    ASSERT_TRUE(plan.entries[kasa].CanAccept()) << plan.entries[kasa].reason;
    AcceptEntry(plan, kasa);
    EXPECT_EQ(plan.entries[kasa].action, FolderAction::Convert);
    // The older backup is replaced only when converting in place. Overwrite is agreed to in both
    // modes: in place the file itself, elsewhere the KASA.REK already in the other folder.
    EXPECT_EQ(plan.entries[kasa].consents.replaceBackup, GetParam().inPlace);
    EXPECT_EQ(plan.entries[kasa].consents.overwrite, true);

    // Leaving an accepted row turns it back into a skip, with a reason naming the user.
    LeaveEntry(plan, kasa);
    EXPECT_EQ(plan.entries[kasa].action, FolderAction::Skip);
    EXPECT_TRUE(Contains(plan.entries[kasa].reason, "Pozostawiony przez użytkownika"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderPlanTest,
    ::testing::Values(Where{true, Edition::Standard}, Where{false, Edition::Standard},
                      Where{true, Edition::Export}, Where{false, Edition::Export}),
    [](const auto& info) {
        // Test names join both fields, for example "InPlaceEksport".
        return std::string(info.param.inPlace ? "InPlace" : "Elsewhere") +
               (info.param.edition == Edition::Export ? "Eksport" : "Standard");
    });

// konwpl-cli's --replace-backup accepts only the rows whose one doubt is an older backup.
TEST(FolderPlan, OlderBackupsAcceptedAlone) {
    TempDir temp;
    WriteBytes(temp / "ADRESY.REK", KvRecords(tdAdresy, Edition::Standard, 3, kMaz));
    WriteBytes(temp / "ADRESY.REKtemp08", {1});
    // One byte after KASA.REK's last record adds a dropped-bytes doubt to its older backup, so
    // that row is not accepted alone.
    Bytes longer = KvRecords(tdRRK, Edition::Standard, 3, kMaz);
    longer.push_back(0);
    WriteBytes(temp / "KASA.REK", longer);
    WriteBytes(temp / "KASA.REKtemp08", {1});
    FolderPlan plan = PlanFolder({temp.path(), {}, kWin});
    AcceptOlderBackups(plan);
    EXPECT_EQ(EntryOf(plan, "ADRESY.REK").action, FolderAction::Convert);
    EXPECT_TRUE(EntryOf(plan, "ADRESY.REK").consents.replaceBackup);
    EXPECT_EQ(EntryOf(plan, "KASA.REK").action, FolderAction::Ask);
}

TEST(FolderPlan, ReportNames) {
    // A name with a counter before the extension is still a report; a shortened date part or a
    // missing prefix is not.
    EXPECT_TRUE(IsReportName("konwpl-raport-20080624-123005.txt"));
    EXPECT_TRUE(IsReportName("konwpl-raport-20080624-123005-2.txt"));
    EXPECT_FALSE(IsReportName("konwpl-raport-2008-123005.txt"));
    EXPECT_FALSE(IsReportName("raport-20080624-123005.txt"));
}

}  // namespace
}  // namespace konwpl
