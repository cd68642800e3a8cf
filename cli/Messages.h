// The messages with which konwpl-cli ends a run or gives up a file, on standard error.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace konwpl::cli {

// The line that tells why `command` ("konwpl-cli", "konwpl-cli inspect") could not go on: a
// failure of the file system in Polish, made of its parts (the user's file, the step and the
// cause), as the window words it too; "konwpl-cli: Nie można otworzyć pliku BRAK.REK: nie ma
// takiego pliku ani folderu.\n".
std::string ErrorLine(std::string_view command, const std::exception& error);

}  // namespace konwpl::cli
