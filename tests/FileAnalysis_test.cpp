/*
 * Tests that analysing a file, from disk or from memory, finds its record type, record count,
 * Polish-letter encoding, sample values and how many bytes it read. The helpers build test files:
 * Record fills each text field of a layout with a length-prefixed string, Repeated tiles a unit to
 * a size, and Write puts the bytes into a per-test temporary folder. Each test then calls
 * AnalyseFile or AnalyseBytes and checks the FileAnalysis it gets back. The large-file tests check
 * that the bytes read stay within kAnalysisBytes whatever the file's size. The last test checks
 * ForEachLine's line breaks on their own.
 */
#include "convert/FileAnalysis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "charset/CodePages.h"
#include "convert/files/FileError.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::BytesOf;
using testing::TempDir;
using testing::WriteBytes;

constexpr PlCharset kMaz = PlCharset::Mazovia;
constexpr PlCharset kWin = PlCharset::Win1250;

// A record of `type` whose fields hold `texts` in turn (each cut to its capacity), zero bytes
// elsewhere.
Bytes Record(TTypDokumentu type, const std::vector<std::string>& texts) {
    // The Standard edition's layout gives the record size and where each text field starts, so the
    // built record matches what the analysis expects for that type.
    const RecordLayout& layout = *LayoutFor(type, Edition::Standard);
    Bytes record(layout.size, 0);
    std::size_t n = 0;
    // Each text field is a length byte at its offset followed by up to capacity bytes of text. The
    // texts are used in turn and start over when they run out, so with four texts the fifth field
    // gets texts[0] again.
    ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
        // texts must hold at least one string, since the index is taken modulo its size.
        const std::string& text = texts[n++ % texts.size()];
        // A text longer than the field is cut: 80 'x' characters in a 50-byte field store a length
        // byte of 50 and 50 bytes.
        const std::size_t length = std::min<std::size_t>(text.size(), capacity);
        record[offset] = static_cast<std::uint8_t>(length);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length),
                  record.begin() + static_cast<std::ptrdiff_t>(offset + 1));
    });
    return record;
}

// Copies whole units until the file is at least bytes long, so it can overshoot: a 557-byte unit
// and a target of 1000 give 1114 bytes. unit must not be empty, or the loop never ends.
Bytes Repeated(const Bytes& unit, std::size_t bytes) {
    Bytes file;
    while (file.size() < bytes) {
        file.insert(file.end(), unit.begin(), unit.end());
    }
    return file;
}

// Each test gets its own TempDir, and Write returns the full path of the file it wrote there.
class FileAnalysisTest : public ::testing::Test {
protected:
    fs::path Write(const char* name, const Bytes& bytes) {
        WriteBytes(temp / name, bytes);
        return temp / name;
    }

    TempDir temp;
};

TEST_F(FileAnalysisTest, ARecordFile) {
    const std::vector<std::string> texts{"Kowalski Jan", FromUtf8("Zakład Usług Różnych", kMaz),
                                         FromUtf8("Łódź", kMaz), "Piotrkowska 12"};
    const Bytes record = Record(tdAdresy, texts);
    const fs::path path = Write("ADRESY.REK", Repeated(record, 3 * record.size()));

    const FileAnalysis analysis = AnalyseFile(path, tdAdresy, Edition::Standard);

    EXPECT_EQ(analysis.path, path);
    // 557 is the Standard tdAdresy record size, and Repeated with exactly three record sizes gives
    // exactly three records. The whole small file is read, so size, bytesRead and startRead all
    // agree.
    EXPECT_EQ(analysis.size, 3 * 557u);
    EXPECT_EQ(analysis.bytesRead, 3 * 557u);
    EXPECT_EQ(analysis.startRead, 3 * 557u);
    EXPECT_EQ(analysis.type, tdAdresy);
    EXPECT_EQ(analysis.records, 3u);
    EXPECT_EQ(analysis.ranking.front().type, tdAdresy);
    EXPECT_EQ(FitOf(analysis, tdAdresy), analysis.ranking.front().fit);
    // FromUtf8 with kMaz put Mazovia bytes into two of the four fields, and the verdict follows
    // those bytes.
    EXPECT_EQ(analysis.letters.Verdict(), kMaz);
    // Values with Polish letters first, as they stand in the file.
    EXPECT_EQ(analysis.samples,
              (std::vector<std::string>{texts[1], texts[2], texts[1], texts[2], texts[1]}));
}

