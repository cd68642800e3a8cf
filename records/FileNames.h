// The names KV720 gives its files, as its help table lists them with each type ("przyklady"):
// FAKT2008.REK is a sales file, ADRESY.REK an address file. A name only supports what a file's
// bytes show: KV720 lets the user rename most of its files, and a file can be copied under any
// name, so a type is told by the fit of its records and the name decides only between types
// that fit alike.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "records/REKORDY.h"

namespace konwpl {

// One of KV720's names: `pattern` in capitals, '?' standing for any one character (the year of
// the yearly files: FAKT????.REK for FAKT2008.REK), '*' for any run of them (*.REM).
struct KnownName {
    std::string_view pattern;
    TTypDokumentu type;
};

// Every name of the help table's examples, with the export edition's file names (Wyroby.REK,
// Towar.REK, Kasa.REK...) and the stock-taking files (*.rem).
std::span<const KnownName> KnownNames();

// The type whose files KV720 names `name` (a file name, UTF-8, in any letter case), if any.
std::optional<TTypDokumentu> TypeOfFileName(std::string_view name);

}  // namespace konwpl
