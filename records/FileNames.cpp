/*
 * Tells a file's type from its name by testing it against a fixed table of KV720 name patterns.
 * The table is walked in order and the first pattern that matches wins. Matching ignores ASCII
 * letter case and is done by a recursive wildcard matcher.
 */
#include "records/FileNames.h"

#include <array>

namespace konwpl {

namespace {

// clang-format off
constexpr std::array<KnownName, 37> kKnownNames{{
    {"FAKT????.REK", tdSprzedaz},   {"FAKT_PRO.REK", tdSprzedaz},   {"PARA????.REK", tdSprzedaz},
    {"RACH????.REK", tdSprzedaz},   {"RACH_PRO.REK", tdSprzedaz},
    {"FKOR????.REK", tdSpKorekta},  {"PKOR????.REK", tdSpKorekta},  {"RKOR????.REK", tdSpKorekta},
    {"SZABLON.REK",  tdGenerator},
    {"NOTA????.REK", tdNota},
    {"TOWAR.REK",    tdMagazyn},
    {"TOWARID.REK",  tdMagazynID},
    {"WYROB.REK",    tdWyroby},     {"WYROBY.REK",   tdWyroby},
    {"ZAMK????.REK", tdZam},        {"ZAMM????.REK", tdZam},
    {"REKL????.REK", tdReklam},
    {"MM__????.REK", tdRuch},       {"PW__????.REK", tdRuch},       {"PZ__????.REK", tdRuch},
    {"WZ__????.REK", tdRuch},       {"RW__????.REK", tdRuch},
    {"ZAKUPY.REK",   tdZakup},      {"FVRR????.REK", tdZakup},
    {"KP__????.REK", tdKpKw},       {"KW__????.REK", tdKpKw},
    {"BANKI.REK",    tdBanki},
    {"PLIK_BAN.REK", tdOperBanki},
    {"KASA.REK",     tdRRK},
    {"BDW.REK",      tdPrzekazy},   {"PBANK.REK",    tdPrzekazy},   {"PPOST.REK",    tdPrzekazy},
    {"ADRESY.REK",   tdAdresy},     {"DOSTAWCY.REK", tdAdresy},
    {"KV720.CNF",    tdKonfig},
    {"KVPM????.REK", tdNumXXXX},
    {"*.REM",        tdRemanent},
}};
// clang-format on

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// KV720's names are ASCII: a letter outside it (a byte from 0x80 up) matches only '?' or '*'.
bool Matches(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) {
        return name.empty();
    }
    // A '*' tries every split of the rest of the name, from taking nothing up to taking all of it.
    // So "*.REM" matches ".REM" as well as "STAN.REM".
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (Matches(pattern.substr(1), name.substr(skip))) {
                return true;
            }
        }
        return false;
    }
    if (name.empty()) {
        return false;
    }
    if (pattern.front() != '?' && pattern.front() != Upper(name.front())) {
        return false;
    }
    return Matches(pattern.substr(1), name.substr(1));
}

}  // namespace

std::span<const KnownName> KnownNames() {
    return kKnownNames;
}

// Returns the type of the first pattern in table order that matches, or nullopt when none does.
std::optional<TTypDokumentu> TypeOfFileName(std::string_view name) {
    for (const KnownName& known : kKnownNames) {
        if (Matches(known.pattern, name)) {
            return known.type;
        }
    }
    return std::nullopt;
}

}  // namespace konwpl
