// A KV720 folder for the tests of the folder's conversion: a file for every example name of the
// help table, of its type, with Polish text in its text fields, in either edition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "charset/PlLetters.h"
#include "records/REKORDY.h"

namespace konwpl::testing {

struct KvFile {
    std::string name;
    TTypDokumentu type;
};

// The names of the help table's examples ("przyklady") with their types, as the table writes
// them (towar.rek, adresy.rek in small letters; KVPMXXXX.REK), and a stock-taking file (*.rem).
std::vector<KvFile> HelpTableFiles();

// `records` records of `type` in `edition`: most text fields hold names, addresses and goods
// with Polish letters in `charset` (the same texts for the same `seed`). A type without a
// layout (tdMagazynID, tdNumXXXX) gets records of its size holding plain ASCII codes.
Bytes KvRecords(TTypDokumentu type, Edition edition, std::size_t records, PlCharset charset,
                std::uint32_t seed = 1);

// The same records, the first `converted` of them in `done` and the rest in `charset`: a file
// whose conversion was stopped part of the way.
Bytes HalfConverted(TTypDokumentu type, Edition edition, std::size_t records, PlCharset charset,
                    PlCharset done, std::size_t converted);

// Writes every file of HelpTableFiles() into `folder`, `records` records each, in `charset`.
void WriteKvFolder(const std::filesystem::path& folder, Edition edition, PlCharset charset,
                   std::size_t records = 4);

}  // namespace konwpl::testing
