// konwpl-cli's folder commands end to end: plan, migrate and restore run as a script runs them,
// on a KV720 folder whose name, and some of whose files' names, hold Polish letters. Under Wine
// the same tests run konwpl-cli.exe through cmd.exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../KvFolder.h"
#include "../TestFiles.h"
#include "RunCli.h"
#include "convert/PathNames.h"

namespace konwpl::testing {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
    return DisplayPath(path);
}

std::map<std::string, Bytes> Contents(const fs::path& folder) {
    std::map<std::string, Bytes> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        contents[Utf8(entry.path().filename())] = ReadBytes(entry.path());
    }
    return contents;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A folder's files keyed by their upper-cased names: the per-type conversion names what it
// writes so, and Windows may keep either case for a file replaced in place.
std::map<std::string, Bytes> UpperContents(const fs::path& folder) {
    std::map<std::string, Bytes> contents;
    for (const auto& [name, bytes] : Contents(folder)) {
        contents[Utf8(UpperCaseName(PathFromUtf8(name)))] = bytes;
    }
    return contents;
}

std::string Upper(const std::string& name) {
    return Utf8(UpperCaseName(PathFromUtf8(name)));
}

void DropReports(std::map<std::string, Bytes>& contents) {
    std::erase_if(contents, [](const auto& file) {
        return file.first.starts_with("konwpl-raport-") || file.first.starts_with("KONWPL-RAPORT-");
    });
}

class FolderCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder);
        fs::create_directory(other);
        fs::create_directory(io);
        // A few of the help table's files, and one whose name has Polish letters.
        WriteBytes(folder / "ADRESY.REK", KvRecords(tdAdresy, Edition::Standard, 3, kMaz, 1));
        WriteBytes(folder / "FAKT2008.REK", KvRecords(tdSprzedaz, Edition::Standard, 2, kMaz, 2));
        WriteBytes(folder / "KASA.REK", KvRecords(tdRRK, Edition::Standard, 5, kMaz, 3));
        WriteBytes(folder / u8"ŻÓŁWIE.REK", KvRecords(tdAdresy, Edition::Standard, 2, kMaz, 4));
        WriteBytes(folder / "BANKI.REK", KvRecords(tdBanki, Edition::Standard, 4, kWin, 5));
        original = Contents(folder);
    }

    CliRun Run(std::vector<std::string> args) { return RunCli(args, io); }

    static constexpr PlCharset kMaz = PlCharset::Mazovia;
    static constexpr PlCharset kWin = PlCharset::Win1250;
    TempDir temp;
    fs::path folder = temp / u8"KV720 Łódź";
    fs::path other = temp / u8"nowy Kraków";
    fs::path io = temp / "io";
    std::map<std::string, Bytes> original;
};

// plan --json: one object per file with its type, edition, encoding, action and reason; the
// folder is only read.
TEST_F(FolderCommandsTest, PlanAsJson) {
    const CliRun run = Run({"plan", "--to", "WIN1250", "--json", Utf8(folder)});
    ASSERT_EQ(run.status, kDone) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0],
              "{\"file\":\"ADRESY.REK\",\"type\":{\"code\":17,\"name\":\"tdAdresy\"},\"edition\":"
              "\"standard\",\"encoding\":\"MAZovia\",\"verdict\":\"MAZovia\",\"from\":\"MAZovia\","
              "\"action\":\"convert\",\"reason\":\"\"}");
    EXPECT_TRUE(Contains(lines[1], "\"file\":\"BANKI.REK\"")) << lines[1];
    EXPECT_TRUE(Contains(lines[1],
                         "\"action\":\"skip\",\"reason\":\"Polskie litery są już w "
                         "WIN1250. Zostaje bez zmian.\""))
        << lines[1];
    EXPECT_TRUE(Contains(lines[4], "\"file\":\"ŻÓŁWIE.REK\",\"type\":{\"code\":17")) << lines[4];
    EXPECT_EQ(Contents(folder), original);

    const CliRun text = Run({"plan", "--to", "WIN1250", "--dest", Utf8(other), Utf8(folder)});
    EXPECT_EQ(text.status, kDone) << text.err;
    EXPECT_TRUE(Contains(text.out, "BANKI.REK     tdBanki     standard  WIN1250  copy"))
        << text.out;
    EXPECT_TRUE(Contains(text.out, "5 files: 4 convert, 1 copy, 0 skip, 0 ask")) << text.out;
}

