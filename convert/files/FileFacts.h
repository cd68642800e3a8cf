// What stands at a path, for the conversion jobs: its facts, whether two paths name one file,
// whether a file is there. Reading only.
#pragma once

#include <filesystem>

#include "convert/files/Platform.h"

namespace konwpl {

// The facts of the file at `path` (following links); a failure to look is a FileError.
platform::FileFacts FactsOf(const std::filesystem::path& path);
// True when both paths name one existing file, whatever their written forms.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// True when a file (not a folder) stands at `path`.
bool FileExists(const std::filesystem::path& path);

}  // namespace konwpl
