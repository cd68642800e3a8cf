/*
 * Adds the plan, migrate and restore commands and runs them, all sharing one `FolderOptions`
 * filled by the parser. `RunPlan` plans a folder with `PlanFolder` and prints either an aligned
 * table or one JSON line per file. `RunMigrate` plans the same way with progress, optionally
 * accepts older backups, carries the plan out with `MigrateFolder`, then lists the rows left and
 * names the report. `RunRestore` hands the folder to `RestoreFolder` and prints each file as
 * restored or kept. Each turns exceptions into kFileFailure and passes its final status through
 * `Finished`, so that lost standard output also counts as a failure.
 */
#include "cli/FolderCommands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "cli/CliArgs.h"
#include "cli/CliOptions.h"
#include "cli/Inspect.h"
#include "cli/Messages.h"
#include "cli/Progress.h"
#include "cli/Terminal.h"
#include "convert/FolderMigration.h"
#include "convert/PathNames.h"

namespace konwpl::cli {

namespace {

namespace fs = std::filesystem;

// Gives the same words to both the table and the JSON "edition" field.
std::string EditionName(Edition edition) {
    return edition == Edition::Export ? "eksport" : "standard";
}

// What the letters are, in the words of inspect: one of the three, ISO-8859-2, UTF-8, "mixed",
// "not a text", or "none".
std::string VerdictName(const FolderEntry& entry) {
    // An unread entry yields an empty string; both callers check `entry.read` first and show "-"
    // or null instead.
    if (!entry.read) {
        return {};
    }
    return std::string(EncodingName(entry.encoding.encoding));
}

// An empty --dest leaves `destination` unset, which is the in-place case. The unchecked charset
// dereference relies on `CharsetValidator` or on a valid `defaultTo`. For migrate, --to is
// required, so its empty default is never parsed.
FolderRequest RequestOf(const FolderOptions& options, const std::string& defaultTo) {
    FolderRequest request;
    request.folder = fs::absolute(PathFromUtf8(options.folder));
    if (!options.dest.empty()) {
        request.destination = fs::absolute(PathFromUtf8(options.dest));
    }
    request.to = *ParseCharset(options.to.empty() ? defaultTo : options.to);
    return request;
}

// The columns of a plan's row as text.
std::array<std::string, 6> Cells(const FolderEntry& entry) {
    // "-" marks a type, an edition or letters the plan has not determined, so that no column is
    // left empty in the middle of a row.
    return {DisplayPath(entry.name),
            entry.type ? std::string(TypeName(*entry.type)) : "-",
            entry.edition ? EditionName(*entry.edition) : "-",
            entry.read ? VerdictName(entry) : "-",
            std::string(ActionName(entry.action)),
            entry.reason};
}

// How many characters a UTF-8 text shows: every byte but those that continue a character.
std::size_t Width(const std::string& text) {
    // Counts every byte that is not of the form 10xxxxxx. For example, "Łódź" is 7 bytes but
    // counts 4, which keeps columns aligned for Polish names.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string PlanText(const FolderPlan& plan) {
    std::vector<std::array<std::string, 6>> rows;
    rows.push_back({"FILE", "TYPE", "EDITION", "LETTERS", "ACTION", "REASON"});
    for (const FolderEntry& entry : plan.entries) {
        rows.push_back(Cells(entry));
    }
    // Widths are taken over the header row as well, so a column is never narrower than its
    // heading.
    std::array<std::size_t, 6> widths{};
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], Width(row[c]));
        }
    }
    std::string text = DisplayPath(plan.folder) + " to " + std::string(CharsetName(plan.to)) +
                       (plan.inPlace ? ", in place (each original kept as NAMEtemp08)"
                                     : ", into " + DisplayPath(plan.destination)) +
                       "\n";
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) {
                // Pads to the column's width plus two spaces. For example, with a column width of
                // 7, "TYPE" (4) gets 5 spaces; the last column is not padded.
                line += std::string(widths[c] - Width(row[c]) + 2, ' ');
            }
        }
        // An empty last cell, such as a blank reason, would leave the previous column's padding
        // behind, so trailing spaces are cut.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        text += line + '\n';
    }
    // The four action counts add up to the file count only if every entry has one of these four
    // actions.
    text += std::to_string(plan.entries.size()) +
            " files: " + std::to_string(plan.Count(FolderAction::Convert)) + " convert, " +
            std::to_string(plan.Count(FolderAction::Copy)) + " copy, " +
            std::to_string(plan.Count(FolderAction::Skip)) + " skip, " +
            std::to_string(plan.Count(FolderAction::Ask)) + " ask\n";
    return text;
}

// A copy counts bytes copied, a byte-counting conversion counts bytes written, and any other
// conversion counts records.
std::string Amount(const FileReport& file) {
    const bool bytes = CountsBytes(file.operation);
    return std::to_string(file.records) +
           (bytes ? (file.outcome == FileOutcome::Copied ? " bytes copied" : " bytes written")
                  : " records converted");
}