TEST_F(FileAnalysisTest, PlainValuesFillTheSamples) {
    const Bytes record = Record(tdBanki, {"Bank Spoldzielczy", std::string(80, 'x')});
    const fs::path path = Write("BANKI.REK", record);

    const FileAnalysis analysis = AnalyseFile(path, tdBanki, Edition::Standard);

    // tdBanki: five fields of 50, 50, 50, 12 and 50 characters.
    EXPECT_FALSE(analysis.letters.Verdict());
    // Two texts alternate over five fields, so the 80 'x' string lands in fields two and four and
    // is cut to their capacities, 50 and 12. With no Polish letters, the samples are the plain
    // values in field order.
    EXPECT_EQ(analysis.samples, (std::vector<std::string>{"Bank Spoldzielczy", std::string(50, 'x'),
                                                          "Bank Spoldzielczy", std::string(12, 'x'),
                                                          "Bank Spoldzielczy"}));
}

TEST_F(FileAnalysisTest, WholeTextReadsLines) {
    const std::string longLine(100, '-');
    const std::string text =
        FromUtf8("Faktura nr 12\r\nZażółć gęślą jaźń\r\n\r\nŁódź\n", kWin) + longLine + "\r";
    const fs::path path = Write("NOTATKI.TXT", BytesOf(text));

    // Whichever of these types is asked for, the analysis reads the file as a whole text, with no
    // records.
    for (const TTypDokumentu type : {tdCalyPlik, tdNone, tdMagazynID, tdNumXXXX}) {
        const FileAnalysis analysis = AnalyseFile(path, type, Edition::Standard);
        EXPECT_EQ(analysis.type, tdCalyPlik) << TypeName(type);
        EXPECT_EQ(analysis.records, 0u) << TypeName(type);
        EXPECT_EQ(analysis.letters.Verdict(), kWin) << TypeName(type);
        // Lines with Polish letters come first, then plain ones. The empty line is left out, and
        // the 100-character line is cut to kSampleBytes.
        EXPECT_EQ(analysis.samples, (std::vector<std::string>{
                                        FromUtf8("Zażółć gęślą jaźń", kWin), FromUtf8("Łódź", kWin),
                                        "Faktura nr 12", std::string(kSampleBytes, '-')}))
            << TypeName(type);
    }
}

// Without the ranking, the letters and samples are what they are with it.
TEST_F(FileAnalysisTest, TheRankingCanBeLeftOut) {
    // 100 whole records, and a text that Repeated rounds up to whole lines past 5000 bytes.
    const fs::path records = Write(
        "ADRESY.REK", Repeated(Record(tdAdresy, {FromUtf8("Zażółć gęślą jaźń", kMaz)}), 100 * 557));
    const fs::path text =
        Write("NOTATKI.TXT", Repeated(BytesOf(FromUtf8("Zażółć gęślą jaźń\r\n", kMaz)), 5000));
    for (const auto& [path, type] : {std::pair{records, tdAdresy}, std::pair{text, tdCalyPlik}}) {
        const FileAnalysis ranked = AnalyseFile(path, type, Edition::Standard);
        // The fourth argument false leaves out both rankings. Every other result has to match the
        // ranked run.
        const FileAnalysis unranked = AnalyseFile(path, type, Edition::Standard, false);
        EXPECT_FALSE(ranked.ranking.empty());
        EXPECT_FALSE(ranked.otherEdition.empty());
        EXPECT_TRUE(unranked.ranking.empty());
        EXPECT_TRUE(unranked.otherEdition.empty());
        EXPECT_EQ(unranked.letters.Verdict(), ranked.letters.Verdict());
        EXPECT_EQ(unranked.letters.Verdict(), kMaz);
        EXPECT_EQ(unranked.samples, ranked.samples);
        EXPECT_EQ(unranked.bytesRead, ranked.bytesRead);
        EXPECT_EQ(unranked.records, ranked.records);
    }
}