// migrate into another folder: every file there, converted or copied, and the report; then in
// place with an older backup in the way (left, exit 1; --replace-backup gives it up); restore
// puts every original back.
TEST_F(FolderCommandsTest, MigrateAndRestore) {
    const CliRun elsewhere =
        Run({"migrate", "--to", "WIN1250", "--dest", Utf8(other), "-v", Utf8(folder)});
    ASSERT_EQ(elsewhere.status, kDone) << elsewhere.out << elsewhere.err;
    EXPECT_TRUE(Contains(elsewhere.out, "ŻÓŁWIE.REK: 2 records converted")) << elsewhere.out;
    EXPECT_TRUE(Contains(elsewhere.out, "report: ")) << elsewhere.out;
    const std::map<std::string, Bytes> moved = Contents(other);
    EXPECT_EQ(moved.size(), 6u);
    EXPECT_EQ(moved.at("BANKI.REK"), original.at("BANKI.REK"));
    EXPECT_NE(moved.at("ADRESY.REK"), original.at("ADRESY.REK"));
    EXPECT_EQ(Contents(folder), original);

    WriteBytes(folder / "KASA.REKtemp08", {1, 2, 3});
    const CliRun left = Run({"migrate", "--to", "WIN1250", Utf8(folder)});
    EXPECT_EQ(left.status, kSkipped) << left.out << left.err;
    EXPECT_TRUE(Contains(left.out, "left KASA.REK: Istnieje już kopia zapasowa KASA.REKtemp08"))
        << left.out;
    EXPECT_EQ(ReadBytes(folder / "KASA.REK"), original.at("KASA.REK"));
    const CliRun rest = Run({"migrate", "--to", "WIN1250", "--replace-backup", Utf8(folder)});
    EXPECT_EQ(rest.status, kDone) << rest.out << rest.err;
    EXPECT_NE(ReadBytes(folder / "KASA.REK"), original.at("KASA.REK"));

    // Two runs, two undos; a third finds nothing to undo.
    for (int undo = 0; undo < 2; ++undo) {
        const CliRun restored = Run({"restore", Utf8(folder)});
        EXPECT_EQ(restored.status, kDone) << restored.out << restored.err;
        EXPECT_TRUE(Contains(restored.out, "restored ")) << restored.out;
    }
    std::map<std::string, Bytes> after = Contents(folder);
    std::erase_if(after, [](const auto& file) { return file.first.starts_with("konwpl-raport-"); });
    EXPECT_EQ(after, original);
    const CliRun nothing = Run({"restore", Utf8(folder)});
    EXPECT_EQ(nothing.status, kSkipped);
    EXPECT_TRUE(Contains(nothing.out, "nie ma czego przywracać")) << nothing.out;
}

// A file changed after its conversion (KV720 has written to it) is kept with its backup and
// named; restore says so with exit status 1.
TEST_F(FolderCommandsTest, RestoreKeepsAChangedFile) {
    ASSERT_EQ(Run({"migrate", "--to", "CP-852", Utf8(folder)}).status, kDone);
    Bytes changed = ReadBytes(folder / "KASA.REK");
    changed[10] ^= 0x20;
    WriteBytes(folder / "KASA.REK", changed);
    const CliRun run = Run({"restore", Utf8(folder)});
    EXPECT_EQ(run.status, kSkipped) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "kept KASA.REK: Plik KASA.REK zmienił się od konwersji"))
        << run.out;
    EXPECT_EQ(ReadBytes(folder / "KASA.REK"), changed);
    EXPECT_EQ(ReadBytes(folder / "KASA.REKtemp08"), original.at("KASA.REK"));
    EXPECT_EQ(ReadBytes(folder / "ADRESY.REK"), original.at("ADRESY.REK"));
}

