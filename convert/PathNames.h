// How the conversion jobs name files: upper-cased names, the in-place comparison of two paths,
// and paths as text for messages. Portable; the system-dependent part is in Platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace konwpl {

// Upper-cases the letters of ASCII, Latin-1 and Latin Extended-A (so the Polish ones too) in a
// UTF-8 text; everything else, malformed sequences byte by byte, passes unchanged.
std::u8string UpperCaseText(std::u8string_view text);
std::filesystem::path UpperCaseName(const std::filesystem::path& name);

// The path's text without leading and trailing bytes up to 0x20 (spaces and control
// characters), for comparing two paths only.
std::filesystem::path::string_type TrimmedText(const std::filesystem::path& path);

// The path as UTF-8 text in the system's own separators, for messages and every line a
// terminal shows: what a terminal would take as a command or that would turn the text around
// (control characters, the marks of the text's direction) and bytes that are no UTF-8 are shown
// as escapes (\x1B, \u202E, \xFF), and where the backslash is no separator it is doubled, so
// that no two names look alike. A name holds no line break, so one line stays one line.
std::string DisplayPath(const std::filesystem::path& path);
// Any UTF-8 text (a value read from a file, a word from the command line) as a terminal may be
// given it: escaped as a path is, its backslashes as they are.
std::string VisibleText(std::string_view text);
// The path that UTF-8 text names, on every system: on Windows a path made from a plain string
// would read its bytes in another encoding, and a name with Polish letters would name no file.
std::filesystem::path PathFromUtf8(std::string_view text);

// The file in `folder` that the engine writes for `upperName`: that name if it stands there,
// else an entry whose name differs from it only in letter case, else `folder / upperName` (a new
// file bearing the upper-cased name).
std::filesystem::path FileInFolder(const std::filesystem::path& folder,
                                   const std::filesystem::path& upperName);

// The entries beside `file` in its folder whose names differ from its name only in letter case
// (they share its upper-cased name, and so its backup's): none where the file system ignores
// letter case.
std::vector<std::filesystem::path> LetterCaseTwins(const std::filesystem::path& file);

}  // namespace konwpl