// The analysis reads the same few MiB of a 1 GiB file as of a 10 MiB one: the start and probes
// spread to the end. The files are sparse: they take no room on the disk.
TEST_F(FileAnalysisTest, ReadsAtMostAFewMiB) {
    std::uint64_t read = 0;
    for (const std::uint64_t size : {std::uint64_t{10} << 20, std::uint64_t{1} << 30}) {
        const fs::path path = temp / "DUZY.REK";
        { std::ofstream create(path, std::ios::binary); }
        // Resizing an empty file gives all-zero content of the wanted size.
        fs::resize_file(path, size);

        const FileAnalysis analysis = AnalyseFile(path, tdAdresy, Edition::Standard);

        EXPECT_EQ(analysis.size, size);
        EXPECT_EQ(analysis.startRead, kAnalysisStart);
        EXPECT_LE(analysis.bytesRead, kAnalysisBytes);
        // The record count comes from the size alone, and any remainder is dropped. 10 MiB is
        // 10485760 bytes, which gives 18825 records of 557 with 235 bytes left over.
        EXPECT_EQ(analysis.records, size / 557);
        // All-zero bytes hold no letters, so no verdict is reached.
        EXPECT_FALSE(analysis.letters.Verdict());
        // The first pass records how much was read. The second, for a file 100 times larger, must
        // have read exactly the same amount.
        EXPECT_TRUE(read == 0 || read == analysis.bytesRead) << size;
        read = analysis.bytesRead;
        fs::remove(path);
    }
}

TEST_F(FileAnalysisTest, StopsReadingTheStartOnceTheVerdictIsSettled) {
    const Bytes line = BytesOf(FromUtf8("Zażółć gęślą jaźń\r\n", kWin));
    const Bytes record = Record(tdAdresy, {FromUtf8("Zakład Usług Różnych", kMaz)});
    const struct {
        const char* name;
        Bytes file;
        TTypDokumentu type;
    } cases[] = {
        {"text", Repeated(line, 8 << 20), tdCalyPlik},
        {"records", Repeated(record, 8 << 20), tdAdresy},
    };
    for (const auto& c : cases) {
        const FileAnalysis analysis = AnalyseFile(Write("PLIK", c.file), c.type, Edition::Standard);
        EXPECT_TRUE(analysis.letters.Settled()) << c.name;
        // Once the verdict is settled, only the first kAnalysisBlock of the start is read.
        EXPECT_EQ(analysis.startRead, kAnalysisBlock) << c.name;
        // The probes are smaller once the verdict is settled.
        EXPECT_LE(analysis.bytesRead, kAnalysisBlock + kProbes * (kSettledProbeBytes + 557))
            << c.name;
        // The size still reports the whole file, although only part of it was read.
        EXPECT_EQ(analysis.size, c.file.size()) << c.name;
    }
}

// Probes hold whole records and whole lines: every record or line read is judged on its own
// letters, none cut in two.
TEST_F(FileAnalysisTest, ProbesHoldWholeRecordsAndLines) {
    const Bytes line = BytesOf(FromUtf8("Zażółć gęślą jaźń\r\n", kWin));
    const Bytes record = Record(tdAdresy, {FromUtf8("Zakład Usług Różnych", kMaz)});
    const struct {
        const char* name;
        Bytes file;
        TTypDokumentu type;
        PlCharset charset;
    } cases[] = {
        {"text", Repeated(line, 20 << 20), tdCalyPlik, kWin},
        {"records", Repeated(record, 20 << 20), tdAdresy, kMaz},
    };
    for (const auto& c : cases) {
        // AnalyseBytes judges the bytes in memory, with the same reading limits as a file.
        const FileAnalysis analysis = AnalyseBytes(c.file, c.type, Edition::Standard);
        const EncodingVerdict verdict = analysis.Encoding();
        EXPECT_EQ(verdict.encoding, EncodingOf(c.charset)) << c.name;
        // A part is one judged piece of the file. Over 500 of them shows that the file was sampled
        // across its length.
        EXPECT_GT(verdict.parts, 500u) << c.name;
        // Every part lands in the file's own encoding. A record or line cut in two would tend to
        // show up under some other encoding.
        EXPECT_EQ(verdict.partsIn[PartIndex(EncodingOf(c.charset))], verdict.parts) << c.name;
        // The analysis reads under a quarter of the 20 MiB file.
        EXPECT_LT(analysis.bytesRead, c.file.size() / 4) << c.name;
    }
}

