// konwpl-cli's folder commands end to end: plan, migrate and restore run as a script runs them,
// on a KV720 folder whose name, and some of whose files' names, hold Polish letters. Under Wine
// the same tests run konwpl-cli.exe through cmd.exe.
#include <gtest/gtest.h>

#include <map>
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
    EXPECT_TRUE(Contains(lines[1], "\"action\":\"skip\",\"reason\":\"Polskie litery są już w "
                                   "WIN1250. Zostaje bez zmian.\""))
        << lines[1];
    EXPECT_TRUE(Contains(lines[4], "\"file\":\"ŻÓŁWIE.REK\",\"type\":{\"code\":17")) << lines[4];
    EXPECT_EQ(Contents(folder), original);

    const CliRun text = Run({"plan", "--to", "WIN1250", "--dest", Utf8(other), Utf8(folder)});
    EXPECT_EQ(text.status, kDone) << text.err;
    EXPECT_TRUE(Contains(text.out, "BANKI.REK    tdBanki     standard  WIN1250  copy")) << text.out;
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
