#include "charset/CodePages.h"

namespace konwpl {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string ToUtf8(std::span<const std::uint8_t> text, PlCharset charset) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const std::uint8_t byte : text) {
        const bool control = byte < 0x20 || byte == 0x7F;
        AppendUtf8(out, control ? char32_t{0xFFFD} : CharacterOf(charset, byte));
    }
    return out;
}

std::string ToUtf8(std::string_view text, PlCharset charset) {
    return ToUtf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                  charset);
}

std::string Iso8859_2ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        const bool control = byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
        AppendUtf8(out, control ? char32_t{0xFFFD} : Iso8859_2Character(byte));
    }
    return out;
}

}  // namespace konwpl
