// konwpl-cli: the conversions of the window, from a terminal or a script. Without a command word
// one run is one press of a type button over the files given (ConvertCommand); `inspect` tells
// what files look like; `plan`, `migrate` and `restore` convert a whole folder and undo it.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "cli/CliOptions.h"
#include "cli/ConvertCommand.h"
#include "cli/FolderCommands.h"
#include "cli/Inspect.h"
#include "cli/Terminal.h"

#ifndef KONWPL_VERSION
#define KONWPL_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    using namespace konwpl::cli;
    // Everything below reads the arguments as UTF-8, also on Windows.
    Utf8Arguments arguments(argc, argv);
    argc = arguments.Count();
    argv = arguments.Values();
    PrepareConsole();

    CLI::App program{"Re-encodes the Polish letters inside KV720 data files.", kProgram};
    program.set_version_flag("--version", std::string(kProgram) + " " + KONWPL_VERSION);
    ConvertOptions convert;
    const std::vector<CLI::Option*> conversion = AddConvertOptions(program, convert);
    InspectOptions inspect;
    const CLI::App* inspectCommand = AddInspectCommand(program, inspect, conversion);
    FolderOptions folder;
    const FolderCommands folderCommands = AddFolderCommands(program, folder, conversion);

    try {
        program.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return ParseFailure(program, error, std::cout, std::cerr);
    }
    if (inspectCommand->parsed()) {
        return RunInspect(inspect, std::cout, std::cerr);
    }
    if (folderCommands.plan->parsed()) {
        return RunPlan(folder, std::cout, std::cerr);
    }
    if (folderCommands.migrate->parsed()) {
        return RunMigrate(folder, std::cout, std::cerr);
    }
    if (folderCommands.restore->parsed()) {
        return RunRestore(folder, std::cout, std::cerr);
    }
    return RunConversion(convert);
}
