/*
 * Adds the inspect command and runs it: `RunInspect` previews each file with `PreviewFile` and
 * prints a text block or one JSON line per file. The text and JSON forms present the same
 * analysis: the type ranking, the encoding verdict with its per-part counts, the letter evidence
 * for the three encodings in a fixed order, and sample values. `Shown` converts the sample bytes
 * to UTF-8, either from the encoding given with --from or from the verdict, or as \xHH escapes.
 * `JsonString` is not file-local and carries the escaping used by the folder commands as well. A
 * file that fails is reported and the loop goes on.
 */
#include "cli/Inspect.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "charset/CodePages.h"
#include "cli/CliArgs.h"
#include "cli/CliOptions.h"
#include "cli/Messages.h"
#include "convert/FilePreview.h"
#include "convert/PathNames.h"
#include "convert/files/FileError.h"

namespace konwpl::cli {

namespace {

constexpr const char* kCommand = "konwpl-cli inspect";

// The encodings in the order of the selectors: CP-852, MAZovia, WIN1250.
constexpr std::array<PlCharset, 3> kShownOrder{PlCharset::CP852, PlCharset::Mazovia,
                                               PlCharset::Win1250};

// Uses a fixed 32-byte buffer; `snprintf` cuts longer results. With the default format, 0.5 gives
// "0.50".
std::string Number(double value, const char* format = "%.2f") {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// For example, 0xC3 with "%02X" gives "C3", and with "%02x" gives "c3".
std::string Hex(unsigned char byte, const char* format) {
    char text[8];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(byte));
    return text;
}

std::string TypeLabel(TTypDokumentu type) {
    return std::string(TypeName(type));
}

// A text value as UTF-8: read in `encoding`, or with its bytes from 0x80 up as \xHH when it is
// none that a byte string can be read in (and, in UTF-8, for bytes outside a well-formed
// sequence: a value is cut at kSampleBytes).
std::string Shown(const std::string& value, TextEncoding encoding) {
    // One of the three code pages or ISO-8859-2 is converted as a whole; any other encoding is
    // rendered byte by byte below.
    if (const std::optional<PlCharset> charset = CharsetOf(encoding)) {
        return ToUtf8(value, *charset);
    }
    if (encoding == TextEncoding::Iso8859_2) {
        return Iso8859_2ToUtf8(value);
    }
    std::string shown;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        std::size_t length = 0;
        // Only lead bytes 0xC2 to 0xF4 start a sequence, of 2, 3 or 4 bytes by range. Each
        // following byte must be 10xxxxxx, otherwise the lead byte is escaped on its own. For
        // example, a lone 0xC5 at the end becomes "\xC5".
        if (encoding == TextEncoding::Utf8 && byte >= 0xC2 && byte <= 0xF4) {
            length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            for (std::size_t j = 1; j < length; ++j) {
                if (i + j >= value.size() || (value[i + j] & 0xC0) != 0x80) {
                    length = 0;
                    break;
                }
            }
        }
        if (length > 0) {
            shown += value.substr(i, length);
            // Skips the rest of the sequence; the loop's own increment steps past its last byte.
            i += length - 1;
        } else if (byte >= 0x80) {
            shown += "\\x" + Hex(byte, "%02X");
        } else {
            // Each byte below 0x80 goes through `ToUtf8` alone, read as Mazovia.
            shown += ToUtf8(std::string_view(&value[i], 1), PlCharset::Mazovia);
        }
    }
    return shown;
}

// The encoding the values are shown in: the one given, else the verdict.
TextEncoding ShownIn(const EncodingVerdict& verdict, std::optional<PlCharset> from) {
    // An encoding given with --from overrides the verdict, even when the verdict found another.
    return from ? EncodingOf(*from) : verdict.encoding;
}

bool Readable(TextEncoding encoding) {
    // Relies on `TextEncoding` placing every encoding that `Shown` can read as text at or before
    // Utf8.
    return encoding <= TextEncoding::Utf8;
}

// "mixed: 10 of 20 records in WIN1250, 10 in MAZovia"; the encoding's name otherwise.
std::string EncodingText(const FileAnalysis& analysis, const EncodingVerdict& verdict) {
    if (verdict.encoding == TextEncoding::None) {
        return "not clear";
    }
    std::string text(EncodingName(verdict.encoding));
    if (verdict.encoding == TextEncoding::Mixed) {
        std::string parts;
        // The first encoding present gets "N of total" with the unit, lines for a whole text and
        // records otherwise; each later one gets only ", N".
        for (std::size_t e = 0; e < kPartEncodings; ++e) {
            const auto encoding = static_cast<TextEncoding>(e);
            if (verdict.Present(encoding)) {
                parts += (parts.empty() ? ": " + std::to_string(verdict.partsIn[e]) + " of " +
                                              std::to_string(verdict.parts) +
                                              (analysis.WholeText() ? " lines" : " records")
                                        : ", " + std::to_string(verdict.partsIn[e])) +
                         " in " + std::string(EncodingName(encoding));
            }
        }
        text += parts;
    }
    return text;
}

std::string RecordsText(const FileAnalysis& analysis) {
    const RecordLayout* layout = analysis.layout;
    if (layout == nullptr) {
        return "read as a whole text (tdCalyPlik)";
    }
    std::string text = std::to_string(analysis.records) + " whole records of " +
                       TypeLabel(analysis.type) + " (" + std::to_string(layout->size) +
                       " bytes each)";
    // A remainder shows bytes past the last whole record. For example, size 1000 with 96-byte
    // records gives 10 whole records and "and 40 bytes more".
    if (const std::uint64_t rest = analysis.size % layout->size; rest != 0) {
        text += " and " + std::to_string(rest) + " bytes more";
    }
    return text;
}

std::string TypesText(const FileAnalysis& analysis) {
    std::string text;
    // Shows at most `kInspectTypesShown` entries and stops at the first fit not above zero, so
    // that no later entry is shown after it.
    for (std::size_t i = 0; i < analysis.ranking.size() && i < kInspectTypesShown; ++i) {
        const LayoutFit& fit = analysis.ranking[i];
        if (fit.fit <= 0) {
            break;
        }
        text += (text.empty() ? "" : ", ") + TypeLabel(fit.type) + " " + Number(fit.fit);
    }
    return text.empty() ? "none fits" : text;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            json += "\\u00" + Hex(byte, "%02x");
        } else {
            json += c;
        }
    }
    return json + '"';
}

