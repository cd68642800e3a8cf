// What a run is doing beside one destination, kept in the lock file it holds, so that the run
// after a kill or a power cut acts only on files that it can prove a run wrote or set aside:
// each fact is written down before the step that needs it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "convert/files/Platform.h"

namespace konwpl {

// A file the run did not make (the file read, an older backup), told by what a rename leaves
// as it was: its identity, its size and the time its content last changed.
struct FileProof {
    platform::FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified = 0;

    static FileProof Of(const platform::FileFacts& facts) {
        return {facts.identity, facts.size, facts.modified};
    }
    bool Matches(const platform::FileFacts& facts) const {
        return facts.kind == platform::FileKind::Regular && facts.identity == identity &&
               facts.size == size && facts.modified == modified;
    }
};

// A file the run makes: noted as being created before it is, and by its identity once it is.
struct MadeFile {
    enum class State { None, Creating, Made };
    State state = State::None;
    platform::FileIdentity identity;

    // True for the file the run made, or for an empty file of this user's where the run was
    // about to make it (it died between the two notes).
    bool Matches(const platform::FileFacts& facts) const {
        if (facts.kind != platform::FileKind::Regular) {
            return false;
        }
        return state == State::Made ? facts.identity == identity
                                    : state == State::Creating && facts.size == 0 &&
                                          platform::OwnedByThisUser(facts);
    }
};

struct Journal {
    std::filesystem::path file;  // the destination written
    MadeFile temporary;          // its new content, .NAME.konwpl-new
    MadeFile copy;               // in place without hard links: the copy, .NAME.konwpl-old
    // In place: the file read, whose second name (.NAME.konwpl-old) becomes the backup.
    std::optional<FileProof> original;
    // In place: the older backup, about to be set aside as .NAME.konwpl-prev.
    std::optional<FileProof> previous;
};

// The journal as the text kept in the lock file: a line per fact and a check sum of them all.
std::string JournalText(const Journal& journal);
// The journal that `text` holds; none for an empty, a torn or a foreign text, which proves
// nothing.
std::optional<Journal> ReadJournal(std::string_view text);

}  // namespace konwpl
