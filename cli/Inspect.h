// konwpl-cli inspect: what each file looks like before it is converted: its size and records,
// the record types that fit it best, the encoding of its Polish letters with the evidence for
// each encoding, and a few of its text values. Reads the files only.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "charset/PlLetters.h"
#include "convert/FileAnalysis.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace konwpl::cli {

// The types shown in the text report.
inline constexpr std::size_t kInspectTypesShown = 5;

// `konwpl-cli inspect [--eksport] [-t TYPE] [--from ENC] [--json] FILE...` as given.
struct InspectOptions {
    std::string type;
    std::string from;
    std::vector<std::string> files;
    bool eksport = false;
    bool json = false;
};

// Adds the command "inspect" to the program, whose own options are `conversion` (AddCommand).
CLI::App* AddInspectCommand(CLI::App& program, InspectOptions& options,
                            const std::vector<CLI::Option*>& conversion);

// Inspects the files: reports go to `out`, failures to `err`. Returns the exit status: kAllDone
// every file inspected, kFileFailure a file could not be read (the others are still inspected).
int RunInspect(const InspectOptions& options, std::ostream& out, std::ostream& err);

// The report on one file, named `file` as the user gave it: lines of text, or one line of
// JSON. Text values are shown in `shownIn`, else in the letters' verdict; with neither, every
// byte from 0x80 up is shown as \xHH.
std::string InspectText(const FileAnalysis& analysis, std::string_view file,
                        std::optional<PlCharset> shownIn);
std::string InspectJson(const FileAnalysis& analysis, std::string_view file,
                        std::optional<PlCharset> shownIn);

// A JSON string: `text` (UTF-8) in quotes, with quotes, backslashes and control characters
// escaped.
std::string JsonString(std::string_view text);

}  // namespace konwpl::cli
