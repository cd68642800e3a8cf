#include "cli/CliOptions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "cli/CliArgs.h"
#include "convert/Operation.h"
#include "convert/PathNames.h"

namespace konwpl::cli {

namespace {

constexpr std::string_view kAutomatic = "auto";

}  // namespace

CLI::Validator TypeValidator(bool readableOnly) {
    return CLI::Validator(
        [readableOnly](const std::string& text) -> std::string {
            const std::optional<TTypDokumentu> type = ParseDocumentType(text);
            if (!type) {
                return "unknown type '" + text + "'";
            }
            // The types with a layout are the same in both editions.
            if (readableOnly && !OperationOf(*type, Edition::Standard).Converts()) {
                return "type '" + text + "' has no record layout (21 reads the whole text)";
            }
            return {};
        },
        "");
}

bool IsAutomatic(const std::string& text) {
    return text.size() == kAutomatic.size() &&
           std::equal(text.begin(), text.end(), kAutomatic.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

CLI::Validator CharsetValidator(bool automaticToo) {
    return CLI::Validator(
        [automaticToo](const std::string& text) -> std::string {
            return ParseCharset(text) || (automaticToo && IsAutomatic(text))
                       ? std::string{}
                       : "unknown encoding '" + text + "' (CP-852, MAZovia or WIN1250)";
        },
        "");
}

CLI::Validator FolderValidator() {
    // CLI11's own check reads the name in the ANSI code page on Windows, where a folder with
    // Polish letters in its name would not exist, and refuses a bare drive (D:), which names that
    // drive's current folder as it does for every command of cmd.exe.
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            std::error_code error;
            const std::filesystem::file_status status = std::filesystem::status(
                std::filesystem::absolute(PathFromUtf8(text), error), error);
            if (std::filesystem::is_directory(status)) {
                return {};
            }
            return (std::filesystem::exists(status) ? "Directory is actually a file: "
                                                    : "Directory does not exist: ") +
                   text;
        },
        "");
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    // It may repeat a word of the command line, whatever bytes that holds.
    return VisibleText(text);
}

CLI::App* AddCommand(CLI::App& program, const std::string& name, const std::string& description,
                     const std::vector<CLI::Option*>& conversion) {
    CLI::App* command = program.add_subcommand(name, description);
    command->preparse_callback([conversion, name](std::size_t) {
        for (CLI::Option* option : conversion) {
            if (option->count() > 0) {
                throw CLI::ExcludesError(option->get_name(), name);
            }
            option->required(false);
        }
    });
    return command;
}

int ParseFailure(const CLI::App& program, const CLI::ParseError& error, std::ostream& out,
                 std::ostream& err) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
        return program.exit(error, out, err);  // --help, --version
    }
    std::string command = program.get_name();
    for (const CLI::App* named : program.get_subcommands()) {
        command += ' ' + named->get_name();
    }
    err << command << ": " << OneLine(error.what()) << "\nTry '" << command
        << " --help' for more information.\n";
    return kUsageError;
}

}  // namespace konwpl::cli
