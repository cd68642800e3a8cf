// konwpl-cli: the conversions of the window, from a terminal or a script. One run is one press
// of a type button over the files given, in the order given.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "charset/PlLetters.h"
#include "cli/CliArgs.h"
#include "cli/Inspect.h"
#include "cli/Messages.h"
#include "cli/Terminal.h"
#include "cli/TerminalDialog.h"
#include "convert/Batch.h"
#include "convert/PathNames.h"

#ifndef KONWPL_VERSION
#define KONWPL_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;
using namespace konwpl;

enum ExitStatus : int {
    kAllDone = 0,      // every file converted or copied
    kSomeSkipped = 1,  // a question answered No, or a type refused
    kUsageError = 2,   // the command line itself is wrong
    kFileFailure = 3,  // a file-system failure ended the batch
};

constexpr const char* kProgram = "konwpl-cli";

CLI::Validator TypeValidator() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            return cli::ParseDocumentType(text) ? std::string{} : "unknown type '" + text + "'";
        },
        "");
}

// --from auto: each file from the encoding its own letters are written in.
constexpr std::string_view kAutomatic = "auto";

bool IsAutomatic(const std::string& text) {
    return text.size() == kAutomatic.size() &&
           std::equal(text.begin(), text.end(), kAutomatic.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

CLI::Validator CharsetValidator(bool automaticToo = false) {
    return CLI::Validator(
        [automaticToo](const std::string& text) -> std::string {
            return cli::ParseCharset(text) || (automaticToo && IsAutomatic(text))
                       ? std::string{}
                       : "unknown encoding '" + text + "' (CP-852, MAZovia or WIN1250)";
        },
        "");
}

// The destination folder must exist. CLI11's own check reads the name in the ANSI code page on
// Windows, where a folder with Polish letters in its name would not exist, and refuses a bare
// drive (D:), which names that drive's current folder as it does for every command of cmd.exe.
CLI::Validator FolderValidator() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            std::error_code error;
            const fs::file_status status =
                fs::status(fs::absolute(PathFromUtf8(text), error), error);
            if (fs::is_directory(status)) {
                return {};
            }
            return (fs::exists(status) ? "Directory is actually a file: "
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
    return text;
}

std::string TypeLabel(TTypDokumentu type) {
    const std::string_view name = TypeName(type);
    return name.empty() ? "type " + std::to_string(type) : std::string(name);
}

// One line per file on standard output: what became of it, and the bytes a record conversion
// left out after the file's last whole record.
std::string ReportLine(const FileReport& report, TTypDokumentu type) {
    std::string line = DisplayPath(report.source) + ": " + TypeLabel(type) + ", ";
    switch (report.outcome) {
        case FileOutcome::Converted:
            line += std::to_string(report.records) +
                    (type == tdCalyPlik ? " bytes written" : " records converted");
            if (report.droppedBytes != 0) {
                line += ", " + std::to_string(report.droppedBytes) +
                        " bytes after the last whole record left out";
            }
            break;
        case FileOutcome::Copied:
            line += "copied";
            break;
        case FileOutcome::Skipped:
            line += "skipped";
            break;
        case FileOutcome::Refused:
            line += "refused";
            break;
    }
    return line + '\n';
}

// Follows the batch: each -v line as its file is done, a progress line on standard error when
// that is a terminal, and a stop between two blocks once Ctrl+C or SIGTERM has come.
class CliProgress : public BatchProgress {
public:
    CliProgress(TTypDokumentu type, bool verbose, bool drawProgress)
        : type_(type), verbose_(verbose), drawProgress_(drawProgress) {}

    void FileStarted(std::size_t index, std::size_t count, const fs::path& source,
                     std::uint64_t bytes) override {
        label_ = "[" + std::to_string(index + 1) + "/" + std::to_string(count) + "] " +
                 DisplayPath(source.filename());
        bytes_ = bytes;
        lastDrawn_ = Clock::now();
    }

    bool KeepGoing(std::uint64_t done) override {
        if (cli::StopSignal() != 0) {
            return false;
        }
        if (drawProgress_ && done != 0 &&
            Clock::now() - lastDrawn_ > std::chrono::milliseconds(200)) {
            const std::uint64_t percent =
                bytes_ == 0 ? 100 : std::min<std::uint64_t>(100, done * 100 / bytes_);
            std::cerr << '\r' << label_ << ' ' << percent << "%\x1b[K" << std::flush;
            drawn_ = true;
            lastDrawn_ = Clock::now();
        }
        return true;
    }

    void FileDone(const FileReport& report) override {
        EraseLine();
        if (verbose_) {
            std::cout << ReportLine(report, type_) << std::flush;
            outputFailed_ = outputFailed_ || !std::cout;
        }
    }

    void EraseLine() {
        if (drawn_) {
            std::cerr << "\r\x1b[K" << std::flush;
            drawn_ = false;
        }
    }

    bool OutputFailed() const { return outputFailed_; }

private:
    using Clock = std::chrono::steady_clock;

    TTypDokumentu type_;
    bool verbose_;
    bool drawProgress_;
    std::string label_;
    std::uint64_t bytes_ = 0;
    Clock::time_point lastDrawn_;
    bool drawn_ = false;
    bool outputFailed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Everything below reads the arguments as UTF-8, also on Windows.
    cli::Utf8Arguments arguments(argc, argv);
    argc = arguments.Count();
    argv = arguments.Values();
    cli::PrepareConsole();
    if (argc > 1 && std::string_view(argv[1]) == "inspect") {
        return cli::RunInspect(argc - 1, argv + 1, std::cout, std::cerr);
    }

    CLI::App app{"Re-encodes the Polish letters inside KV720 data files.", kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " + KONWPL_VERSION);

    std::string typeText;
    std::string fromText{kCharsetNames[1]};
    std::string toText{kCharsetNames[0]};
    std::string destText;
    std::vector<std::string> files;
    bool eksport = false;
    cli::AnswerPolicy answers;
    bool verbose = false;

    app.add_option("-t,--type", typeText, "The files' type: a name or a code, see below")
        ->required()
        ->type_name("TYPE")
        ->check(TypeValidator());
    app.add_option("-f,--from", fromText,
                   "The encoding the files are in; auto: each file's own, as its letters show")
        ->type_name("ENC")
        ->check(CharsetValidator(/*automaticToo=*/true))
        ->capture_default_str();
    app.add_option("-o,--to", toText, "The encoding to convert them to")
        ->type_name("ENC")
        ->check(CharsetValidator())
        ->capture_default_str();
    app.add_option("-d,--dest", destText,
                   "The destination folder; the files' own folder converts in place")
        ->required()
        ->type_name("DIR")
        ->check(FolderValidator());
    app.add_flag("--eksport", eksport, "The export edition's record layouts, and no size check");
    CLI::Option* yesFlag = app.add_flag(
        "--yes", answers.yes, "Answer Yes to replacing a destination and to the size question");
    app.add_flag("--replace-backup", answers.replaceBackup,
                 "In place, give up an older NAMEtemp08 backup for the new one");
    app.add_flag("--force", answers.force,
                 "Convert also a file that looks converted already, or in another encoding or "
                 "of another type than chosen");
    app.add_flag("--no", answers.no, "Answer No to every question")->excludes(yesFlag);
    app.add_flag("-v,--verbose", verbose,
                 "Print one line per file as it is done: name, type, records converted");
    app.add_option("FILE", files, "The files to convert, in this order")->required()->type_name("");
    app.footer(
        "Types (a name with or without td, in any letter case, or the code):\n" + cli::TypeTable() +
        "\nEncodings: CP-852 (cp852), MAZovia, WIN1250 (cp1250), in any letter case.\n"
        "\nIn place (--dest is the files' own folder) each file is first kept as NAMEtemp08.\n"
        "An older NAMEtemp08 holds the only unconverted copy: only --replace-backup, or the\n"
        "user's own Yes, gives it up. A file that looks converted already, or in another\n"
        "encoding or of another type than chosen, is asked about; only --force converts it.\n"
        "Questions no option answers are asked on the terminal, or answered No when\n"
        "standard input is not one or --yes is given.\n"
        "\nkonwpl-cli inspect [--eksport] [-t TYPE] [--from ENC] [--json] FILE... tells each\n"
        "file's type and encoding; konwpl-cli inspect --help for more.\n"
        "\nExit status: 0 every file converted or copied; 1 a file skipped (a No, or a type\n"
        "without converter); 2 a usage error; 3 a file-system failure ended the run, or the\n"
        "output could not be written; 130 or 143 stopped by Ctrl+C or SIGTERM.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(error);  // --help, --version
        }
        std::cerr << kProgram << ": " << OneLine(error.what()) << "\nTry '" << kProgram
                  << " --help' for more information.\n";
        return kUsageError;
    }

    BatchRequest request;
    request.type = *cli::ParseDocumentType(typeText);
    request.edition = eksport ? Edition::Export : Edition::Standard;
    try {
        request.destDir = fs::absolute(PathFromUtf8(destText));
        for (const std::string& file : files) {
            request.sources.push_back(fs::absolute(PathFromUtf8(file)));
        }
    } catch (const fs::filesystem_error& error) {
        std::cerr << cli::ErrorLine(kProgram, error);
        return kFileFailure;
    }

    answers.terminal = cli::StandardInputIsTerminal();
    cli::TerminalDialog dialog(answers, std::cin, std::cerr);
    request.sourceFromFile = IsAutomatic(fromText);
    const PlCharset target = *cli::ParseCharset(toText);
    FixedConversion conversion(request.sourceFromFile ? target : *cli::ParseCharset(fromText),
                               target);
    CliProgress progress(request.type, verbose, cli::StandardErrorIsTerminal());
    cli::CatchStopSignals();

    int status = kAllDone;
    try {
        const BatchReport report = RunBatch(request, dialog, conversion, progress);
        progress.EraseLine();
        if (report.stopped) {
            std::cerr << kProgram
                      << ": stopped; the file being written was left as it was, the files "
                         "before it are done\n";
            return 128 + cli::StopSignal();
        }
        for (const FileReport& file : report.files) {
            if (file.outcome != FileOutcome::Converted && file.outcome != FileOutcome::Copied) {
                status = kSomeSkipped;
            }
        }
    } catch (const std::exception& error) {
        progress.EraseLine();
        std::cerr << cli::ErrorLine(kProgram, error);
        status = kFileFailure;
    }
    if (progress.OutputFailed() || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::cerr << kProgram << ": cannot write to standard output\n";
        return kFileFailure;
    }
    return status;
}
