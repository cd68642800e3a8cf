/*
 * Turns the user's text for a document type or an encoding into its value, and builds the help
 * table of types. A type is tried first as a decimal code, then by name against every TypeName,
 * with or without its "td" prefix; an encoding is matched against a fixed list of aliases. Both
 * comparisons ignore ASCII letter case.
 */
#include "cli/CliArgs.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "convert/Operation.h"

namespace konwpl::cli {

namespace {

// ASCII only: every name here is ASCII, and a byte above 0x7F must not match anything.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<TTypDokumentu> ParseCode(std::string_view text) {
    // At most three digits keeps `code` small; "021" reads as 21, and a sign, a space or an empty
    // text gives no code, so the text is then tried as a name.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return std::nullopt;
    }
    int code = 0;
    for (char c : text) {
        code = code * 10 + (c - '0');
    }
    // A code that no type bears (above 21) is a mistake, not a type to refuse.
    if (code >= kTypeCount) {
        return std::nullopt;
    }
    return static_cast<TTypDokumentu>(code);
}

struct CharsetAlias {
    std::string_view name;
    PlCharset charset;
};

constexpr std::array<CharsetAlias, 5> kCharsetAliases{{
    {"CP-852", PlCharset::CP852},
    {"cp852", PlCharset::CP852},
    {"MAZovia", PlCharset::Mazovia},
    {"WIN1250", PlCharset::Win1250},
    {"cp1250", PlCharset::Win1250},
}};

// What a type code does when it is not a record conversion. The types with a layout are the
// same in both editions.
std::string_view TypeNote(TTypDokumentu type) {
    switch (OperationOf(type, Edition::Standard).kind) {
        case OperationKind::Copy:
            return "  (copy without conversion)";
        case OperationKind::None:
            return "  (no converter: refused)";
        case OperationKind::WholeText:
            return "  (the whole file as text)";
        case OperationKind::Records:
            break;
    }
    return {};
}

}  // namespace

std::optional<TTypDokumentu> ParseDocumentType(std::string_view text) {
    if (const std::optional<TTypDokumentu> code = ParseCode(text)) {
        return code;
    }
    constexpr std::string_view kPrefix = "td";
    // Names are tried in code order and the first match wins.
    for (int code = 0; code < kTypeCount; ++code) {
        const auto type = static_cast<TTypDokumentu>(code);
        const std::string_view name = TypeName(type);
        if (SameLetters(text, name) ||
            (name.starts_with(kPrefix) && SameLetters(text, name.substr(kPrefix.size())))) {
            return type;
        }
    }
    return std::nullopt;
}

std::optional<PlCharset> ParseCharset(std::string_view text) {
    for (const CharsetAlias& alias : kCharsetAliases) {
        if (SameLetters(text, alias.name)) {
            return alias.charset;
        }
    }
    return std::nullopt;
}

std::string TypeTable() {
    std::string table;
    for (int code = 0; code < kTypeCount; ++code) {
        const std::string number = std::to_string(code);
        // Codes are right-aligned in four columns: 7 gets three spaces and 17 gets two, so the
        // names line up.
        table += std::string(4 - number.size(), ' ') + number + "  ";
        table += TypeName(static_cast<TTypDokumentu>(code));
        // Types converted record by record get an empty note, so only those that are copied,
        // refused or read whole carry a remark.
        table += TypeNote(static_cast<TTypDokumentu>(code));
        table += '\n';
    }
    return table;
}

}  // namespace konwpl::cli
