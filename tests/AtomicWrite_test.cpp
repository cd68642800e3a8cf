#include "convert/files/AtomicWrite.h"

#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "convert/FilePlan.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"
#include "convert/files/FileFacts.h"
#include "convert/files/InputFile.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(AtomicWriteTest, SideFilesAreNamedAfterTheirDestination) {
    EXPECT_EQ(SideFilePath(fs::path("d") / "ADRESY.REK", SideFile::Temporary),
              fs::path("d") / ".ADRESY.REK.konwpl-new");
    EXPECT_EQ(SideFilePath("ADRESY.REK", SideFile::Lock), fs::path(".ADRESY.REK.konwpl-lock"));
    EXPECT_EQ(BackupPathOf(fs::path("d") / "ADRESY.REK").filename(), fs::path("ADRESY.REKtemp08"));

    // A name that leaves no room is shortened at a letter's start, and two such names that
    // differ only at their end still get different side names.
    std::u8string a;
    while (a.size() < 250) {
        a += u8"ł";  // two bytes
    }
    const std::u8string b = a.substr(0, a.size() - 2) + u8"x";
    for (SideFile which :
         {SideFile::Lock, SideFile::Temporary, SideFile::OldName, SideFile::PreviousBackup}) {
        // Compared as plain strings: the GoogleTest of the system prints no char8_t strings.
        const std::u8string text = SideFilePath(fs::path(a), which).u8string();
        const std::string side(text.begin(), text.end());
        const std::u8string otherText = SideFilePath(fs::path(b), which).u8string();
        EXPECT_LE(side.size(), 255u);
        EXPECT_EQ(side.front(), '.');
        EXPECT_NE(side, std::string(otherText.begin(), otherText.end()));
        EXPECT_NE(side.find("\xC5\x82~"), std::string::npos);  // ends with a whole ł
    }
}

// One run at a time per destination: a second one stops at once, naming the file, and the lock
// file goes with its holder.
TEST(AtomicWriteTest, ADestinationIsLockedWhileItIsWritten) {
    TempDir temp;
    const fs::path file = temp / "ADRESY.REK";
    {
        const DestinationLock first(file);
        EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{".ADRESY.REK.konwpl-lock"});
        try {
            const DestinationLock second(file);
            ADD_FAILURE() << "locked twice";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("jest właśnie zapisywany"), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("ADRESY.REK"), std::string::npos);
            EXPECT_EQ(error.step(), FileError::Step::Lock);
            EXPECT_EQ(error.cause(), FileCause::AnotherRun);
            EXPECT_EQ(error.file(), file);
        }
        // Another destination in the same folder is free.
        const DestinationLock other(temp / "DOSTAWCY.REK");
    }
    EXPECT_TRUE(FolderEntries(temp.path()).empty());
    const DestinationLock again(file);
}

