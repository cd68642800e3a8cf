#include "convert/PathNames.h"

#include <cstdint>
#include <system_error>

namespace konwpl {

namespace fs = std::filesystem;

namespace {

char32_t UpperCaseLetter(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return c - 0x20;
    }
    // Latin-1: à..þ except the division sign; ÿ has its capital in Latin Extended-A.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return c - 0x20;
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c == 0x131) {  // dotless ı, whose pair is the dotted İ
        return U'I';
    }
    // Latin Extended-A pairs capital and small letter; which of the two is even changes twice.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return (c & 1) ? c - 1 : c;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return (c & 1) ? c : c - 1;
    }
    if (c == 0x17F) {  // long ſ
        return U'S';
    }
    return c;
}

// Decodes the UTF-8 sequence at text[i] into c and moves i past it. Only the shortest form of
// a character up to U+10FFFF, and no surrogate, is well formed: anything else gives false, and i
// passes its first byte alone. An overlong C0 AF would otherwise read as '/', and a name could
// gain a separator, a dot or a NUL by being upper-cased.
bool DecodeAt(std::u8string_view text, std::size_t& i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    bool valid = length != 0 && i + length <= text.size();
    c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; valid && k < length; ++k) {
        valid = (byte(i + k) & 0xC0) == 0x80;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && c >= kSmallest[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    i += valid ? length : 1;
    return valid;
}

void Encode(char32_t c, std::u8string& out) {
    if (c < 0x80) {
        out += static_cast<char8_t>(c);
    } else if (c < 0x800) {
        out += static_cast<char8_t>(0xC0 | (c >> 6));
        out += static_cast<char8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char8_t>(0xE0 | (c >> 12));
        out += static_cast<char8_t>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char8_t>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char8_t>(0xF0 | (c >> 18));
        out += static_cast<char8_t>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char8_t>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char8_t>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::u8string UpperCaseText(std::u8string_view text) {
    std::u8string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        char32_t c = 0;
        if (DecodeAt(text, i, c)) {
            Encode(UpperCaseLetter(c), out);
        } else {
            out += text[at];
        }
    }
    return out;
}

fs::path UpperCaseName(const fs::path& name) {
    return fs::path(UpperCaseText(name.u8string()));
}

fs::path::string_type TrimmedText(const fs::path& path) {
    const fs::path::string_type& text = path.native();
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned>(text[begin]) <= 0x20) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned>(text[end - 1]) <= 0x20) {
        --end;
    }
    return text.substr(begin, end - begin);
}

namespace {

// Characters that a terminal takes as commands, or that turn the text around it: the C0 and C1
// controls, DEL, and the marks that set the direction of the text that follows.
bool ShownEscaped(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendHex(std::string& out, char32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += "0123456789ABCDEF"[(value >> shift) & 0xF];
    }
}

// The text with what a terminal must not be given escaped; with `doubleBackslashes`, a
// backslash doubled, so that an escape can be told from the same characters in the text.
std::string Visible(std::u8string_view text, bool doubleBackslashes) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        char32_t c = 0;
        if (!DecodeAt(text, i, c)) {
            shown += "\\x";
            AppendHex(shown, static_cast<std::uint8_t>(text[at]), 2);
        } else if (c < 0x80 && ShownEscaped(c)) {
            shown += "\\x";
            AppendHex(shown, c, 2);
        } else if (ShownEscaped(c)) {
            shown += "\\u";
            AppendHex(shown, c, 4);
        } else if (c == '\\' && doubleBackslashes) {
            shown += "\\\\";
        } else {
            shown.append(text.begin() + static_cast<std::ptrdiff_t>(at),
                         text.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return shown;
}

}  // namespace

std::string VisibleText(std::string_view text) {
    return Visible(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()),
                   false);
}

std::string DisplayPath(const fs::path& path) {
    // Where the backslash separates nothing, it is doubled.
    return Visible(path.u8string(), fs::path::preferred_separator != '\\');
}

fs::path PathFromUtf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

fs::path FileInFolder(const fs::path& folder, const fs::path& upperName) {
    const fs::path exact = folder / upperName;
    std::error_code error;
    if (fs::exists(exact, error)) {
        return exact;
    }
    const std::u8string wanted = upperName.u8string();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path name = it->path().filename();
        if (UpperCaseText(name.u8string()) == wanted) {
            return folder / name;
        }
    }
    return exact;
}

std::vector<fs::path> LetterCaseTwins(const fs::path& file) {
    std::vector<fs::path> twins;
    const fs::path name = file.filename();
    const std::u8string upper = UpperCaseText(name.u8string());
    std::error_code error;
    for (fs::directory_iterator it(file.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        const fs::path other = it->path().filename();
        // Where the file system ignores letter case, such an entry is the file itself.
        std::error_code notSame;
        if (other != name && UpperCaseText(other.u8string()) == upper &&
            !fs::equivalent(it->path(), file, notSame)) {
            twins.push_back(it->path());
        }
    }
    return twins;
}

}  // namespace konwpl
