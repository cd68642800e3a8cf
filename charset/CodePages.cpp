/*
 * Converts text between the Polish 8-bit code pages and UTF-8. ToUtf8 looks up each byte with
 * CharacterOf or Iso8859_2Character, turns control bytes into U+FFFD, and encodes the result with
 * AppendUtf8. FromUtf8 decodes characters with NextCharacter and searches bytes 0x80 to 0xFF for
 * each one, writing `missing` when no byte matches.
 */
#include "charset/CodePages.h"

#include <utility>

namespace konwpl {

namespace {

// Writes one to three bytes, so it covers code points below U+10000; for example ł (U+0142)
// becomes 0xC5 0x82.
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

// The character that starts `utf8` and how many bytes it takes; U+FFFD for one byte that does
// not start a well-formed character (a stray continuation, a short or overlong sequence, a
// surrogate).
std::pair<char32_t, std::size_t> NextCharacter(std::string_view utf8) {
    constexpr std::pair<char32_t, std::size_t> kBad{0xFFFD, 1};
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    // Leads 0x80 to 0xBF are stray continuation bytes and get length 0.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || utf8.size() < length) {
        return kBad;
    }
    // The mask keeps the lead's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[i]);
        if ((next & 0xC0) != 0x80) {
            return kBad;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Rejects overlong forms: C0 80 decodes to 0, which is below kSmallest[2] = 0x80.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return kBad;
    }
    return {c, length};
}

}  // namespace

std::string ToUtf8(std::span<const std::uint8_t> text, PlCharset charset) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const std::uint8_t byte : text) {
        // Tab, line feed and carriage return also become U+FFFD here.
        const bool control = byte < 0x20 || byte == 0x7F;
        AppendUtf8(out, control ? char32_t{0xFFFD} : CharacterOf(charset, byte));
    }
    return out;
}

std::string ToUtf8(std::string_view text, PlCharset charset) {
    return ToUtf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                  charset);
}

std::string FromUtf8(std::string_view utf8, PlCharset charset, char missing) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto [c, length] = NextCharacter(utf8);
        // The length is at least 1, so the loop always advances.
        utf8.remove_prefix(length);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        char byte = missing;
        // U+FFFD stands for the bytes that Windows-1250 leaves undefined: none of them is meant.
        for (unsigned high = 0x80; high <= 0xFF && c != 0xFFFD; ++high) {
            if (CharacterOf(charset, static_cast<std::uint8_t>(high)) == c) {
                byte = static_cast<char>(high);
                break;
            }
        }
        out += byte;
    }
    return out;
}

std::string Iso8859_2ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        // ISO-8859-2 also leaves 0x80 to 0x9F to C1 control codes.
        const bool control = byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
        AppendUtf8(out, control ? char32_t{0xFFFD} : Iso8859_2Character(byte));
    }
    return out;
}

}  // namespace konwpl
