// konwpl-cli inspect end to end: the built program run on files made here, its reports read
// back as text and as JSON; and the JSON strings it writes.
#include "cli/Inspect.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../TestFiles.h"
#include "RunCli.h"
#include "charset/CodePages.h"

namespace konwpl::testing {
namespace {

namespace fs = std::filesystem;

// Address records whose first field holds "Zażółć gęślą jaźń" in Mazovia: per record 9 Mazovia
// letters, of which 4 bytes are CP-852 letters too (ó, Ź, ć, Ą) and none Windows-1250 ones.
Bytes Addresses(std::size_t records, Edition edition = Edition::Standard) {
    // Each record's text is the sample sentence in Mazovia bytes. It goes into the record with a
    // length byte at offset 4 and the text from offset 5; every other byte stays zero.
    const std::string text = FromUtf8("Zażółć gęślą jaźń", PlCharset::Mazovia);
    Bytes file;
    for (std::size_t r = 0; r < records; ++r) {
        // Records take the edition's layout size. The reports below expect 557 bytes for a
        // standard tdAdresy record, so two records make the 1114-byte file, and 685 bytes for the
        // export edition.
        Bytes record(LayoutFor(tdAdresy, edition)->size, 0);
        // The sentence has 17 characters and Mazovia encodes each in one byte, so this length byte
        // is 17, well within one byte.
        record[4] = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), record.begin() + 5);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// Each byte is split into its high and low nibble, written as lowercase digits, so 0xC5 gives
// "c5". The unsigned cast keeps bytes from 0x80 up from indexing the digit table with a negative
// value.
std::string HexOf(const std::string& bytes) {
    std::string hex;
    for (const char byte : bytes) {
        hex += "0123456789abcdef"[static_cast<unsigned char>(byte) >> 4];
        hex += "0123456789abcdef"[static_cast<unsigned char>(byte) & 0xF];
    }
    return hex;
}

// The start of a file's JSON object: its name, and the name's bytes in hexadecimal.
std::string FileJson(const std::string& file) {
    // Matches the opening of a JSON object up to and including file_bytes. That field is the hex
    // of the path exactly as it was passed on the command line, so a test can check it without
    // decoding the name.
    return "{\"file\":" + cli::JsonString(file) + ",\"file_bytes\":\"" + HexOf(file) + '"';
}

// A trailing newline adds no empty last element: "a\nb\n" gives {"a", "b"}. The line counts
// asserted below rely on that.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class Inspect : public ::testing::Test {
protected:
    // Returns the full path as a string, the form handed to konwpl-cli and echoed back at the head
    // of each report.
    std::string Put(const fs::path& name, const Bytes& bytes) {
        WriteBytes(files_ / name, bytes);
        return (files_ / name).string();
    }

    // Prepends the subcommand so each case lists only inspect's own options. It runs against io_,
    // a temporary folder apart from files_.
    CliRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), "inspect");
        return RunCli(args, io_.path());
    }

    TempDir files_;
    TempDir io_;
};

// The letter counts follow from Addresses. There are 4 CP-852 letters per record, so 8 over two
// records, and 9 Mazovia letters per record, so 18.
TEST_F(Inspect, TextReport) {
    const std::string file = Put(u8"ŁÓDŹ ADRESY.REK", Addresses(2));

    const CliRun run = Cli({file});

    EXPECT_EQ(run.status, kDone);
    EXPECT_EQ(run.err, "");
    // The sentence appears once per record, so the two records give two text lines.
    EXPECT_EQ(Lines(run.out),
              (std::vector<std::string>{
                  file,
                  "  size      1114 bytes, 2 whole records of tdAdresy (557 bytes each)",
                  "  types     tdAdresy 1.00, tdRemanent 0.12",
                  "  encoding  MAZovia",
                  "  letters   CP-852  8, weighing 0.0 in Polish-looking words, 5.7 elsewhere",
                  "            MAZovia 18, weighing 14.5 in Polish-looking words, 0.0 elsewhere",
                  "            WIN1250 0, weighing 0.0 in Polish-looking words, 0.0 elsewhere",
                  "  text      \"Zażółć gęślą jaźń\"",
                  "            \"Zażółć gęślą jaźń\"",
                  "            (read as MAZovia)",
              }));
}

