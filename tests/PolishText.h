// Polish text as the tests write it: UTF-8 in the source, put into one of the three encodings.
#pragma once

#include <string>
#include <string_view>

#include "charset/PlLetters.h"

namespace konwpl::testing {

// `utf8` with every Polish letter written as `charset` writes it; everything else is copied.
inline std::string Encoded(std::string_view utf8, PlCharset charset) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        bool letter = false;
        for (const PolishLetter& polish : kPolishLetters) {
            const std::string_view bytes = polish.letter;
            if (utf8.substr(i, bytes.size()) == bytes) {
                out += static_cast<char>(LetterByte(polish, charset));
                i += bytes.size();
                letter = true;
                break;
            }
        }
        if (!letter) {
            out += utf8[i++];
        }
    }
    return out;
}

}  // namespace konwpl::testing
