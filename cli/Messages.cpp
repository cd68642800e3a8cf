/*
 * Builds one failure line: the command's name, a colon, ErrorText's wording and a newline.
 */
#include "cli/Messages.h"

#include "convert/files/FileError.h"

namespace konwpl::cli {

std::string ErrorLine(std::string_view command, const std::exception& error) {
    return std::string(command) + ": " + ErrorText(error) + '\n';
}

}  // namespace konwpl::cli