namespace {

// The file as the user named it, shown safely (DisplayPath).
std::string FileShown(std::string_view file) {
    return DisplayPath(PathFromUtf8(file));
}

// The start of the file's JSON object: its name as shown, always valid UTF-8, and the exact
// bytes of the name, in hexadecimal.
std::string FileJson(std::string_view file) {
    // Two lowercase hex digits per byte let a consumer recover the exact name even when the shown
    // form had to alter it. The object is left open for the caller to add fields and close it.
    std::string bytes;
    for (const char byte : file) {
        bytes += Hex(static_cast<unsigned char>(byte), "%02x");
    }
    return "{\"file\":" + JsonString(FileShown(file)) + ",\"file_bytes\":\"" + bytes + '"';
}

}  // namespace

std::string InspectText(const FileAnalysis& analysis, std::string_view file,
                        std::optional<PlCharset> shownIn) {
    std::string text = FileShown(file) + '\n';
    text +=
        "  size      " + std::to_string(analysis.size) + " bytes, " + RecordsText(analysis) + '\n';
    // The "read" line appears only when the analysis read less than the whole file.
    if (analysis.bytesRead < analysis.size) {
        text += "  read      " + std::to_string(analysis.bytesRead) + " bytes: the first " +
                std::to_string(analysis.startRead) + " and samples spread to the end\n";
    }
    text += "  types     " + TypesText(analysis) + '\n';
    const EncodingVerdict verdict = analysis.Encoding();
    text += "  encoding  " + EncodingText(analysis, verdict) + '\n';
    std::string label = "  letters   ";
    for (const PlCharset charset : kShownOrder) {
        const CharsetEvidence& evidence = analysis.letters.Evidence(charset);
        std::string name(CharsetName(charset));
        // Each encoding name is padded or cut to 8 characters, so that the counts after it line
        // up.
        name.resize(8, ' ');
        text += label + name + std::to_string(evidence.letters) + ", weighing " +
                Number(evidence.support, "%.1f") + " in Polish-looking words, " +
                Number(evidence.against, "%.1f") + " elsewhere\n";
        // Only the first line of a group carries the label; later ones get spaces of the same
        // width.
        label = "            ";
    }
    const TextEncoding shown = ShownIn(verdict, shownIn);
    label = "  text      ";
    for (const std::string& sample : analysis.samples) {
        text += label + '"' + VisibleText(Shown(sample, shown)) + "\"\n";
        label = "            ";
    }
    // The note on how the values were read is printed only when there are samples.
    if (!analysis.samples.empty()) {
        text += "            (" +
                (Readable(shown) ? "read as " + std::string(EncodingName(shown))
                                 : std::string("bytes from 0x80 up as \\xHH")) +
                ")\n";
    }
    return text;
}