TEST_F(Inspect, JsonOneLinePerFile) {
    const std::string addresses = Put("ADRESY.REK", Addresses(2));
    // In Windows-1250 every Polish letter is one byte, so the notes are 17 + 2 + 4 + 2 = 25 bytes,
    // the size the second line expects.
    const std::string notes =
        Put(u8"notatki źdźbło ąćęłńóśźż.txt",
            BytesOf(FromUtf8("Zażółć gęślą jaźń\r\nŁódź\r\n", PlCharset::Win1250)));

    const CliRun run = Cli({"--json", addresses, notes});

    EXPECT_EQ(run.status, kDone);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    // Pieces are checked with Contains rather than equality, so fields between them and their
    // order around the pieces may vary. Only the listed substrings are pinned.
    const std::vector<std::string> first{
        FileJson(addresses) + ",\"size\":1114,",
        "\"type\":{\"code\":17,\"name\":\"tdAdresy\"},\"records\":2,",
        "\"types\":[{\"code\":17,\"name\":\"tdAdresy\",\"fit\":1.00},{",
        "\"encoding\":\"MAZovia\",\"parts\":{\"records\":2,\"MAZovia\":2,\"CP-852\":0,"
        "\"WIN1250\":0,\"ISO-8859-2\":0,\"UTF-8\":0}",
        "\"letters\":{\"CP-852\":8,\"MAZovia\":18,\"WIN1250\":0}",
        "\"text\":[\"Zażółć gęślą jaźń\",\"Zażółć gęślą jaźń\"]}",
    };
    for (const std::string& piece : first) {
        EXPECT_TRUE(Contains(lines[0], piece)) << piece << "\n" << lines[0];
    }
    // No layout fits a text: it is read as a whole.
    const std::vector<std::string> second{
        FileJson(notes) + ",\"size\":25,",
        "\"type\":{\"code\":21,\"name\":\"tdCalyPlik\"},\"records\":null,",
        "\"encoding\":\"WIN1250\"",
        "\"text\":[\"Zażółć gęślą jaźń\",\"Łódź\"]}",
    };
    for (const std::string& piece : second) {
        EXPECT_TRUE(Contains(lines[1], piece)) << piece << "\n" << lines[1];
    }
}

// Name labels a failure. The report pieces must each appear somewhere in standard output, and
// status must be kDone.
struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> report;  // pieces of the report
};

TEST_F(Inspect, Options) {
    const std::string standard = Put("ADRESY.REK", Addresses(2));
    const std::string eksport = Put("ADRESY.EKS", Addresses(2, Edition::Export));
    const std::string plain = Put("KOWALSKI.TXT", BytesOf("Kowalski Jan\r\n"));
    // The byte 0x82 is left alone in plain ASCII. With no verdict and no --from it is expected
    // back as the escape \x82.
    const std::string cafe = Put("CAFE.TXT", BytesOf("Caf\x82 Kowalski\r\n"));
    // For "-t sprzedaz", 1114 is less than one 4642-byte record, hence 0 whole records and 1114
    // bytes more. The types line still ranks tdAdresy first, since -t changes only how the file is
    // read.
    const OptionCase cases[] = {
        {"--from shows the values in another encoding",
         {"--from", "cp852", standard},
         {"  encoding  MAZovia\n", "\"ZažóĺŹ gĹ×lć jaŽĄ\"\n", "(read as CP-852)\n"}},
        {"-t reads the file as that type",
         {"-t", "sprzedaz", standard},
         {"0 whole records of tdSprzedaz (4642 bytes each) and 1114 bytes more\n",
          "  types     tdAdresy 1.00"}},
        {"-t 21 reads the whole text",
         {"-t", "21", standard},
         {"1114 bytes, read as a whole text (tdCalyPlik)\n"}},
        {"--eksport", {"--eksport", eksport}, {"2 whole records of tdAdresy (685 bytes each)\n"}},
        {"no Polish letters",
         {plain},
         {"  types     none fits\n", "  encoding  not clear\n", "\"Kowalski Jan\"\n"}},
        {"no verdict, no --from",
         {"-t", "21", cafe},
         {"  encoding  not clear\n", "\"Caf\\x82 Kowalski\"\n", "(bytes from 0x80 up as \\xHH)\n"}},
    };
    // Each case is a separate run of the program, so one case's options never carry into the next.
    for (const OptionCase& c : cases) {
        const CliRun run = Cli(c.options);
        EXPECT_EQ(run.status, kDone) << c.name;
        for (const std::string& piece : c.report) {
            EXPECT_TRUE(Contains(run.out, piece)) << c.name << ": " << piece << "\n" << run.out;
        }
    }
}

