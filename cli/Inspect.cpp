#include "cli/Inspect.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "charset/CodePages.h"
#include "cli/CliArgs.h"
#include "cli/Messages.h"
#include "convert/PathNames.h"
#include "convert/files/FileError.h"

namespace konwpl::cli {

namespace {

constexpr const char* kCommand = "konwpl-cli inspect";

// The encodings in the order of the selectors: CP-852, MAZovia, WIN1250.
constexpr std::array<PlCharset, 3> kShownOrder{PlCharset::CP852, PlCharset::Mazovia,
                                               PlCharset::Win1250};

std::string Number(double value, const char* format = "%.2f") {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Hex(unsigned char byte, const char* format) {
    char text[8];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(byte));
    return text;
}

std::string TypeLabel(TTypDokumentu type) {
    return std::string(TypeName(type));
}

// A text value as UTF-8: read in `charset`, or with its bytes from 0x80 up as \xHH.
std::string Shown(const std::string& value, std::optional<PlCharset> charset) {
    if (charset) {
        return ToUtf8(value, *charset);
    }
    std::string shown;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            shown += "\\x" + Hex(byte, "%02X");
        } else {
            shown += ToUtf8(std::string_view(&c, 1), PlCharset::Mazovia);
        }
    }
    return shown;
}

std::optional<PlCharset> ShownIn(const FileAnalysis& analysis, std::optional<PlCharset> from) {
    return from ? from : analysis.letters.Verdict();
}

std::string RecordsText(const FileAnalysis& analysis) {
    const RecordLayout* layout = LayoutFor(analysis.type, analysis.edition);
    if (layout == nullptr) {
        return "read as a whole text (tdCalyPlik)";
    }
    std::string text = std::to_string(analysis.records) + " whole records of " +
                       TypeLabel(analysis.type) + " (" + std::to_string(layout->size) +
                       " bytes each)";
    if (const std::uint64_t rest = analysis.size % layout->size; rest != 0) {
        text += " and " + std::to_string(rest) + " bytes more";
    }
    return text;
}

std::string TypesText(const FileAnalysis& analysis) {
    std::string text;
    for (std::size_t i = 0; i < analysis.ranking.size() && i < kInspectTypesShown; ++i) {
        const LayoutFit& fit = analysis.ranking[i];
        if (fit.fit <= 0) {
            break;
        }
        text += (text.empty() ? "" : ", ") + TypeLabel(fit.type) + " " + Number(fit.fit);
    }
    return text.empty() ? "none fits" : text;
}