// A whole KV720 folder, every example name of the help table in one edition, with its traps: a
// file whose letters are in the target already, a file converted half way, a stale backup, a
// stranger file, a file of the destination's own. Moved into another folder and in place, each
// file comes out byte for byte as konwpl-cli's per-type conversion makes it; the traps are left
// as they were and listed; restore then puts back every original, keeping the one file that was
// changed since, with its backup.
class WholeFolderTest : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override {
        fs::create_directory(folder);
        fs::create_directory(other);
        fs::create_directory(reference);
        fs::create_directory(io);
        const Edition edition = GetParam();
        WriteKvFolder(folder, edition, kMaz);
        WriteBytes(folder / u8"ŻÓŁWIE.REK", KvRecords(tdAdresy, edition, 3, kMaz, 40));
        for (const KvFile& file : HelpTableFiles()) {
            types[file.name] = file.type;
        }
        types[Utf8(u8"ŻÓŁWIE.REK")] = tdAdresy;
        // The traps.
        WriteBytes(folder / "BANKI.REK", KvRecords(tdBanki, edition, 4, kWin, 41));
        WriteBytes(folder / "FAKT_PRO.REK", HalfConverted(tdSprzedaz, edition, 6, kMaz, kWin, 3));
        WriteBytes(folder / "KASA.REKtemp08", BytesOf("stara kopia"));
        WriteBytes(folder / u8"zdjęcie.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F',
                                                   'I', 'F', 0x00, 0x01, 0x9C, 0x82, 0xA5});
        WriteBytes(other / "WYROB.REK", BytesOf("plik nowego katalogu"));
        original = Contents(folder);
    }

    CliRun Run(const std::vector<std::string>& args) { return RunCli(args, io); }

    // The per-type conversion of `names` into the reference folder: one run per type, as a user
    // of konwpl-cli would convert the folder by hand; tdNone copies.
    void PerType(const std::vector<std::string>& names) {
        std::map<TTypDokumentu, std::vector<std::string>> byType;
        for (const std::string& name : names) {
            byType[copied.contains(name) ? tdNone : types.at(name)].push_back(name);
        }
        for (const auto& [type, files] : byType) {
            std::vector<std::string> args = {
                "-t", std::to_string(type), "-f", "MAZovia", "-o", "WIN1250",
                "-d", Utf8(reference)};
            if (GetParam() == Edition::Export) {
                args.push_back("--eksport");
            }
            args.push_back("--");
            for (const std::string& name : files) {
                args.push_back(Utf8(folder / PathFromUtf8(name)));
            }
            const CliRun run = RunCli(args, io);
            EXPECT_EQ(run.status, kDone) << TypeName(type) << '\n' << run.out << run.err;
        }
    }

    static constexpr PlCharset kMaz = PlCharset::Mazovia;
    static constexpr PlCharset kWin = PlCharset::Win1250;
    TempDir temp;
    fs::path folder = temp / u8"KV720 Łódź";
    fs::path other = temp / u8"nowy Kraków";
    fs::path reference = temp / u8"wzorzec Gdańsk";
    fs::path io = temp / "io";
    std::map<std::string, TTypDokumentu> types;
    // Copied unchanged: the types without a converter, and the file in the target already.
    const std::set<std::string> copied = {"TOWARID.REK", "KVPMXXXX.REK", "BANKI.REK"};
    // Left by both runs, and listed.
    const std::set<std::string> leftAlways = {"FAKT_PRO.REK"};
    const std::set<std::string> strangers = {"KASA.REKtemp08", Utf8(u8"zdjęcie.jpg")};
    std::map<std::string, Bytes> original;
};