// What lies beyond the start is judged too: letters that first show late, and an encoding that
// changes part of the way, the second part the size of one probe.
TEST_F(FileAnalysisTest, TheWholeFileIsJudged) {
    // Plain ASCII with no Polish letters, so it says nothing about the encoding.
    const Bytes plain = BytesOf("Kowalski Jan, ul. Piotrkowska 12\r\n");
    const Bytes maz = BytesOf(FromUtf8("Zakład Usług Różnych, Łódź\r\n", kMaz));
    const Bytes win = BytesOf(FromUtf8("Zakład Usług Różnych, Łódź\r\n", kWin));
    const auto joined = [](Bytes first, const Bytes& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    const struct {
        const char* name;
        Bytes file;
        TextEncoding encoding;
    } cases[] = {
        {"letters after 9 MiB", joined(Repeated(plain, 9 << 20), Repeated(win, 1 << 20)),
         TextEncoding::Win1250},
        {"converted up to 9 MiB", joined(Repeated(win, 9 << 20), Repeated(maz, 1 << 20)),
         TextEncoding::Mixed},
        {"converted after 1 MiB", joined(Repeated(maz, 1 << 20), Repeated(win, 9 << 20)),
         TextEncoding::Mixed},
    };
    for (const auto& c : cases) {
        const FileAnalysis analysis = AnalyseBytes(c.file, tdCalyPlik, Edition::Standard);
        const EncodingVerdict verdict = analysis.Encoding();
        EXPECT_EQ(EncodingName(verdict.encoding), EncodingName(c.encoding)) << c.name;
        EXPECT_LE(analysis.bytesRead, kAnalysisBytes) << c.name;
        // A mixed file must have parts in both encodings, and each must count as present.
        if (c.encoding == TextEncoding::Mixed) {
            EXPECT_GT(verdict.partsIn[PartIndex(TextEncoding::Mazovia)], 0u) << c.name;
            EXPECT_GT(verdict.partsIn[PartIndex(TextEncoding::Win1250)], 0u) << c.name;
            EXPECT_TRUE(verdict.Present(TextEncoding::Mazovia)) << c.name;
            EXPECT_TRUE(verdict.Present(TextEncoding::Win1250)) << c.name;
        }
    }
}

// A whole text with control bytes is no text; read so, it is fitted to the layouts of both
// editions even when the rankings were not asked for, so that a record file can be told.
TEST_F(FileAnalysisTest, AWholeTextWithControlBytesIsNoText) {
    // Five Mazovia address records. Their zero bytes are control bytes when the file is read as a
    // whole text.
    const Bytes records =
        Repeated(Record(tdAdresy, {FromUtf8("Zakład Usług Różnych", kMaz)}), 5 * 557);
    const fs::path path = Write("ADRESY.REK", records);
    // The rankings are left out here, yet the control bytes make the analysis fit the layouts
    // anyway.
    const FileAnalysis analysis = AnalyseFile(path, tdCalyPlik, Edition::Standard, false);
    EXPECT_EQ(analysis.Encoding().encoding, TextEncoding::NotText);
    ASSERT_FALSE(analysis.ranking.empty());
    EXPECT_EQ(analysis.ranking.front().type, tdAdresy);
    ASSERT_FALSE(analysis.otherEdition.empty());
    // The same bytes fit the Standard edition's layout better than the other edition's.
    EXPECT_LT(analysis.otherEdition.front().fit, analysis.ranking.front().fit);

    // A text with a tab, a form feed and a DOS end of file is a text.
    const fs::path text =
        Write("NOTATKI.TXT", BytesOf(FromUtf8("Łódź\tul. Zielona\r\n\f\x1A", kWin)));
    // Tab, form feed and the DOS end-of-file byte are allowed in text, so the file stays a Win1250
    // text and no ranking is made.
    const FileAnalysis notes = AnalyseFile(text, tdCalyPlik, Edition::Standard, false);
    EXPECT_EQ(notes.Encoding().encoding, TextEncoding::Win1250);
    EXPECT_TRUE(notes.ranking.empty());
}

TEST_F(FileAnalysisTest, AMissingFileIsAFileError) {
    try {
        AnalyseFile(temp / "BRAK.REK", tdAdresy, Edition::Standard);
        // Reaching this line means AnalyseFile returned instead of throwing.
        FAIL() << "no error";
    } catch (const FileError& error) {
        // The message must name the missing file.
        EXPECT_NE(std::string(error.what()).find("BRAK.REK"), std::string::npos) << error.what();
    }
}

TEST_F(FileAnalysisTest, BytesInMemoryAsAFile) {
    const Bytes record = Record(tdRRK, {FromUtf8("Wpłata gotówki", kMaz)});
    // Four records of the tdRRK layout, analysed once in memory and once from disk.
    const Bytes file = Repeated(record, 4 * record.size());

    const FileAnalysis analysis = AnalyseBytes(file, tdRRK, Edition::Standard);
    const FileAnalysis read = AnalyseFile(Write("RRK.REK", file), tdRRK, Edition::Standard);

    EXPECT_EQ(analysis.size, file.size());
    EXPECT_EQ(analysis.bytesRead, file.size());
    EXPECT_EQ(analysis.records, 4u);
    EXPECT_EQ(analysis.ranking.front().type, tdRRK);
    EXPECT_EQ(analysis.ranking.front().records, 4u);
    // ł and ó in three fields, ł in the fourth ("Wpłata g"), in each of the four records.
    EXPECT_EQ(analysis.letters.Evidence(kMaz).letters, 28u);
    // One part per record, four in all.
    EXPECT_EQ(analysis.Encoding().parts, 4u);
    // Reading from disk must find the same letters and samples as reading from memory.
    EXPECT_EQ(read.letters.Evidence(kMaz).letters, analysis.letters.Evidence(kMaz).letters);
    EXPECT_EQ(read.samples, analysis.samples);
}

// A whole text's lines as the analysis and the preview read them, block by block or at once.
TEST(ForEachLine, LinesEndInCrLfCrOrLf) {
    struct Case {
        const char* name;
        std::string text;
        bool end;
        std::vector<std::string> lines;
        std::size_t read;
    };
    // Each case gives the bytes, whether they end the input, the lines expected and the bytes used
    // up. When the input may go on, an unfinished last line and a trailing CR are held back:
    // "a\r\nb\rc\nd" uses 7 bytes and leaves "d". A lone CR waits in case an LF follows. LF then
    // CR counts as two breaks, which makes an empty line.
    const Case cases[] = {
        {"every break, at the end", "a\r\nb\rc\nd", true, {"a", "b", "c", "d"}, 8},
        {"the last line waits for its break", "a\r\nb\rc\nd", false, {"a", "b", "c"}, 7},
        {"a CR waits for its LF", "a\r", false, {}, 0},
        {"a CR at the end", "a\r", true, {"a"}, 2},
        {"empty lines", "\r\n\r\n", true, {"", ""}, 4},
        {"LF CR is two breaks", "a\n\rb", true, {"a", "", "b"}, 4},
        {"nothing", "", true, {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        // The return value counts the bytes of complete lines, so a caller reading block by block
        // knows where to go on.
        const std::size_t read =
            ForEachLine(BytesOf(c.text), c.end, [&](std::span<const std::uint8_t> line) {
                lines.emplace_back(line.begin(), line.end());
            });
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(read, c.read) << c.name;
    }
}

}  // namespace
}  // namespace konwpl