// The analysis for the type given, or for the best fitting one.
FileAnalysis Analyse(const std::filesystem::path& path, std::optional<TTypDokumentu> type,
                     Edition edition) {
    if (type) {
        return AnalyseFile(path, *type, edition);
    }
    FileAnalysis whole = AnalyseFile(path, tdCalyPlik, edition);
    const LayoutFit& best = whole.ranking.front();
    if (best.fit < kInspectTypeFit) {
        return whole;
    }
    return AnalyseFile(path, best.type, edition);
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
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

std::string InspectText(const FileAnalysis& analysis, std::string_view file,
                        std::optional<PlCharset> shownIn) {
    std::string text = std::string(file) + '\n';
    text +=
        "  size      " + std::to_string(analysis.size) + " bytes, " + RecordsText(analysis) + '\n';
    if (analysis.bytesRead < analysis.size) {
        text += "  read      the first " + std::to_string(analysis.bytesRead) + " bytes\n";
    }
    text += "  types     " + TypesText(analysis) + '\n';
    const std::optional<PlCharset> verdict = analysis.letters.Verdict();
    text += "  encoding  " + (verdict ? std::string(CharsetName(*verdict)) : "not clear") + '\n';
    std::string label = "  letters   ";
    for (const PlCharset charset : kShownOrder) {
        const CharsetEvidence& evidence = analysis.letters.Evidence(charset);
        std::string name(CharsetName(charset));
        name.resize(8, ' ');
        text += label + name + std::to_string(evidence.letters) + ", weighing " +
                Number(evidence.support, "%.1f") + " in Polish-looking words, " +
                Number(evidence.against, "%.1f") + " elsewhere\n";
        label = "            ";
    }
    const std::optional<PlCharset> charset = ShownIn(analysis, shownIn);
    label = "  text      ";
    for (const std::string& sample : analysis.samples) {
        text += label + '"' + Shown(sample, charset) + "\"\n";
        label = "            ";
    }
    if (!analysis.samples.empty()) {
        text += "            (" +
                (charset ? "read as " + std::string(CharsetName(*charset))
                         : std::string("bytes from 0x80 up as \\xHH")) +
                ")\n";
    }
    return text;
}

std::string InspectJson(const FileAnalysis& analysis, std::string_view file,
                        std::optional<PlCharset> shownIn) {
    const auto typeJson = [](TTypDokumentu type) {
        return "\"code\":" + std::to_string(type) + ",\"name\":" + JsonString(TypeName(type));
    };
    std::string json = "{\"file\":" + JsonString(file);
    json += ",\"size\":" + std::to_string(analysis.size);
    json += ",\"read\":" + std::to_string(analysis.bytesRead);
    json += ",\"type\":{" + typeJson(analysis.type) + "}";
    json += ",\"records\":" + (LayoutFor(analysis.type, analysis.edition) != nullptr
                                   ? std::to_string(analysis.records)
                                   : std::string("null"));
    json += ",\"types\":[";
    for (std::size_t i = 0; i < analysis.ranking.size(); ++i) {
        const LayoutFit& fit = analysis.ranking[i];
        json += (i == 0 ? "{" : ",{") + typeJson(fit.type) + ",\"fit\":" + Number(fit.fit) + "}";
    }
    const std::optional<PlCharset> verdict = analysis.letters.Verdict();
    json += "],\"encoding\":" + (verdict ? JsonString(CharsetName(*verdict)) : "null");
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
    const std::optional<PlCharset> charset = ShownIn(analysis, shownIn);
    json += ",\"text\":[";
    for (std::size_t i = 0; i < analysis.samples.size(); ++i) {
        json += (i == 0 ? "" : ",") + JsonString(Shown(analysis.samples[i], charset));
    }
    return json + "]}";
}

int RunInspect(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{
        "Tells the record type of each file and the encoding of its Polish letters, "
        "reading the files only.",
        kCommand};
    std::string typeText;
    std::string fromText;
    std::vector<std::string> files;
    bool eksport = false;
    bool json = false;
    app.add_option("-t,--type", typeText,
                   "Read the files as this type (a name or a code; 21: the whole text); "
                   "without it, as the type that fits best")
        ->type_name("TYPE")
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                const std::optional<TTypDokumentu> type = ParseDocumentType(text);
                if (!type) {
                    return "unknown type '" + text + "'";
                }
                if (*type != tdCalyPlik && LayoutFor(*type, Edition::Standard) == nullptr) {
                    return "type '" + text + "' has no record layout (21 reads the whole text)";
                }
                return {};
            },
            ""));
    app.add_option("-f,--from", fromText,
                   "Show the text values in this encoding rather than in the one found")
        ->type_name("ENC")
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                return ParseCharset(text)
                           ? std::string{}
                           : "unknown encoding '" + text + "' (CP-852, MAZovia or WIN1250)";
            },
            ""));
    app.add_flag("--eksport", eksport, "The export edition's record layouts");
    app.add_flag("--json", json, "One line of JSON per file");
    app.add_option("FILE", files, "The files to inspect")->required()->type_name("");
    app.footer("Only the first " + std::to_string(kAnalysisBytes >> 20) +
               " MiB of a file are read. Exit status: 0 every file inspected; 2 a usage error;\n"
               "3 a file could not be read (the others are still inspected).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(error, out, err);  // --help
        }
        err << kCommand << ": " << OneLine(error.what()) << "\nTry '" << kCommand
            << " --help' for more information.\n";
        return 2;
    }

    const std::optional<TTypDokumentu> type =
        typeText.empty() ? std::nullopt : ParseDocumentType(typeText);
    const std::optional<PlCharset> from = fromText.empty() ? std::nullopt : ParseCharset(fromText);
    const Edition edition = eksport ? Edition::Export : Edition::Standard;
    int status = 0;
    for (const std::string& file : files) {
        try {
            const FileAnalysis analysis = Analyse(PathFromUtf8(file), type, edition);
            out << (json ? InspectJson(analysis, file, from) + '\n'
                         : InspectText(analysis, file, from));
        } catch (const std::exception& error) {
            out.flush();
            err << ErrorLine(kCommand, error);
            if (json) {
                out << "{\"file\":" << JsonString(file)
                    << ",\"error\":" << JsonString(ErrorText(error)) << "}\n";
            }
            status = 3;
        }
    }
    return status;
}

}  // namespace konwpl::cli