// A command's status, unless its output was lost: a failed write to standard output is a
// failure, told as such.
int Finished(const char* command, int status, std::ostream& out, std::ostream& err) {
    // The stream is flushed first, and then the C stdio buffer, since output may have gone through
    // either. A failure in either replaces whatever status the command reached.
    out.flush();
    if (!out || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << command << ": cannot write to standard output\n";
        return kFileFailure;
    }
    return status;
}

}  // namespace

// Absent facts become JSON null. "encoding" is filled only when the entry was read and its verdict
// maps to one of the three encodings, while "verdict" names whatever was found.
std::string PlanRowJson(const FolderEntry& entry) {
    std::string json = "{\"file\":" + JsonString(DisplayPath(entry.name));
    json += ",\"type\":" + (entry.type ? "{\"code\":" + std::to_string(*entry.type) +
                                             ",\"name\":" + JsonString(TypeName(*entry.type)) + "}"
                                       : std::string("null"));
    json += ",\"edition\":" +
            (entry.edition ? JsonString(EditionName(*entry.edition)) : std::string("null"));
    const std::optional<PlCharset> charset = entry.read ? entry.encoding.Charset() : std::nullopt;
    json += ",\"encoding\":" + (charset ? JsonString(CharsetName(*charset)) : std::string("null"));
    json += ",\"verdict\":" + (entry.read ? JsonString(VerdictName(entry)) : std::string("null"));
    json +=
        ",\"from\":" + (entry.from ? JsonString(CharsetName(*entry.from)) : std::string("null"));
    json += ",\"action\":" + JsonString(ActionName(entry.action));
    json += ",\"reason\":" + JsonString(entry.reason);
    return json + "}";
}

// The lambdas write into the same `options` fields for every command, which works because only one
// command runs per invocation. `AddCommand` gives each command the conversion's own options.
FolderCommands AddFolderCommands(CLI::App& program, FolderOptions& options,
                                 const std::vector<CLI::Option*>& conversion) {
    const auto folder = [&](CLI::App* command, const std::string& what) {
        command->add_option("DIR", options.folder, what)
            ->required()
            ->type_name("")
            ->check(FolderValidator());
    };
    const auto to = [&](CLI::App* command) {
        return command->add_option("-o,--to", options.to, "The encoding to convert the files to")
            ->type_name("ENC")
            ->check(CharsetValidator());
    };
    const auto dest = [&](CLI::App* command) {
        command
            ->add_option("-d,--dest", options.dest,
                         "Another folder for the converted files; without it, in place")
            ->type_name("DIR2")
            ->check(FolderValidator());
    };

    CLI::App* plan = AddCommand(program, "plan",
                                "Shows what converting a whole KV720 folder would do to each file: "
                                "its type, edition and encoding, and the action, reading the "
                                "files only.",
                                conversion);
    // --to is optional for plan, with its default shown in the help, while migrate requires it.
    to(plan)->capture_default_str();
    dest(plan);
    plan->add_flag("--json", options.json, "One line of JSON per file");
    folder(plan, "The KV720 folder");
    plan->footer(
        "Actions: convert (from the encoding of its own letters), copy (into --dest unchanged:\n"
        "it needs no conversion), skip (never touched: konwpl's own files, NAMEtemp08 backups,\n"
        "files of no KV720 type, in place a file that needs no conversion), ask (unsure: the\n"
        "reason says why; migrate leaves it).\n"
        "Exit status: 0 planned; 2 a usage error; 3 the folder could not be read.");

    CLI::App* migrate = AddCommand(program, "migrate",
                                   "Converts a whole KV720 folder as its plan shows, asking "
                                   "nothing, and writes a report into the destination folder.",
                                   conversion);
    to(migrate)->required();
    dest(migrate);
    migrate->add_flag("--replace-backup", options.replaceBackup,
                      "In place, give up an older NAMEtemp08 backup for the new one");
    migrate->add_flag("-v,--verbose", options.verbose, "Print one line per file as it is done");
    folder(migrate, "The KV720 folder");
    migrate->footer(
        "The ask rows of the plan are left and listed. The report, konwpl-raport-YYYYMMDD-\n"
        "HHMMSS.txt in the destination folder, names every file with its type, encodings,\n"
        "action, result and the SHA-256 of the original and of what was written.\n"
        "Exit status: 0 every file planned was converted or copied and none was left; 1 files\n"
        "were left; 2 a usage error; 3 a file-system failure ended the run (the files before\n"
        "it stay done); 130, 143 or 129 stopped by Ctrl+C, SIGTERM or the terminal closing.");

    CLI::App* restore = AddCommand(program, "restore",
                                   "Puts back the originals of the files that the last migrate of "
                                   "the folder converted in place, from their NAMEtemp08 backups.",
                                   conversion);
    folder(restore, "The folder converted in place");
    restore->footer(
        "Only a file that is still exactly what the conversion wrote (its SHA-256 in the\n"
        "report) is put back; a file changed since is kept with its backup and named.\n"
        "Exit status: 0 every file converted in place is its original again; 1 some were kept,\n"
        "or there is no report to restore from; 2 a usage error; 3 a file-system failure.");
    // Returned so that the caller can tell which command, if any, the parser chose.
    return {plan, migrate, restore};
}

