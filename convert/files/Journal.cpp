/*
 * Converts a Journal to lines of text and back. The text holds a heading, the destination path as
 * hex of its UTF-8 bytes, one line per noted file, and a closing line with a 64-bit FNV-1a sum of
 * everything before it. ReadJournal checks that sum before reading any line. It then requires the
 * heading first and accepts only known lines. It fails unless it read a non-empty path, and a
 * repeated line overwrites the value read earlier.
 */
#include "convert/files/Journal.h"

#include <charconv>
#include <vector>

namespace konwpl {

namespace {

constexpr std::string_view kHeading = "konwpl-journal 1";
constexpr std::string_view kSum = "sum ";

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    }
    return hash;
}

// Fills digits from the last one backwards, so the result is always 16 lowercase digits with zero
// padding: 255 gives fourteen zeros then "ff".
std::string Hex(std::uint64_t value) {
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) {
        hex[static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 0xF];
    }
    return hex;
}

std::string HexOfBytes(std::u8string_view bytes) {
    std::string hex;
    for (const char8_t byte : bytes) {
        hex += "0123456789abcdef"[static_cast<std::uint8_t>(byte) >> 4];
        hex += "0123456789abcdef"[static_cast<std::uint8_t>(byte) & 0xF];
    }
    return hex;
}

// Accepts only the lowercase digits that HexOfBytes writes. An odd length or any other character
// gives nullopt, and an empty input gives an empty string.
std::optional<std::u8string> BytesOfHex(std::string_view hex) {
    const auto digit = [](char c) -> int {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::u8string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char8_t>(high * 16 + low);
    }
    return bytes;
}

// Splits at every single space, so two spaces in a row yield an empty word, which then fails any
// comparison or parse. A single trailing space adds no word: "a " gives just "a".
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    return words;
}

template <class Number>
bool Parse(std::string_view word, Number& number) {
    // The whole word must be consumed, so "12x" and "" fail. A minus sign fails for the unsigned
    // fields, and a value too large fails with result_out_of_range.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    return error == std::errc{} && end == word.data() + word.size();
}

std::string IdentityText(const platform::FileIdentity& identity) {
    return std::to_string(identity.device) + ' ' + std::to_string(identity.index);
}

// A None file writes no line, and a journal read without that line keeps the default None.
void Line(std::string& text, std::string_view name, const MadeFile& made) {
    switch (made.state) {
        case MadeFile::State::None:
            return;
        case MadeFile::State::Creating:
            text += std::string(name) + " creating\n";
            return;
        case MadeFile::State::Made:
            text += std::string(name) + " made " + IdentityText(made.identity) + '\n';
            return;
    }
}

void Line(std::string& text, std::string_view name, const std::optional<FileProof>& proof) {
    if (proof) {
        text += std::string(name) + ' ' + IdentityText(proof->identity) + ' ' +
                std::to_string(proof->size) + ' ' + std::to_string(proof->modified) + '\n';
    }
}

// The state is set to Made before the words are checked. A false return makes ReadJournal discard
// the whole journal, so that state is never used.
bool ReadMade(const std::vector<std::string_view>& words, MadeFile& made) {
    if (words.size() == 2 && words[1] == "creating") {
        made.state = MadeFile::State::Creating;
        return true;
    }
    made.state = MadeFile::State::Made;
    return words.size() == 4 && words[1] == "made" && Parse(words[2], made.identity.device) &&
           Parse(words[3], made.identity.index);
}

bool ReadProof(const std::vector<std::string_view>& words, std::optional<FileProof>& proof) {
    FileProof read;
    if (words.size() != 5 || !Parse(words[1], read.identity.device) ||
        !Parse(words[2], read.identity.index) || !Parse(words[3], read.size) ||
        !Parse(words[4], read.modified)) {
        return false;
    }
    proof = read;
    return true;
}

}  // namespace

std::string JournalText(const Journal& journal) {
    std::string text(kHeading);
    text += "\nfile " + HexOfBytes(journal.file.u8string()) + '\n';
    Line(text, "temporary", journal.temporary);
    Line(text, "copy", journal.copy);
    Line(text, "original", journal.original);
    Line(text, "previous", journal.previous);
    // The sum covers the heading and every line up to the last newline. ReadJournal recomputes it
    // over exactly that prefix.
    text += std::string(kSum) + Hex(Fnv1a(text)) + '\n';
    return text;
}

std::optional<Journal> ReadJournal(std::string_view text) {
    // The tail from the last "sum " must equal the recomputed line exactly. A wrong digit, a
    // missing final newline or any bytes after it reject the text, and so does an empty text,
    // which has no "sum " at all.
    const std::size_t sum = text.rfind(kSum);
    if (sum == std::string_view::npos ||
        text.substr(sum) != std::string(kSum) + Hex(Fnv1a(text.substr(0, sum))) + '\n') {
        return std::nullopt;
    }
    Journal journal;
    bool heading = false;
    bool file = false;
    for (std::string_view rest = text.substr(0, sum); !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::vector<std::string_view> words = Words(line);
        bool read = false;
        // The first line must be exactly the heading. After it, a blank line or an unknown first
        // word leaves read false and rejects the journal.
        if (!heading) {
            read = heading = line == kHeading;
        } else if (words.empty()) {
            read = false;
        } else if (words[0] == "file" && words.size() == 2) {
            const std::optional<std::u8string> bytes = BytesOfHex(words[1]);
            // An empty path is refused even when its hex is valid.
            read = file = bytes.has_value() && !bytes->empty();
            if (read) {
                journal.file = std::filesystem::path(*bytes);
            }
        } else if (words[0] == "temporary") {
            read = ReadMade(words, journal.temporary);
        } else if (words[0] == "copy") {
            read = ReadMade(words, journal.copy);
        } else if (words[0] == "original") {
            read = ReadProof(words, journal.original);
        } else if (words[0] == "previous") {
            read = ReadProof(words, journal.previous);
        }
        if (!read) {
            return std::nullopt;
        }
    }
    // A text with a valid sum but no file line names no destination, so it proves nothing.
    if (!file) {
        return std::nullopt;
    }
    return journal;
}

}  // namespace konwpl