TEST_P(WholeFolderTest, MovedAndRestoredAsThePerTypeConversion) {
    std::vector<std::string> converted;
    for (const auto& [name, type] : types) {
        if (!copied.contains(name) && !leftAlways.contains(name)) {
            converted.push_back(name);
        }
    }

    // The plan names every file, and what it will do, before anything is done.
    const CliRun plan =
        Run({"plan", "--to", "WIN1250", "--dest", Utf8(other), "--json", Utf8(folder)});
    ASSERT_EQ(plan.status, kDone) << plan.err;
    EXPECT_EQ(Lines(plan.out).size(), original.size()) << plan.out;
    const std::string edition = GetParam() == Edition::Export ? "eksport" : "standard";
    for (const std::string& line : Lines(plan.out)) {
        const bool convert = std::any_of(converted.begin(), converted.end(), [&](const auto& n) {
            return n != "WYROB.REK" && Contains(line, "\"file\":\"" + n + "\"");
        });
        if (convert) {
            EXPECT_TRUE(Contains(line, "\"edition\":\"" + edition + "\"")) << line;
            EXPECT_TRUE(Contains(line, "\"action\":\"convert\",\"reason\":\"\"")) << line;
        }
    }
    EXPECT_EQ(Contents(folder), original);

    // What the per-type conversion makes of each file, and its copies.
    std::vector<std::string> made = converted;
    made.insert(made.end(), copied.begin(), copied.end());
    PerType(made);
    const std::map<std::string, Bytes> perType = UpperContents(reference);

    // Into another folder: what the per-type conversion writes, the copies, the report; the
    // half-converted file and the destination's own file left and listed, exit status 1.
    const CliRun moved = Run({"migrate", "--to", "WIN1250", "--dest", Utf8(other), Utf8(folder)});
    EXPECT_EQ(moved.status, kSkipped) << moved.out << moved.err;
    EXPECT_TRUE(Contains(moved.out,
                         "left FAKT_PRO.REK: Plik FAKT_PRO.REK wygląda na częściowo "
                         "przekonwertowany: 3 z 6 rekordów są już w WIN1250.\n"))
        << moved.out;
    EXPECT_TRUE(Contains(moved.out, "left WYROB.REK: ")) << moved.out;
    EXPECT_EQ(Contents(folder), original);
    std::map<std::string, Bytes> expected = perType;
    expected["WYROB.REK"] = BytesOf("plik nowego katalogu");
    std::map<std::string, Bytes> result = UpperContents(other);
    DropReports(result);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(Contents(other).size(), result.size() + 1);  // and one report

    // In place: the same bytes under the files' own names, each original kept as its backup;
    // the file whose stale backup is in the way left.
    const CliRun inPlace = Run({"migrate", "--to", "WIN1250", Utf8(folder)});
    EXPECT_EQ(inPlace.status, kSkipped) << inPlace.out << inPlace.err;
    EXPECT_TRUE(Contains(inPlace.out, "left FAKT_PRO.REK: ")) << inPlace.out;
    EXPECT_TRUE(Contains(inPlace.out, "left KASA.REK: ")) << inPlace.out;
    std::erase(converted, "KASA.REK");
    expected.clear();
    for (const auto& [name, bytes] : original) {
        expected[Upper(name)] = bytes;
    }
    for (const std::string& name : converted) {
        expected[Upper(name)] = perType.at(Upper(name));
        expected[Upper(name + "temp08")] = original.at(name);
    }
    result = UpperContents(folder);
    DropReports(result);
    EXPECT_EQ(result, expected);

    // KV720 writes to one file; restore puts back every other original and keeps that one with
    // its backup.
    const fs::path changedFile = folder / "NOTA2008.REK";
    Bytes changed = ReadBytes(changedFile);
    changed.back() ^= 0x01;
    WriteBytes(changedFile, changed);
    const CliRun restored = Run({"restore", Utf8(folder)});
    EXPECT_EQ(restored.status, kSkipped) << restored.out << restored.err;
    EXPECT_TRUE(Contains(restored.out, "kept NOTA2008.REK: ")) << restored.out;
    EXPECT_TRUE(Contains(restored.out, Utf8(u8"restored ŻÓŁWIE.REK: "))) << restored.out;
    expected.clear();
    for (const auto& [name, bytes] : original) {
        expected[Upper(name)] = bytes;
    }
    expected["NOTA2008.REK"] = changed;
    expected["NOTA2008.REKTEMP08"] = original.at("NOTA2008.REK");
    result = UpperContents(folder);
    DropReports(result);
    EXPECT_EQ(result, expected);
    for (const std::string& name : strangers) {
        EXPECT_EQ(ReadBytes(folder / PathFromUtf8(name)), original.at(name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, WholeFolderTest,
                         ::testing::Values(Edition::Standard, Edition::Export),
                         [](const auto& info) {
                             return info.param == Edition::Standard ? "Standard" : "Eksport";
                         });

TEST_F(FolderCommandsTest, UsageErrors) {
    const CliRun noTarget = Run({"migrate", Utf8(folder)});
    EXPECT_EQ(noTarget.status, kUsage);
    EXPECT_TRUE(Contains(noTarget.err, "konwpl-cli migrate: --to is required")) << noTarget.err;
    EXPECT_EQ(Run({"plan", "--to", "UTF-8", Utf8(folder)}).status, kUsage);
    EXPECT_EQ(Run({"restore", Utf8(folder / "BRAK")}).status, kUsage);
    EXPECT_EQ(Contents(folder), original);
}

}  // namespace
}  // namespace konwpl::testing
