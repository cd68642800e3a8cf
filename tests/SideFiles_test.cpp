#include "convert/SideFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/files/AtomicWrite.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;

constexpr SideFile kKinds[] = {SideFile::Lock, SideFile::Temporary, SideFile::OldName,
                               SideFile::PreviousBackup};

// Every side file of every kind, whatever its destination's name: short, Polish, or so long
// that the side name is shortened and given a hash.
TEST(SideFilesTest, EverySideFileIsKnown) {
    std::u8string longName;
    while (longName.size() < 250) {
        longName += u8"ż";
    }
    for (const std::u8string& name :
         {std::u8string(u8"ADRESY.REK"), std::u8string(u8"żółw ĄĆĘŁŃÓŚŹŻ.rek"), longName,
          std::u8string(u8"A")}) {
        for (const SideFile kind : kKinds) {
            const fs::path side = SideFilePath(fs::path(u8"dane") / name, kind);
            const std::u8string shown = side.filename().u8string();
            EXPECT_TRUE(IsSideFile(side)) << std::string(shown.begin(), shown.end());
        }
    }
}

// The user's own files, hidden ones and backups included, are never taken for side files.
TEST(SideFilesTest, TheUsersFilesAreNot) {
    for (const char8_t* name : {u8"ADRESY.REK", u8"ADRESY.REKtemp08", u8".ukryty",
                                u8"ADRESY.REK.konwpl-new", u8".konwpl-lock", u8"konwpl-lock",
                                u8".ADRESY.REK.konwpl-lock.bak", u8".ŻÓŁW.REK.konwpl-nowy"}) {
        const std::u8string text(name);
        EXPECT_FALSE(IsSideFile(fs::path(u8"dane") / name))
            << std::string(text.begin(), text.end());
    }
}

}  // namespace
}  // namespace konwpl
