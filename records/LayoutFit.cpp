#include "records/LayoutFit.h"

#include <algorithm>
#include <bit>

namespace konwpl {

namespace {

bool Printable(std::uint8_t byte) {
    return byte >= 0x20 && byte != 0x7F;
}

bool AsciiLetter(std::uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The text marks of the prefix, one bit each, so that those of a stretch of it are counted 64
// at a time: every layout counts the text of every record it reads.
class TextBits {
public:
    explicit TextBits(std::span<const std::uint8_t> mask) : words_((mask.size() + 63) / 64) {
        for (std::size_t i = 0; i < mask.size(); ++i) {
            words_[i / 64] |= Word{mask[i]} << (i % 64);
        }
    }

    bool operator[](std::size_t i) const { return (words_[i / 64] >> (i % 64)) & 1; }

    // The text bytes from `first` up to, not including, `end`.
    std::uint64_t Count(std::size_t first, std::size_t end) const {
        std::uint64_t count = 0;
        while (first < end) {
            const std::size_t bit = first % 64;
            const std::size_t bits = std::min<std::size_t>(64 - bit, end - first);
            const Word word = words_[first / 64] >> bit;
            count += static_cast<std::uint64_t>(
                std::popcount(bits == 64 ? word : word & ((Word{1} << bits) - 1)));
            first += bits;
        }
        return count;
    }

private:
    using Word = std::uint64_t;
    std::vector<Word> words_;
};

// The fit of one layout, with the text of the whole prefix marked once for every layout.
LayoutFit Fit(const RecordLayout& layout, std::span<const std::uint8_t> prefix,
              const TextBits& marks, std::uint64_t fileSize) {
    LayoutFit result;
    const std::size_t size = layout.size;
    result.wholeRecords = fileSize % size == 0;
    result.records = std::min<std::uint64_t>(prefix.size(), fileSize) / size;

    std::uint64_t nonEmpty = 0;
    std::uint64_t valid = 0;
    std::uint64_t text = 0;  // the text of the records, less what lies after a text in its field
    std::uint64_t held = 0;  // of that, the text inside fields that hold text
    for (std::uint64_t r = 0; r < result.records; ++r) {
        const std::span<const std::uint8_t> record = prefix.subspan(r * size, size);
        if (std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == 0; })) {
            continue;
        }
        const std::size_t start = r * size;
        const std::uint64_t recordText = marks.Count(start, start + size);
        result.textRecords += recordText > 0 ? 1 : 0;
        // A text written over a longer one leaves the longer one's end behind it, and a text
        // emptied by a length of 0 stays whole after the length byte: text that runs on from
        // the end of a field's text, inside its capacity, is neither held nor stray.
        std::uint64_t leftOver = 0;
        ForEachTextField(layout, [&](std::size_t offset, std::uint8_t capacity) {
            const std::uint8_t length = record[offset];
            const auto characters = record.subspan(offset + 1, std::min(length, capacity));
            result.filledFields += length > 0 ? 1 : 0;
            if (length > capacity ||
                !std::all_of(characters.begin(), characters.end(), Printable)) {
                ++nonEmpty;
                return;
            }
            if (length > 0) {
                ++nonEmpty;
                ++valid;
                held += marks.Count(start + offset, start + offset + 1 + length);
            }
            const std::size_t end = start + offset + 1 + capacity;
            for (std::size_t i = start + offset + 1 + length; i < end && marks[i]; ++i) {
                ++leftOver;
            }
        });
        text += recordText - leftOver;
    }
    result.textBytes = text;
    result.validity = nonEmpty == 0 ? 0 : static_cast<double>(valid) / nonEmpty;
    result.coverage = text == 0 ? 0 : static_cast<double>(held) / text;
    result.fit =
        result.validity * result.coverage * (result.wholeRecords ? 1.0 : kIncompleteRecordFactor);
    return result;
}

}  // namespace

std::vector<std::uint8_t> TextMask(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> mask(bytes.size(), 0);
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (!Printable(bytes[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::size_t letters = 0;
        std::size_t spaces = 0;
        for (; i < bytes.size() && Printable(bytes[i]); ++i) {
            letters += AsciiLetter(bytes[i]) ? 1 : 0;
            spaces += bytes[i] == ' ' ? 1 : 0;
        }
        if (letters >= 5 && (letters + spaces) * 5 >= (i - start) * 2) {
            std::fill(mask.begin() + static_cast<std::ptrdiff_t>(start),
                      mask.begin() + static_cast<std::ptrdiff_t>(i), 1);
        }
    }
    return mask;
}

LayoutFit FitLayout(const RecordLayout& layout, std::span<const std::uint8_t> prefix,
                    std::uint64_t fileSize) {
    return Fit(layout, prefix, TextBits(TextMask(prefix)), fileSize);
}

namespace {

Edition OtherEdition(Edition edition) {
    return edition == Edition::Standard ? Edition::Export : Edition::Standard;
}

// Every type with a layout in `edition`, or only those whose layout differs in the other one.
std::vector<LayoutFit> Rank(std::span<const std::uint8_t> prefix, std::uint64_t fileSize,
                            Edition edition, bool differingOnly) {
    const TextBits marks(TextMask(prefix));
    std::vector<LayoutFit> ranking;
    for (int code = 0; code < kTypeCount; ++code) {
        const auto type = static_cast<TTypDokumentu>(code);
        const RecordLayout* layout = LayoutFor(type, edition);
        if (layout == nullptr ||
            (differingOnly && LayoutFor(type, OtherEdition(edition)) == layout)) {
            continue;
        }
        ranking.push_back(Fit(*layout, prefix, marks, fileSize));
        ranking.back().type = type;
    }
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const LayoutFit& a, const LayoutFit& b) { return a.fit > b.fit; });
    return ranking;
}

}  // namespace

std::vector<LayoutFit> RankLayouts(std::span<const std::uint8_t> prefix, std::uint64_t fileSize,
                                   Edition edition) {
    return Rank(prefix, fileSize, edition, false);
}

std::vector<LayoutFit> RankEditionLayouts(std::span<const std::uint8_t> prefix,
                                          std::uint64_t fileSize, Edition edition) {
    return Rank(prefix, fileSize, edition, true);
}

}  // namespace konwpl