// Taking the lock puts right what a killed run left, state by state: the file gets a second
// name (OldName: a hard link, or without them a copy), the older backup is set aside
// (PreviousBackup), the second name becomes the backup, the new file takes the file's name, and
// the older backup goes.
TEST(AtomicWriteTest, TakingTheLockPutsRightAnInterruptedRun) {
    const Bytes current{1};
    const Bytes older{2};
    const Bytes converted{3};
    enum class Was { Nothing, Current, Older, Converted, Copy };
    struct State {
        const char* name;
        Was file, backup, oldName, previous, temporary;
        // What stands afterwards under the file's and the backup's names.
        Was fileAfter, backupAfter;
    };
    constexpr Was N = Was::Nothing, C = Was::Current, O = Was::Older, K = Was::Converted,
                  P = Was::Copy;
    const State states[] = {
        {"temporary file half written", C, O, N, N, K, C, O},
        {"file linked", C, O, C, N, K, C, O},
        {"older backup set aside", C, N, C, O, K, C, O},
        {"the link became the backup", C, C, N, O, K, C, O},
        {"same, no older backup", C, C, N, N, K, C, N},
        {"new file in place", K, C, N, O, N, K, C},
        {"file copied", C, O, P, N, K, C, O},
        {"older backup set aside, copy", C, N, P, O, K, C, O},
        {"the copy became the backup", C, P, N, O, K, C, O},
        {"new file in place, copy", K, P, N, O, N, K, C},
    };
    for (const State& s : states) {
        TempDir temp;
        const fs::path file = temp / "ADRESY.REK";
        const fs::path backup = BackupPathOf(file);
        const auto put = [&](const fs::path& path, Was was, const fs::path* linkOf) {
            switch (was) {
                case Was::Nothing:
                    return;
                case Was::Copy:
                    WriteBytes(path, current);
                    return;
                case Was::Current:
                case Was::Older:
                case Was::Converted:
                    if (linkOf != nullptr && fs::exists(*linkOf)) {
                        fs::create_hard_link(*linkOf, path);
                    } else {
                        WriteBytes(path, was == Was::Current ? current
                                         : was == Was::Older ? older
                                                             : converted);
                    }
            }
        };
        put(file, s.file, nullptr);
        put(backup, s.backup, s.backup == s.file ? &file : nullptr);
        put(SideFilePath(file, SideFile::OldName), s.oldName, &file);
        put(SideFilePath(file, SideFile::PreviousBackup), s.previous,
            s.previous == s.backup ? &backup : nullptr);
        put(SideFilePath(file, SideFile::Temporary), s.temporary, nullptr);

        { const DestinationLock lock(file); }

        const auto content = [&](Was was) {
            return was == Was::Current ? current : was == Was::Older ? older : converted;
        };
        std::vector<std::string> expected{"ADRESY.REK"};
        EXPECT_EQ(ReadBytes(file), content(s.fileAfter)) << s.name;
        if (s.backupAfter != Was::Nothing) {
            expected.push_back("ADRESY.REKtemp08");
            EXPECT_EQ(ReadBytes(backup), content(s.backupAfter)) << s.name;
            EXPECT_FALSE(SameFile(file, backup)) << s.name;
        }
        EXPECT_EQ(FolderEntries(temp.path()), expected) << s.name;
    }
}

// Whatever step fails, in place over an older backup and with or without hard links, the
// failure names the user's file (and its backup), never one of the files written beside it.
TEST(AtomicWriteTest, AFailureNamesTheUsersFileNeverASideFile) {
    TempDir temp;
    const fs::path file = temp / "ADRESY.REK";
    FilePlan plan;
    plan.source = file;
    plan.destination = file;
    plan.backup = BackupPathOf(file);
    const auto convertInPlace = [&] {
        const DestinationLock lock(file);
        InputFile input(file);
        Bytes bytes(input.Size());
        input.ReadExactly(bytes);
        input.Close();
        OutputFile output(lock, FactsOf(file));
        output.Write(bytes);
        output.Commit(plan);
    };
    int failures = 0;
    for (const FileStep step :
         {FileStep::OpenRead, FileStep::Read, FileStep::Create, FileStep::Write, FileStep::Flush,
          FileStep::Rename, FileStep::Remove}) {
        for (const bool links : {true, false}) {
            for (int nth = 1; nth <= 3; ++nth) {
                WriteBytes(file, {1, 2, 3});
                WriteBytes(*plan.backup, {4});
                if (!links) {
                    InjectFileFault(FileStep::Link);
                }
                InjectFileFault(step, nth);
                try {
                    convertInPlace();
                } catch (const FileError& error) {
                    ++failures;
                    EXPECT_EQ(error.file(), file) << error.what();
                    EXPECT_EQ(std::string(error.what()).find(".konwpl-"), std::string::npos)
                        << error.what();
                }
                ClearFileFaults();
                fs::remove_all(temp.path());
                fs::create_directory(temp.path());
            }
        }
    }
    EXPECT_GE(failures, 10);

    // Putting right an earlier run's leftovers, too.
    WriteBytes(file, {1});
    WriteBytes(SideFilePath(file, SideFile::Temporary), {2});
    InjectFileFault(FileStep::Remove);
    try {
        const DestinationLock lock(file);
        ADD_FAILURE() << "no failure";
    } catch (const FileError& error) {
        EXPECT_EQ(error.step(), FileError::Step::Recover);
        EXPECT_EQ(error.file(), file);
        EXPECT_EQ(std::string(error.what()).find(".konwpl-"), std::string::npos) << error.what();
    }
    ClearFileFaults();
}

}  // namespace
}  // namespace konwpl
