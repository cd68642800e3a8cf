// Whether a file is one that konwpl keeps beside a destination while it writes it (its lock, its
// temporary file, and in place the file's second name and the older backup set aside): never a
// user's file, so the windows do not show it. A backup (NAMEtemp08) is the user's data, not one
// of these.
#pragma once

#include <filesystem>

namespace konwpl {

// True when the last element of `path` is named as SideFilePath names a side file of any
// destination.
bool IsSideFile(const std::filesystem::path& path);

}  // namespace konwpl
