// What every command of konwpl-cli shares: its exit statuses, the checks of its option values,
// and how a command line it cannot take is reported.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace konwpl::cli {

constexpr const char* kProgram = "konwpl-cli";

enum ExitStatus : int {
    kAllDone = 0,      // every file converted, copied or inspected
    kSomeSkipped = 1,  // a question answered No, or a type refused
    kUsageError = 2,   // the command line itself is wrong
    kFileFailure = 3,  // a file-system failure, or standard output could not be written
};

// A type by its name or its code (ParseDocumentType). With `readableOnly`, only a type whose
// text can be read: one with a record layout, or tdCalyPlik.
CLI::Validator TypeValidator(bool readableOnly = false);

// "auto" in any letter case: each file from the encoding its own letters are written in.
bool IsAutomatic(const std::string& text);

// An encoding by any of its names (ParseCharset); with `automaticToo`, "auto" as well.
CLI::Validator CharsetValidator(bool automaticToo = false);

// A folder that exists.
CLI::Validator FolderValidator();

// A message of CLI11 on one line, without the spaces at its end, and with whatever a terminal
// must not be given escaped (VisibleText).
std::string OneLine(std::string text);

// Adds a command to `program`, whose options without a command are the conversion's own: those
// are required only when no command is named, and none of them may come before a command.
CLI::App* AddCommand(CLI::App& program, const std::string& name, const std::string& description,
                     const std::vector<CLI::Option*>& conversion);

// What a ParseError of `program` gives: --help and --version print what they ask for and give
// kAllDone; anything else prints a one-line reason and a hint to the help of the command named,
// and gives kUsageError.
int ParseFailure(const CLI::App& program, const CLI::ParseError& error, std::ostream& out,
                 std::ostream& err);

}  // namespace konwpl::cli
