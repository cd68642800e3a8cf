/*
 * Registers the conversion's options and help footer on the CLI11 program, then `RunConversion`
 * turns what was parsed into a `BatchRequest`, a terminal dialog, a fixed conversion and a
 * progress reporter, and runs the batch over the files in the order given. `AddConvertOptions`
 * must run before parsing, because `RunConversion` dereferences the parsed type and encodings
 * without checking them and relies on the validators attached here having accepted them. Per-file
 * lines reach standard output only through the progress callback, and only with --verbose. The
 * exit status is derived from each file's outcome, a stop signal, an exception, or a failed write
 * to standard output.
 */
#include "cli/ConvertCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "charset/PlLetters.h"
#include "cli/CliArgs.h"
#include "cli/CliOptions.h"
#include "cli/Messages.h"
#include "cli/Progress.h"
#include "cli/Terminal.h"
#include "convert/Batch.h"
#include "convert/PathNames.h"

namespace konwpl::cli {

namespace {

namespace fs = std::filesystem;

// When `TypeName` gives an empty name, the code itself is shown instead; for example, a code 7
// without a name becomes "type 7".
std::string TypeLabel(TTypDokumentu type) {
    const std::string_view name = TypeName(type);
    return name.empty() ? "type " + std::to_string(type) : std::string(name);
}

// One line per file on standard output: what became of it, and the bytes a record conversion
// left out after the file's last whole record.
std::string ReportLine(const FileReport& report, TTypDokumentu type) {
    // Builds "path: label, " and then appends the outcome. For example, a Converted record report
    // with records 120 and droppedBytes 5 reads "…, 120 records converted, 5 bytes after the last
    // whole record left out".
    std::string line = DisplayPath(report.source) + ": " + TypeLabel(type) + ", ";
    switch (report.outcome) {
        case FileOutcome::Converted:
            // `CountsBytes` decides the unit: for a byte-counting operation, `records` holds bytes
            // written, not records.
            line += std::to_string(report.records) +
                    (CountsBytes(report.operation) ? " bytes written" : " records converted");
            // The left-out bytes are mentioned only when there are some, so an exact multiple of
            // the record size adds nothing.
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
}  // namespace

// The defaults are stored before the options are added, so that `capture_default_str` shows them
// in the help. Every option is returned in the order added so that other commands can take them
// over.
std::vector<CLI::Option*> AddConvertOptions(CLI::App& program, ConvertOptions& options) {
    options.from = kCharsetNames[1];
    options.to = kCharsetNames[0];
    AnswerPolicy& answers = options.answers;
    std::vector<CLI::Option*> added;
    // Records each option and hands it back, so that the CLI11 call chain can continue on the same
    // expression.
    const auto add = [&](CLI::Option* option) {
        added.push_back(option);
        return option;
    };
    // The type is required and checked by `TypeValidator`; `RunConversion` dereferences
    // `ParseDocumentType` on this value unchecked.
    add(program.add_option("-t,--type", options.type,
                           "The files' type: a name or a code, see below"))
        ->required()
        ->type_name("TYPE")
        ->check(TypeValidator());
    // Unlike --to, this validator also accepts the automatic choice that `IsAutomatic` later
    // recognises.
    add(program.add_option(
            "-f,--from", options.from,
            "The encoding the files are in; auto: each file's own, as its letters show"))
        ->type_name("ENC")
        ->check(CharsetValidator(/*automaticToo=*/true))
        ->capture_default_str();
    add(program.add_option("-o,--to", options.to, "The encoding to convert them to"))
        ->type_name("ENC")
        ->check(CharsetValidator())
        ->capture_default_str();
    add(program.add_option("-d,--dest", options.dest,
                           "The destination folder; the files' own folder converts in place"))
        ->required()
        ->type_name("DIR")
        ->check(FolderValidator());
    add(program.add_flag("--eksport", options.eksport,
                         "The export edition's record layouts, and no size check"));
    // Kept so that --no can exclude it; giving both is a usage error from CLI11.
    CLI::Option* yesFlag = add(program.add_flag(
        "--yes", answers.yes, "Answer Yes to replacing a destination and to the size question"));
    add(program.add_flag("--replace-backup", answers.replaceBackup,
                         "Give up a NAMEtemp08 backup: in place the older one, or a destination"));
    add(program.add_flag("--force", answers.force,
                         "Convert also a file that does not look as chosen: converted already or "
                         "part of the way, in another encoding, of another type or edition, or a "
                         "NAMEtemp08 backup; and replace a read-only file"));
    add(program.add_flag("--no", answers.no, "Answer No to every question"))->excludes(yesFlag);
    add(program.add_flag("-v,--verbose", options.verbose,
                         "Print one line per file as it is done: name, type, records converted"));
    // Required, yet not waited for: a command word may stand where the first FILE would
    // (CLI11 takes a word as a positional while a required one still waits for its values).
    add(program.add_option("FILE", options.files, "The files to convert, in this order"))
        ->required()
        ->expected(0, -1)
        ->type_name("");
    // The exit statuses listed here are the ones `RunConversion` returns: kAllDone, kSomeSkipped,
    // kFileFailure, and 128 plus the stop signal.
    program.footer(
        "Types (a name with or without td, in any letter case, or the code):\n" + TypeTable() +
        "\nEncodings: CP-852 (cp852), MAZovia, WIN1250 (cp1250), in any letter case.\n"
        "\nIn place (--dest is the files' own folder) each file is first kept as NAMEtemp08.\n"
        "An older NAMEtemp08 holds the only unconverted copy: only --replace-backup, or the\n"
        "user's own Yes, gives it up, in place or as a destination. A file that does not look\n"
        "as chosen (converted already or part of the way, in another encoding, of another\n"
        "type or edition), or a NAMEtemp08 backup chosen as a source, is asked about; only\n"
        "--force converts it, and only --force replaces a read-only file.\n"
        "Questions no option answers are asked on the terminal, or answered No when\n"
        "standard input is not one or --yes is given.\n"
        "\nkonwpl-cli inspect [--eksport] [-t TYPE] [--from ENC] [--json] FILE... tells each\n"
        "file's type and encoding; konwpl-cli inspect --help for more.\n"
        "konwpl-cli plan [--to ENC] [--dest DIR2] [--json] DIR shows what converting a whole\n"
        "KV720 folder would do to each file; konwpl-cli migrate --to ENC [--dest DIR2]\n"
        "[--replace-backup] DIR does it, konwpl-cli restore DIR undoes it in place.\n"
        "\nExit status: 0 every file converted or copied; 1 a file skipped (a No, or a type\n"
        "without converter); 2 a usage error; 3 a file-system failure ended the run, or the\n"
        "output could not be written; 130, 143 or 129 stopped by Ctrl+C, SIGTERM or the\n"
        "terminal closing.");
    return added;
}

int RunConversion(ConvertOptions options) {
    BatchRequest request;
    // The unchecked dereference relies on `TypeValidator` having accepted `options.type` during
    // parsing.
    request.type = *ParseDocumentType(options.type);
    request.edition = options.eksport ? Edition::Export : Edition::Standard;
    // `fs::absolute` can throw; a failure here is reported and ends the run as kFileFailure before
    // any file is touched.
    try {
        request.destDir = fs::absolute(PathFromUtf8(options.dest));
        for (const std::string& file : options.files) {
            request.sources.push_back(fs::absolute(PathFromUtf8(file)));
        }
    } catch (const fs::filesystem_error& error) {
        std::cerr << ErrorLine(kProgram, error);
        return kFileFailure;
    }

    // The terminal check is stored in the answers before the dialog is built from them.
    options.answers.terminal = StandardInputIsTerminal();
    TerminalDialog dialog(options.answers, std::cin, std::cerr);
    // With the automatic choice, each file's own encoding is decided per file through
    // `sourceFromFile`. The fixed conversion then gets the target on both sides, and --from is not
    // parsed at all.
    request.sourceFromFile = IsAutomatic(options.from);
    const PlCharset target = *ParseCharset(options.to);
    FixedConversion conversion(request.sourceFromFile ? target : *ParseCharset(options.from),
                               target);
    // Captured by reference in the callback and checked only after the batch; once true it stays
    // true.
    bool outputFailed = false;
    CliProgress progress(StandardErrorIsTerminal(), [&](const FileReport& report) {
        if (options.verbose) {
            std::cout << ReportLine(report, request.type) << std::flush;
            outputFailed = outputFailed || !std::cout;
        }
    });
    // Installed before `RunBatch`, so that a signal during the batch surfaces as `report.stopped`,
    // not as a killed process.
    CatchStopSignals();

    int status = kAllDone;
    try {
        const BatchReport report = RunBatch(request, dialog, conversion, progress);
        // The progress line on standard error is erased before any message goes there, so the two
        // do not share a line.
        progress.EraseLine();
        if (report.stopped) {
            std::cerr << kProgram
                      << ": stopped; the file being written was left as it was, the files "
                         "before it are done\n";
            // For example, Ctrl+C (SIGINT, 2) gives 130. This return skips the standard-output
            // check at the end.
            return 128 + StopSignal();
        }
        for (const FileReport& file : report.files) {
            // Any file neither Converted nor Copied, whether Skipped or Refused, lowers the status
            // to kSomeSkipped; later files cannot raise it back.
            if (file.outcome != FileOutcome::Converted && file.outcome != FileOutcome::Copied) {
                status = kSomeSkipped;
            }
        }
    } catch (const std::exception& error) {
        progress.EraseLine();
        std::cerr << ErrorLine(kProgram, error);
        status = kFileFailure;
    }
    // Checked even after a failure: a lost verbose line or an unflushed standard output overrides
    // any other status with kFileFailure.
    if (outputFailed || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::cerr << kProgram << ": cannot write to standard output\n";
        return kFileFailure;
    }
    return status;
}

}  // namespace konwpl::cli
