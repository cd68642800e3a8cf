/*
 * Generates synthetic KV720 data files for the tests. Records builds the bytes of a file record by
 * record, filling text fields with sample Polish texts encoded in the charset chosen for each
 * record. KvRecords uses one charset throughout, while HalfConverted puts the first records in a
 * second charset. WriteKvFolder writes every file from HelpTableFiles, each with its own seed, so
 * no two files have the same content.
 */
#include "KvFolder.h"

#include <algorithm>
#include <functional>

#include "charset/CodePages.h"

namespace konwpl::testing {

namespace {

// Names, addresses and goods, most with Polish letters, a few without.
constexpr const char* kTexts[] = {
    "Zakład Usług Różnych",
    "Łódź, ul. Piotrkowska 12",
    "Przedsiębiorstwo Handlowe Świt",
    "Józef Ślęzak",
    "Pończochy męskie",
    "Śrubokręt płaski 5 mm",
    "Spółdzielnia Mleczarska",
    "Gdańsk",
    "Kowalski Jan",
    "Mąka pszenna tortowa",
    "Częstochowa",
    "Żółte kaczeńce",
    "Bielsko-Biała",
    "Warszawa",
    "Zażółć gęślą jaźń",
    "Sprzedaż hurtowa i detaliczna",
    "Wrocław, pl. Grunwaldzki 5",
    "Gęś pieczona",
};
// Count of sample texts, 18, used as the modulus when picking one.
constexpr std::size_t kTextCount = sizeof kTexts / sizeof kTexts[0];

Bytes Records(TTypDokumentu type, Edition edition, std::size_t records,
              const std::function<PlCharset(std::size_t)>& charsetOf, std::uint32_t seed) {
    // Without a layout, each record of ExpectedRecordSize gets only a length-prefixed code. For
    // example, with r = 0 and seed 1, the code is "KOD 1001", with length byte 8 at offset 0 and
    // the text at 1 to 8; the rest stays zero.
    const RecordLayout* layout = LayoutFor(type, edition);
    if (layout == nullptr) {
        const std::size_t size = ExpectedRecordSize(type);
        Bytes file(size * records, 0);
        for (std::size_t r = 0; r < records; ++r) {
            const std::string code = "KOD " + std::to_string(1000 + r + seed);
            std::copy(code.begin(), code.end(),
                      file.begin() + static_cast<std::ptrdiff_t>(r * size + 1));
            file[r * size] = static_cast<std::uint8_t>(code.size());
        }
        return file;
    }
    Bytes file;
    for (std::size_t r = 0; r < records; ++r) {
        Bytes record(layout->size, 0);
        std::size_t field = 0;
        ForEachTextField(*layout, [&](std::size_t offset, std::uint8_t capacity) {
            const std::size_t k = field++;
            // Skipped fields stay zero. With seed 1, field 0 of record 0 gives 1 % 3 and is
            // filled, while field 0 of record 2 gives 3 % 3 and is left empty; fields shorter than
            // 2 bytes are never filled.
            if ((k * 7 + r + seed) % 3 == 0 || capacity < 2) {
                return;
            }
            const std::string text =
                FromUtf8(kTexts[(r * 31 + k * 5 + seed) % kTextCount], charsetOf(r));
            const std::size_t length = std::min<std::size_t>(text.size(), capacity);
            record[offset] = static_cast<std::uint8_t>(length);
            std::copy_n(text.begin(), length,
                        record.begin() + static_cast<std::ptrdiff_t>(offset + 1));
        });
        // Records are appended back to back, so the file is records times layout->size bytes long.
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

}  // namespace

// The file names paired with the record type each holds; several names share one type, such as the
// tdSprzedaz and tdRuch files.
std::vector<KvFile> HelpTableFiles() {
    return {
        {"FAKT2008.REK", tdSprzedaz},  {"FAKT_PRO.REK", tdSprzedaz},  {"PARA2008.REK", tdSprzedaz},
        {"RACH2008.REK", tdSprzedaz},  {"RACH_PRO.REK", tdSprzedaz},  {"FKOR2008.REK", tdSpKorekta},
        {"PKOR2008.REK", tdSpKorekta}, {"RKOR2008.REK", tdSpKorekta}, {"SZABLON.REK", tdGenerator},
        {"NOTA2008.REK", tdNota},      {"towar.rek", tdMagazyn},      {"TOWARID.REK", tdMagazynID},
        {"WYROB.REK", tdWyroby},       {"ZAMK2008.REK", tdZam},       {"ZAMM2008.REK", tdZam},
        {"REKL2008.REK", tdReklam},    {"MM__2008.REK", tdRuch},      {"PW__2008.REK", tdRuch},
        {"PZ__2008.REK", tdRuch},      {"WZ__2008.REK", tdRuch},      {"RW__2008.REK", tdRuch},
        {"ZAKUPY.REK", tdZakup},       {"FVRR2008.REK", tdZakup},     {"KP__2008.REK", tdKpKw},
        {"KW__2008.REK", tdKpKw},      {"BANKI.REK", tdBanki},        {"PLIK_BAN.REK", tdOperBanki},
        {"KASA.REK", tdRRK},           {"BDW.REK", tdPrzekazy},       {"PBANK.REK", tdPrzekazy},
        {"PPOST.REK", tdPrzekazy},     {"adresy.rek", tdAdresy},      {"dostawcy.rek", tdAdresy},
        {"KV720.CNF", tdKonfig},       {"KVPMXXXX.REK", tdNumXXXX},   {"ROK2008.REM", tdRemanent},
    };
}

Bytes KvRecords(TTypDokumentu type, Edition edition, std::size_t records, PlCharset charset,
                std::uint32_t seed) {
    return Records(
        type, edition, records, [&](std::size_t) { return charset; }, seed);
}

Bytes HalfConverted(TTypDokumentu type, Edition edition, std::size_t records, PlCharset charset,
                    PlCharset done, std::size_t converted) {
    // Records with an index below converted are written in done and the rest in charset, with seed
    // fixed at 1.
    return Records(
        type, edition, records,
        [&](std::size_t record) { return record < converted ? done : charset; }, 1);
}

void WriteKvFolder(const std::filesystem::path& folder, Edition edition, PlCharset charset,
                   std::size_t records) {
    // Incremented after each file, so the first file gets seed 1, the second 2, and so on.
    std::uint32_t seed = 1;
    for (const KvFile& file : HelpTableFiles()) {
        WriteBytes(folder / file.name, KvRecords(file.type, edition, records, charset, seed++));
    }
}

}  // namespace konwpl::testing
