// konwpl-cli's conversion, the command a run without a command word carries out: one press of a
// type button over the files given, in the order given.
#pragma once

#include <string>
#include <vector>

#include "cli/TerminalDialog.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace konwpl::cli {

// The conversion's command line as given.
struct ConvertOptions {
    std::string type;
    std::string from;
    std::string to;
    std::string dest;
    std::vector<std::string> files;
    bool eksport = false;
    AnswerPolicy answers;
    bool verbose = false;
};

// Adds the conversion's options, its help text and its defaults to the program itself; returns
// them, for the commands that must stand alone (AddCommand).
std::vector<CLI::Option*> AddConvertOptions(CLI::App& program, ConvertOptions& options);

// Converts, asking on the terminal (standard input and standard error) what no option answers;
// returns the exit status.
int RunConversion(ConvertOptions options);

}  // namespace konwpl::cli
