// Polish text for the benchmarks, as KV720 would hold it: Mazovia (or CP-852) bytes made from
// UTF-8 phrases through the code pages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "charset/CodePages.h"
#include "charset/PlLetters.h"

namespace konwpl::bench {

// Names, addresses, goods and remarks such as an invoice carries; most hold Polish letters.
inline constexpr std::array<std::string_view, 24> kPhrases{
    "Przedsiębiorstwo Handlowo-Usługowe „Żuraw” Sp. z o.o.",
    "ul. Źródlana 14/3",
    "Łódź",
    "Gdańsk-Oliwa",
    "Zakład Ślusarski Bożena Wąsowicz",
    "Śruba M8×40 ocynkowana",
    "Nakrętka sześciokątna M8",
    "Wiertło do betonu 6 mm",
    "Płyta gipsowo-kartonowa 12,5 mm",
    "Klej do płytek elastyczny",
    "Usługa transportowa – dowóz na budowę",
    "szt.",
    "kpl.",
    "mb",
    "Zapłacono przelewem",
    "Termin płatności: 14 dni",
    "Ćwiczenia BHP – szkolenie okresowe",
    "Sprzedaż opodatkowana",
    "Pozostało do zapłaty",
    "Hurtownia Elektryczna „Iskra” – Częstochowa",
    "Jan Kowalski, właściciel",
    "Dziękujemy za zakupy!",
    "Zażółć gęślą jaźń",
    "Nr konta: 12 1020 3040 0000 1234 5678 9012",
};

// The phrase in the bytes of `charset`, with the quotes, the multiplication sign and the dash as
// plain ASCII, and any other character that the code page lacks as '-'. Then every byte from
// 0x80 up is a Polish letter: iconv, which would convert any other character between the code
// pages, gives the text that konwpl gives.
inline std::string ToCharset(std::string_view utf8, PlCharset charset) {
    std::string plain;
    for (std::size_t i = 0; i < utf8.size();) {
        bool replaced = false;
        for (const auto& [from, to] : {std::pair{"„", "\""}, {"”", "\""}, {"×", "x"}, {"–", "-"}}) {
            if (!replaced && utf8.substr(i).starts_with(from)) {
                plain += to;
                i += std::string_view(from).size();
                replaced = true;
            }
        }
        if (!replaced) {
            plain += utf8[i++];
        }
    }
    return FromUtf8(plain, charset, '-');
}

inline std::string ToMazovia(std::string_view utf8) {
    return ToCharset(utf8, PlCharset::Mazovia);
}

}  // namespace konwpl::bench
