#include "convert/FilePlan.h"

#include <system_error>

#include "convert/PathNames.h"
#include "convert/files/AtomicWrite.h"
#include "convert/files/FileFacts.h"

namespace konwpl {

namespace fs = std::filesystem;

namespace {

bool IsLink(const fs::path& path) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

// A destination that is a symbolic link is written through: the file it points to is replaced
// and the link stays a link.
fs::path ThroughLink(const fs::path& path) {
    std::error_code error;
    if (!IsLink(path)) {
        return path;
    }
    fs::path target = fs::weakly_canonical(path, error);
    return error ? path : target;
}

}  // namespace

bool IsBackupName(const fs::path& name) {
    const std::u8string text = UpperCaseText(name.filename().u8string());
    const std::u8string suffix = UpperCaseText(kBackupSuffix);
    return text.size() > suffix.size() && text.ends_with(suffix);
}

fs::path EngineDestination(const fs::path& name, const fs::path& destDir) {
    if constexpr (platform::kCaseBlindFileSystem) {
        return platform::UpperCasedPath(destDir / name);
    } else {
        return FileInFolder(destDir, UpperCaseName(name));
    }
}

FilePlan PrepareFiles(const fs::path& name, const fs::path& sourceDir, const fs::path& destDir) {
    const fs::path upperSource = platform::UpperCasedPath(sourceDir / name);
    const fs::path upperDest = platform::UpperCasedPath(destDir / name);

    FilePlan plan;
    // Where letter case tells files apart, the source is read under the name the user chose.
    plan.source = platform::kCaseBlindFileSystem ? upperSource : sourceDir / name;
    plan.destination = EngineDestination(name, destDir);

    // The same file under two written forms is still the same file: writing it while reading
    // it would empty it.
    const bool inPlace = TrimmedText(upperSource) == TrimmedText(upperDest) ||
                         SameFile(plan.source, plan.destination);
    if (inPlace) {
        if (IsLink(plan.source)) {
            std::error_code error;
            if (fs::path target = fs::canonical(plan.source, error); !error) {
                plan.source = std::move(target);
            }
        }
        plan.destination = plan.source;
        plan.backup = BackupPathOf(plan.source);
    } else {
        plan.destination = ThroughLink(plan.destination);
    }
    return plan;
}

void OpenSource(FilePlan& plan) {
    plan.input = std::make_shared<InputFile>(plan.source, platform::Sharing::NoOtherWriters);
    plan.facts = plan.input->Facts();
}

FilePlan PrepareCopy(const fs::path& name, const fs::path& sourceDir, const fs::path& destDir) {
    FilePlan plan;
    plan.source = sourceDir / name;
    plan.destination = ThroughLink(destDir / name);
    return plan;
}

}  // namespace konwpl
