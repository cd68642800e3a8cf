// The preview of a file: the type it is read as, and its text values with where they stand.
#include "convert/FilePreview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "charset/CodePages.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::BytesOf;
using testing::TempDir;
using testing::WriteBytes;

constexpr std::size_t kAdresy = 557;

// Address records with a name in field 1 (byte 4) and a town in field 6 (byte 179).
Bytes Addresses(std::size_t records) {
    const std::string name = FromUtf8("Zakład Usług Różnych", PlCharset::Mazovia);
    const std::string town = FromUtf8("Łódź", PlCharset::Mazovia);
    Bytes file(records * kAdresy, 0);
    for (std::size_t r = 0; r < records; ++r) {
        for (const auto& [offset, text] : {std::pair{4, name}, {179, town}}) {
            const std::size_t at = r * kAdresy + static_cast<std::size_t>(offset);
            file[at] = static_cast<std::uint8_t>(text.size());
            std::copy(text.begin(), text.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 1));
        }
    }
    return file;
}

std::vector<std::string> Texts(const FilePreview& preview) {
    std::vector<std::string> texts;
    for (const PreviewValue& value : preview.values) {
        texts.push_back(value.bytes);
    }
    return texts;
}

class FilePreviewTest : public ::testing::Test {
protected:
    fs::path Write(const char* name, const Bytes& bytes) {
        WriteBytes(temp / name, bytes);
        return temp / name;
    }

    TempDir temp;
};

// Without a type, a file is read as the records of the type that fits it best: its values are
// the non-empty fields, by record, field number and place.
TEST_F(FilePreviewTest, ARecordFileIsReadAsTheTypeThatFitsBest) {
    const FilePreview preview = PreviewFile(Write("ADRESY.REK", Addresses(2)), Edition::Standard);

    EXPECT_EQ(preview.ranking.front().type, tdAdresy);
    EXPECT_EQ(preview.analysis.type, tdAdresy);
    EXPECT_EQ(preview.analysis.layout, LayoutFor(tdAdresy, Edition::Standard));
    ASSERT_EQ(preview.values.size(), 4u);
    EXPECT_EQ(preview.values[1].where, 1u);
    EXPECT_EQ(preview.values[1].field, 6u);
    EXPECT_EQ(preview.values[1].offset, 179u);
    EXPECT_EQ(preview.values[2].where, 2u);
    EXPECT_EQ(preview.values[2].field, 1u);
    EXPECT_EQ(preview.values[2].bytes, FromUtf8("Zakład Usług Różnych", PlCharset::Mazovia));
}

// A text fits no layout: its lines are the values, numbered as lines, the empty ones left out;
// a line ends in CR LF, CR or LF.
TEST_F(FilePreviewTest, ATextIsReadByLines) {
    const FilePreview preview = PreviewFile(
        Write("NOTATKI.TXT", BytesOf("Pierwszy\r\n\r\nTrzeci\rCzwarty\nPiaty")), Edition::Standard);

    EXPECT_EQ(preview.analysis.type, tdCalyPlik);
    EXPECT_EQ(preview.analysis.layout, nullptr);
    EXPECT_EQ(Texts(preview), (std::vector<std::string>{"Pierwszy", "Trzeci", "Czwarty", "Piaty"}));
    std::vector<std::uint64_t> lines;
    for (const PreviewValue& value : preview.values) {
        lines.push_back(value.where);
        EXPECT_EQ(value.field, 0u);
    }
    EXPECT_EQ(lines, (std::vector<std::uint64_t>{1, 3, 4, 5}));
}

// A type given is the type read, also one that fits worse; the types are then ranked by the
// analysis of that reading.
TEST_F(FilePreviewTest, ATypeGivenIsRead) {
    const fs::path path = Write("ADRESY.REK", Addresses(2));

    const FilePreview whole = PreviewFile(path, Edition::Standard, tdCalyPlik);
    EXPECT_EQ(whole.analysis.layout, nullptr);
    EXPECT_EQ(whole.values.size(), 1u);  // two records without a line break: one line

    const FilePreview sales = PreviewFile(path, Edition::Standard, tdSprzedaz);
    EXPECT_EQ(sales.analysis.type, tdSprzedaz);
    EXPECT_EQ(sales.ranking.front().type, tdAdresy);
    EXPECT_TRUE(sales.values.empty());  // 1114 bytes: not one whole sales record
}

// Only the first values are kept, however many the start of the file holds.
TEST_F(FilePreviewTest, TheFirstValuesOnly) {
    const FilePreview preview =
        PreviewFile(Write("ADRESY.REK", Addresses(kPreviewValues)), Edition::Standard);

    ASSERT_EQ(preview.values.size(), kPreviewValues);
    EXPECT_EQ(preview.values.back().where, kPreviewValues / 2);
}

}  // namespace
}  // namespace konwpl
