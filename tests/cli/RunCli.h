// Runs the built konwpl-cli as a script would: no shell between, standard input from a file (so
// never a terminal), standard output and error captured, the exit status read back. Portable:
// under Wine the Windows build runs konwpl-cli.exe the same way.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../TestFiles.h"

namespace konwpl::testing {

// konwpl-cli's exit statuses, as a script reads them.
constexpr int kDone = 0;
constexpr int kSkipped = 1;
constexpr int kUsage = 2;
constexpr int kFailure = 3;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string CliProgram() {
    if (const char* path = std::getenv("KONWPL_CLI")) {
        return path;
    }
    return BuildMachinePath(KONWPL_CLI_PATH);
}

// The file's text, without the CR of Windows' line breaks.
inline std::string TextLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Runs konwpl-cli with `args` and `input` as its standard input; `io` is a folder for the
// redirected streams.
inline CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& io,
                     const std::string& input = {}) {
    const std::filesystem::path in = io / "stdin";
    const std::filesystem::path out = io / "stdout";
    const std::filesystem::path err = io / "stderr";
    std::ofstream(in, std::ios::binary) << input;
    CliRun run;
    run.status = RunProgram(CliProgram(), args, in, out, err);
    run.out = TextLines(out);
    run.err = TextLines(err);
    return run;
}

}  // namespace konwpl::testing
