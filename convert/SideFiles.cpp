#include "convert/SideFiles.h"

#include <initializer_list>
#include <string>

#include "convert/files/AtomicWrite.h"

namespace konwpl {

bool IsSideFile(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    for (const SideFile kind :
         {SideFile::Lock, SideFile::Temporary, SideFile::OldName, SideFile::PreviousBackup}) {
        // Every side file of a kind begins with a dot and ends as that of a file named "x" does,
        // the shortened ones too: the kind's suffix follows ".x".
        const std::u8string sample = SideFilePath(u8"x", kind).u8string();
        const std::u8string_view suffix = std::u8string_view(sample).substr(2);
        if (name.size() > 1 + suffix.size() && name.front() == u8'.' && name.ends_with(suffix)) {
            return true;
        }
    }
    return false;
}

}  // namespace konwpl
