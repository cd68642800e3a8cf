/*
 * Thin wrappers over platform::StatFile: FactsOf throws a Look FileError when looking fails, while
 * SameFile and FileExists take any failure to look as false.
 */
#include "convert/files/FileFacts.h"

#include "convert/files/FileError.h"

namespace konwpl {

namespace fs = std::filesystem;

platform::FileFacts FactsOf(const fs::path& path) {
    platform::FileFacts facts;
    if (const std::error_code error = platform::StatFile(path, facts)) {
        throw FileError(FileError::Step::Look, path, error);
    }
    return facts;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    platform::FileFacts first;
    platform::FileFacts second;
    // Any failure to look, or either file missing, gives false; otherwise the identities are
    // compared, so two spellings of one file count as the same.
    return !platform::StatFile(a, first) && !platform::StatFile(b, second) &&
           first.kind != platform::FileKind::Missing &&
           second.kind != platform::FileKind::Missing && first.identity == second.identity;
}

bool FileExists(const fs::path& path) {
    platform::FileFacts facts;
    // Any kind other than Missing and Directory counts as a file.
    return !platform::StatFile(path, facts) && facts.kind != platform::FileKind::Missing &&
           facts.kind != platform::FileKind::Directory;
}

}  // namespace konwpl