// Unlike the text form, "types" lists every ranking entry, including those that do not fit.
// "records" is null when the file was read as a whole text.
std::string InspectJson(const FileAnalysis& analysis, std::string_view file,
                        std::optional<PlCharset> shownIn) {
    const auto typeJson = [](TTypDokumentu type) {
        return "\"code\":" + std::to_string(type) + ",\"name\":" + JsonString(TypeName(type));
    };
    std::string json = FileJson(file);
    json += ",\"size\":" + std::to_string(analysis.size);
    json += ",\"read\":" + std::to_string(analysis.bytesRead);
    json += ",\"type\":{" + typeJson(analysis.type) + "}";
    json += ",\"records\":" +
            (analysis.layout != nullptr ? std::to_string(analysis.records) : std::string("null"));
    json += ",\"types\":[";
    for (std::size_t i = 0; i < analysis.ranking.size(); ++i) {
        const LayoutFit& fit = analysis.ranking[i];
        json += (i == 0 ? "{" : ",{") + typeJson(fit.type) + ",\"fit\":" + Number(fit.fit) + "}";
    }
    const EncodingVerdict verdict = analysis.Encoding();
    json += "],\"encoding\":" + (verdict.encoding == TextEncoding::None
                                     ? std::string("null")
                                     : JsonString(EncodingName(verdict.encoding)));
    json += ",\"parts\":{\"" + std::string(analysis.WholeText() ? "lines" : "records") +
            "\":" + std::to_string(verdict.parts);
    // Every part encoding is listed with its count, zero included, so that each key is always
    // present.
    for (std::size_t e = 0; e < kPartEncodings; ++e) {
        json += "," + JsonString(EncodingName(static_cast<TextEncoding>(e))) + ":" +
                std::to_string(verdict.partsIn[e]);
    }
    json += "}";
    std::string letters;
    std::string evidence;
    for (const PlCharset charset : kShownOrder) {
        const CharsetEvidence& e = analysis.letters.Evidence(charset);
        const std::string name = JsonString(CharsetName(charset));
        const char* comma = letters.empty() ? "" : ",";
        letters += comma + name + ":" + std::to_string(e.letters);
        evidence += comma + name + ":{\"polish\":" + Number(e.support, "%.2f") +
                    ",\"other\":" + Number(e.against, "%.2f") + "}";
    }
    json += ",\"letters\":{" + letters + "},\"evidence\":{" + evidence + "}";
    const TextEncoding shown = ShownIn(verdict, shownIn);
    json += ",\"text\":[";
    for (std::size_t i = 0; i < analysis.samples.size(); ++i) {
        json += (i == 0 ? "" : ",") + JsonString(Shown(analysis.samples[i], shown));
    }
    return json + "]}";
}

CLI::App* AddInspectCommand(CLI::App& program, InspectOptions& options,
                            const std::vector<CLI::Option*>& conversion) {
    CLI::App* command = AddCommand(program, "inspect",
                                   "Tells the record type of each file and the encoding of its "
                                   "Polish letters, reading the files only.",
                                   conversion);
    command
        ->add_option("-t,--type", options.type,
                     "Read the files as this type (a name or a code; 21: the whole text); "
                     "without it, as the type that fits best")
        ->type_name("TYPE")
        ->check(TypeValidator(/*readableOnly=*/true));
    command
        ->add_option("-f,--from", options.from,
                     "Show the text values in this encoding rather than in the one found")
        ->type_name("ENC")
        ->check(CharsetValidator());
    command->add_flag("--eksport", options.eksport, "The export edition's record layouts");
    command->add_flag("--json", options.json, "One line of JSON per file");
    command->add_option("FILE", options.files, "The files to inspect")->required()->type_name("");
    // The shift turns bytes into whole MiB, rounding down; for example, 4194304 gives 4.
    command->footer("At most " + std::to_string(kAnalysisBytes >> 20) +
                    " MiB of a file are read: its start, and samples spread to its end.\n"
                    "Exit status: 0 every file inspected; 2 a usage error; 3 a file could not be\n"
                    "read (the others are still inspected).");
    return command;
}

int RunInspect(const InspectOptions& options, std::ostream& out, std::ostream& err) {
    // The optionals are parsed only when given; the dereference-free path relies on the validators
    // for values that were given.
    const std::optional<TTypDokumentu> type =
        options.type.empty() ? std::nullopt : ParseDocumentType(options.type);
    const std::optional<PlCharset> from =
        options.from.empty() ? std::nullopt : ParseCharset(options.from);
    const Edition edition = options.eksport ? Edition::Export : Edition::Standard;
    const bool json = options.json;
    int status = kAllDone;
    for (const std::string& file : options.files) {
        try {
            const FileAnalysis analysis = PreviewFile(PathFromUtf8(file), edition, type).analysis;
            out << (json ? InspectJson(analysis, file, from) + '\n'
                         : InspectText(analysis, file, from));
        } catch (const std::exception& error) {
            // Output is flushed before the error so that the two streams keep their order. In JSON
            // mode, an error object still gives the file its one line.
            out.flush();
            err << ErrorLine(kCommand, error);
            if (json) {
                out << FileJson(file) << ",\"error\":" << JsonString(ErrorText(error)) << "}\n";
            }
            status = kFileFailure;
        }
    }
    return status;
}

}  // namespace konwpl::cli