int RunPlan(const FolderOptions& options, std::ostream& out, std::ostream& err) {
    constexpr const char* kCommand = "konwpl-cli plan";
    try {
        // Without --to, the plan targets `kCharsetNames[0]`, the same default as the conversion's
        // --to.
        const FolderPlan plan = PlanFolder(RequestOf(options, std::string(kCharsetNames[0])));
        if (options.json) {
            for (const FolderEntry& entry : plan.entries) {
                out << PlanRowJson(entry) << '\n';
            }
        } else {
            out << PlanText(plan);
        }
    } catch (const std::exception& error) {
        // Output is flushed before the error, so that a partly printed plan appears ahead of the
        // message.
        out.flush();
        err << ErrorLine(kCommand, error);
        return kFileFailure;
    }
    return Finished(kCommand, kAllDone, out, err);
}

int RunMigrate(const FolderOptions& options, std::ostream& out, std::ostream& err) {
    constexpr const char* kCommand = "konwpl-cli migrate";
    // Installed before planning, so that a stop during `PlanFolder` arrives as `BatchStopped` and
    // one during migration as `report.stopped`.
    CatchStopSignals();
    CliProgress progress(StandardErrorIsTerminal(), [&](const FileReport& file) {
        if (options.verbose) {
            // Only the file name is printed, not the full path; every outcome other than Converted
            // or Copied is printed as "left".
            out << DisplayPath(file.source.filename()) << ": "
                << (file.outcome == FileOutcome::Converted || file.outcome == FileOutcome::Copied
                        ? Amount(file)
                        : "left")
                << '\n'
                << std::flush;
        }
    });
    int status = kAllDone;
    try {
        FolderPlan plan = PlanFolder(RequestOf(options, {}), progress);
        // Must run between planning and migrating: it changes the plan that `MigrateFolder` then
        // carries out.
        if (options.replaceBackup) {
            AcceptOlderBackups(plan);
        }
        const MigrationReport report = MigrateFolder(plan, progress);
        progress.EraseLine();
        // Reads `report.rows` at each plan entry's index, relying on one outcome per entry in plan
        // order.
        for (std::size_t i = 0; i < plan.entries.size(); ++i) {
            const RowOutcome& row = report.rows[i];
            if (row.result == RowResult::Left) {
                const FolderEntry& entry = plan.entries[i];
                out << "left " << DisplayPath(entry.name) << ": "
                    << (row.note.empty() ? entry.reason : row.note) << '\n';
                status = kSomeSkipped;
            }
        }
        // The report is named even when a failure or stop follows, since the files before it are
        // done and listed there.
        out << "report: " << DisplayPath(report.reportFile) << '\n';
        // The failure is carried as an exception pointer; it is rethrown here only to get its
        // message. A failure takes precedence over a stop.
        if (report.failure) {
            try {
                std::rethrow_exception(report.failure);
            } catch (const std::exception& error) {
                out.flush();
                err << ErrorLine(kCommand, error);
            }
            status = kFileFailure;
        } else if (report.stopped) {
            out.flush();
            err << kCommand
                << ": stopped; the file being written was left as it was, the files before it "
                   "are done\n";
            return 128 + StopSignal();
        }
    } catch (const BatchStopped&) {
        progress.EraseLine();
        err << kCommand << ": stopped while planning; nothing was converted\n";
        return 128 + StopSignal();
    } catch (const std::exception& error) {
        progress.EraseLine();
        out.flush();
        err << ErrorLine(kCommand, error);
        status = kFileFailure;
    }
    return Finished(kCommand, status, out, err);
}

int RunRestore(const FolderOptions& options, std::ostream& out, std::ostream& err) {
    constexpr const char* kCommand = "konwpl-cli restore";
    CatchStopSignals();
    CliProgress progress(StandardErrorIsTerminal());
    int status = kAllDone;
    try {
        const RestoreReport report =
            RestoreFolder(fs::absolute(PathFromUtf8(options.folder)), progress);
        progress.EraseLine();
        if (!report.message.empty()) {
            out << report.message << '\n';
        }
        for (const RestoredFile& file : report.files) {
            // A file already restored by an earlier run counts as back, the same as one restored
            // now.
            const bool back = file.result == RestoreResult::Restored ||
                              file.result == RestoreResult::AlreadyRestored;
            out << (back ? "restored " : "kept ") << DisplayPath(file.name) << ": " << file.message
                << '\n';
        }
        if (report.stopped) {
            out.flush();
            err << kCommand << ": stopped; the files before it are restored\n";
            return 128 + StopSignal();
        }
        // `AllRestored` decides between kAllDone and kSomeSkipped; the command's help treats a
        // missing report as the latter.
        status = report.AllRestored() ? kAllDone : kSomeSkipped;
    } catch (const std::exception& error) {
        progress.EraseLine();
        out.flush();
        err << ErrorLine(kCommand, error);
        status = kFileFailure;
    }
    return Finished(kCommand, status, out, err);
}

}  // namespace konwpl::cli