// What is not one of the three encodings is told as such: UTF-8 (shown as it is), ISO-8859-2
// (shown in it), a text converted part of the way, and binary data.
TEST_F(Inspect, EncodingsThatAreNotConverted) {
    const std::string line = "Zażółć gęślą jaźń\r\n";
    std::string mixed;
    // The first four lines are Mazovia (i = 0..3) and the last two are Windows-1250. That gives
    // the "4 of 6 lines in MAZovia, 2 in WIN1250" split expected below.
    for (int i = 0; i < 6; ++i) {
        mixed += FromUtf8(line, i < 4 ? PlCharset::Mazovia : PlCharset::Win1250);
    }
    Bytes binary(3000);
    // i * 7919 % 251 spreads the 3000 bytes over values 0 to 250 with no line structure. The
    // report is expected to call this not a text.
    for (std::size_t i = 0; i < binary.size(); ++i) {
        binary[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    }
    const std::string utf8 = Put("UTF8.TXT", BytesOf(line + "Łódź\r\n"));
    const std::string iso = Put("ISO.TXT", BytesOf("Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1\r\n"));
    const std::string parts = Put("CZESC.TXT", BytesOf(mixed));
    const std::string data = Put("DANE.BIN", binary);
    const OptionCase cases[] = {
        {"UTF-8", {utf8}, {"  encoding  UTF-8\n", "\"Zażółć gęślą jaźń\"\n", "(read as UTF-8)\n"}},
        {"ISO-8859-2", {iso}, {"  encoding  ISO-8859-2\n", "\"Zażółć gęślą\"\n"}},
        {"mixed", {parts}, {"  encoding  mixed: 4 of 6 lines in MAZovia, 2 in WIN1250\n"}},
        {"mixed, JSON",
         {"--json", parts},
         {"\"encoding\":\"mixed\",\"parts\":{\"lines\":6,\"MAZovia\":4,\"CP-852\":0,"
          "\"WIN1250\":2,"}},
        {"binary", {data}, {"  encoding  not a text\n"}},
    };
    for (const OptionCase& c : cases) {
        const CliRun run = Cli(c.options);
        EXPECT_EQ(run.status, kDone) << c.name;
        for (const std::string& piece : c.report) {
            EXPECT_TRUE(Contains(run.out, piece)) << c.name << ": " << piece << "\n" << run.out;
        }
    }
}

// The unreadable file is named first. The run then still inspects the second file, whose report
// opens standard output, while the exit status becomes kFailure.
TEST_F(Inspect, AFileThatCannotBeReadIsNamedAndTheOthersStillInspected) {
    const std::string file = Put("ADRESY.REK", Addresses(1));
    const std::string missing = (files_.path() / u8"BRAK ŻÓŁWIA.REK").string();

    const CliRun run = Cli({missing, file});

    EXPECT_EQ(run.status, kFailure);
    EXPECT_TRUE(run.err.starts_with("konwpl-cli inspect: Nie można otworzyć pliku ")) << run.err;
    EXPECT_TRUE(Contains(run.err, "BRAK ŻÓŁWIA.REK: nie ma takiego pliku ani folderu.\n"))
        << run.err;
    EXPECT_TRUE(run.out.starts_with(file + "\n")) << run.out;

    // With --json the failure becomes that file's own object, carrying an error field after the
    // usual file and file_bytes opening.
    const CliRun json = Cli({"--json", missing});
    EXPECT_EQ(json.status, kFailure);
    EXPECT_TRUE(json.out.starts_with(FileJson(missing) + ",\"error\":\"Nie można otworzyć pliku "))
        << json.out;
}

#ifndef _WIN32
// True for well-formed UTF-8, as every JSON reader asks.
bool IsUtf8(const std::string& text) {
    // The sequence length comes from the lead byte. 0x80–0xC1 and 0xF5 up give 0 and are rejected,
    // so a lone 0xFF fails at once.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        // A sequence cut off by the end of the text is rejected too: "\xC5" as the last byte needs
        // i + 2 bytes, more than remain.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // Every byte after the lead must have the form 10xxxxxx.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// A name holds whatever bytes a POSIX file system lets it: control characters that a terminal
// would obey, a line break that would forge a line, bytes that are no UTF-8. The report shows
// them as escapes; the JSON stays valid UTF-8, names the file as the report does, and gives the
// name's exact bytes too.
TEST_F(Inspect, NamesAreShownSafelyAndTheJsonIsAlwaysUtf8) {
    // The name holds an escape sequence, a newline that would start a new report line, and 0xFF,
    // which is no UTF-8.
    const std::string name = "x\x1B[31m\nfake.rek: tdAdresy, 999 records\xFF.REK";
    const std::string file = Put(name, Addresses(1));
    const std::string folder = files_.path().string();
    // The expected display escapes each of the three as \xHH. The folder is joined with '/', since
    // this test builds only off Windows.
    const std::string shown = folder + "/x\\x1B[31m\\x0Afake.rek: tdAdresy, 999 records\\xFF.REK";

    const CliRun text = Cli({file});
    EXPECT_EQ(text.status, kDone);
    EXPECT_TRUE(text.out.starts_with(shown + "\n")) << text.out;
    // No raw escape byte may reach the terminal anywhere in the report.
    EXPECT_FALSE(Contains(text.out, "\x1B")) << text.out;

    const CliRun json = Cli({"--json", file});
    EXPECT_EQ(json.status, kDone);
    EXPECT_TRUE(IsUtf8(json.out)) << json.out;
    EXPECT_EQ(Lines(json.out).size(), 1u);
    // The JSON names the file by the same escaped form as the text report. file_bytes keeps the
    // name's exact bytes, including 0xFF, as hex.
    EXPECT_TRUE(json.out.starts_with("{\"file\":" + cli::JsonString(shown) + ",\"file_bytes\":\"" +
                                     HexOf(file) + '"'))
        << json.out;
}
#endif

TEST_F(Inspect, UsageErrorsGiveAReasonAndAHint) {
    const std::string file = Put("ADRESY.REK", Addresses(1));
    // The cases cover no arguments, an unknown option, a type that is not a name, type code 0, and
    // a name the tool rejects. They also cover an encoding outside the accepted set.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"--bogus", file},
        {"-t", "bogus", file},
        {"-t", "0", file},
        {"-t", "tdNumXXXX", file},
        {"--from", "latin2", file},
    };
    for (const std::vector<std::string>& args : cases) {
        const CliRun run = Cli(args);
        // Labels a failure by its first argument, or "(nothing)" for the empty case, which has no
        // front element.
        const std::string shown = args.empty() ? "(nothing)" : args.front();
        EXPECT_EQ(run.status, kUsage) << shown;
        EXPECT_EQ(run.out, "") << shown;
        const std::vector<std::string> lines = Lines(run.err);
        // Every usage error gives exactly two stderr lines: the reason prefixed with the command,
        // then the fixed help hint. Standard output stays empty.
        ASSERT_EQ(lines.size(), 2u) << shown << ": " << run.err;
        EXPECT_TRUE(lines[0].starts_with("konwpl-cli inspect: ")) << run.err;
        EXPECT_EQ(lines[1], "Try 'konwpl-cli inspect --help' for more information.");
    }
}

TEST(JsonString, EscapesQuotesBackslashesAndControls) {
    // Non-ASCII UTF-8 passes through unescaped; only the surrounding quotes are added.
    EXPECT_EQ(cli::JsonString("Zażółć"), "\"Zażółć\"");
    EXPECT_EQ(cli::JsonString("C:\\DANE\\\"A\".REK"), "\"C:\\\\DANE\\\\\\\"A\\\".REK\"");
    EXPECT_EQ(cli::JsonString("a\tb\x01"), "\"a\\u0009b\\u0001\"");
}

}  // namespace
}  // namespace konwpl::testing
