// konwpl-cli's folder commands: `plan` shows what a whole KV720 folder's conversion would do to
// each file, `migrate` carries that plan out asking nothing, `restore` undoes the last one made
// in place.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "convert/FolderPlan.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace konwpl::cli {

// `plan [--to ENC] [--dest DIR2] [--json] DIR`, `migrate --to ENC [--dest DIR2]
// [--replace-backup] [-v] DIR`, `restore DIR`, as given.
struct FolderOptions {
    std::string folder;
    std::string to;
    std::string dest;
    bool json = false;
    bool replaceBackup = false;
    bool verbose = false;
};

// Adds the three commands to the program, whose own options are `conversion` (AddCommand).
struct FolderCommands {
    CLI::App* plan;
    CLI::App* migrate;
    CLI::App* restore;
};
FolderCommands AddFolderCommands(CLI::App& program, FolderOptions& options,
                                 const std::vector<CLI::Option*>& conversion);

// Each returns the exit status. plan: kAllDone, or kFileFailure when the folder cannot be read.
// migrate: kAllDone when every file planned was converted or copied and none was left,
// kSomeSkipped when files were left (the Ask rows, and those found otherwise than planned),
// kFileFailure on a failure. restore: kAllDone when every file converted in place is its original
// again, kSomeSkipped when some were kept (or there was nothing to restore), kFileFailure on a
// failure.
int RunPlan(const FolderOptions& options, std::ostream& out, std::ostream& err);
int RunMigrate(const FolderOptions& options, std::ostream& out, std::ostream& err);
int RunRestore(const FolderOptions& options, std::ostream& out, std::ostream& err);

// One row of the plan as konwpl-cli plan --json prints it: "file", "type" ({"code", "name"} or
// null), "edition" ("standard", "eksport" or null), "encoding" (the one of the three its letters
// are in, or null), "verdict" (what the letters are: one of the three, "ISO-8859-2", "UTF-8",
// "mixed", "not a text", "none", or null when not read), "from" (the encoding it converts from,
// or null), "action", "reason".
std::string PlanRowJson(const FolderEntry& entry);

}  // namespace konwpl::cli
