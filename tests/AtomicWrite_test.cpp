#include "convert/files/AtomicWrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "TestFiles.h"
#include "convert/FilePlan.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"
#include "convert/files/FileFacts.h"
#include "convert/files/InputFile.h"
#include "convert/files/Journal.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The journal a run would have left in the lock file of `file`, which only its user may write.
void LeaveJournal(const fs::path& file, const Journal& journal) {
    const fs::path lock = SideFilePath(file, SideFile::Lock);
    const std::string text = JournalText(journal);
    WriteBytes(lock, Bytes(text.begin(), text.end()));
    fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write);
}

platform::FileFacts Entry(const fs::path& path) {
    platform::FileFacts facts;
    EXPECT_FALSE(platform::StatEntry(path, facts)) << path;
    return facts;
}

MadeFile Made(const fs::path& path) {
    return {MadeFile::State::Made, Entry(path).identity};
}

// The names of the side files that a failure of the lock says it left as they were.
std::vector<std::string> NamesLeft(const fs::path& file) {
    try {
        const DestinationLock lock(file);
    } catch (const FileError& error) {
        EXPECT_EQ(error.cause(), FileCause::StrangeFiles) << error.what();
        std::vector<std::string> names;
        for (const fs::path& other : error.others()) {
            names.push_back(other.filename().string());
            EXPECT_NE(std::string(error.what()).find(names.back()), std::string::npos)
                << error.what();
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    return {};
}

TEST(AtomicWriteTest, SideFilesAreNamedAfterTheirDestination) {
    EXPECT_EQ(SideFilePath(fs::path("d") / "ADRESY.REK", SideFile::Temporary),
              fs::path("d") / ".ADRESY.REK.konwpl-new");
    EXPECT_EQ(SideFilePath("ADRESY.REK", SideFile::Lock), fs::path(".ADRESY.REK.konwpl-lock"));
    EXPECT_EQ(BackupPathOf(fs::path("d") / "ADRESY.REK").filename(), fs::path("ADRESY.REKtemp08"));
    // The lock bears the upper-cased name, as the backup does: one lock per backup name.
    EXPECT_EQ(SideFilePath(fs::path("d") / "adresy.rek", SideFile::Lock),
              fs::path("d") / ".ADRESY.REK.konwpl-lock");
    EXPECT_EQ(SideFilePath(fs::path("d") / "adresy.rek", SideFile::Temporary),
              fs::path("d") / ".adresy.rek.konwpl-new");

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
        // Ends with a whole ł, or Ł in the lock's upper-cased name.
        EXPECT_NE(side.find(which == SideFile::Lock ? "\xC5\x81~" : "\xC5\x82~"),
                  std::string::npos);
    }
}

constexpr SideFile kKinds[] = {SideFile::Lock, SideFile::Temporary, SideFile::OldName,
                               SideFile::PreviousBackup};

// Every side file of every kind, whatever its destination's name: short, Polish, or so long
// that the side name is shortened and given a hash.
TEST(AtomicWriteTest, EverySideFileIsKnownAsOne) {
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
TEST(AtomicWriteTest, TheUsersFilesAreNoSideFiles) {
    for (const char8_t* name : {u8"ADRESY.REK", u8"ADRESY.REKtemp08", u8".ukryty",
                                u8"ADRESY.REK.konwpl-new", u8".konwpl-lock", u8"konwpl-lock",
                                u8".ADRESY.REK.konwpl-lock.bak", u8".ŻÓŁW.REK.konwpl-nowy"}) {
        const std::u8string text(name);
        EXPECT_FALSE(IsSideFile(fs::path(u8"dane") / name))
            << std::string(text.begin(), text.end());
    }
}

// One run at a time per destination: a second one stops at once, naming the file, and the lock
// file goes with its holder. Names that differ only in letter case share the lock, as they
// share the backup's name.
TEST(AtomicWriteTest, ADestinationIsLockedWhileItIsWritten) {
    TempDir temp;
    const fs::path file = temp / "ADRESY.REK";
    {
        const DestinationLock first(file);
        EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{".ADRESY.REK.konwpl-lock"});
        for (const fs::path& same : {file, temp / "adresy.rek"}) {
            try {
                const DestinationLock second(same);
                ADD_FAILURE() << "locked twice";
            } catch (const FileError& error) {
                EXPECT_NE(std::string(error.what()).find("jest właśnie zapisywany"),
                          std::string::npos)
                    << error.what();
                EXPECT_EQ(error.step(), FileError::Step::Lock);
                EXPECT_EQ(error.cause(), FileCause::AnotherRun);
                EXPECT_EQ(error.file(), same);
            }
        }
        // Another destination in the same folder is free.
        const DestinationLock other(temp / "DOSTAWCY.REK");
    }
    EXPECT_TRUE(FolderEntries(temp.path()).empty());
    const DestinationLock again(file);
}

// Taking the lock puts right what a killed run left, state by state, as far as the journal in
// the lock file proves it the run's: the file gets a second name (OldName: a hard link, or
// without them a copy), the older backup is set aside (PreviousBackup), the second name becomes
// the backup, the new file and the file swap names (or the new file takes the name), and what
// the temporary name then holds and the older backup go. Without the journal the same files
// prove nothing: they are left as they are, and named.
TEST(AtomicWriteTest, TakingTheLockPutsRightAnInterruptedRunThatItsJournalProves) {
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
        {"the new file and the file swapped names", K, C, N, O, C, K, C},
        {"new file in place", K, C, N, O, N, K, C},
        {"file copied", C, O, P, N, K, C, O},
        {"older backup set aside, copy", C, N, P, O, K, C, O},
        {"the copy became the backup", C, P, N, O, K, C, O},
        {"the new file and the file swapped names, copy", K, P, N, O, C, K, C},
        {"new file in place, copy", K, P, N, O, N, K, C},
    };
    const auto content = [&](Was was) {
        return was == Was::Current ? current : was == Was::Older ? older : converted;
    };
    for (const bool journalled : {true, false}) {
        for (const State& s : states) {
            SCOPED_TRACE(std::string(s.name) + (journalled ? "" : ", no journal"));
            TempDir temp;
            const fs::path file = temp / "ADRESY.REK";
            const fs::path backup = BackupPathOf(file);
            const fs::path oldName = SideFilePath(file, SideFile::OldName);
            const fs::path previous = SideFilePath(file, SideFile::PreviousBackup);
            const fs::path temporary = SideFilePath(file, SideFile::Temporary);
            // The original file (Current) is one file under every name that holds it, but for
            // a copy.
            fs::path original;
            const auto put = [&](const fs::path& path, Was was) {
                if (was == Was::Nothing) {
                    return;
                }
                if (was == Was::Current && !original.empty()) {
                    fs::create_hard_link(original, path);
                    return;
                }
                WriteBytes(path, was == Was::Copy ? current : content(was));
                if (was == Was::Current) {
                    original = path;
                }
            };
            put(file, s.file);
            put(backup, s.backup);
            put(oldName, s.oldName);
            put(previous, s.previous);
            put(temporary, s.temporary);

            if (journalled) {
                Journal journal;
                journal.file = file;
                journal.temporary = Made(s.temporary == K ? temporary : file);
                journal.original = FileProof::Of(Entry(original));
                for (const fs::path& path : {oldName, backup}) {
                    if ((path == oldName ? s.oldName : s.backup) == P) {
                        journal.copy = Made(path);
                    }
                }
                if (s.previous == O) {
                    journal.previous = FileProof::Of(Entry(previous));
                }
                LeaveJournal(file, journal);
                { const DestinationLock lock(file); }

                std::vector<std::string> expected{"ADRESY.REK"};
                EXPECT_EQ(ReadBytes(file), content(s.fileAfter));
                if (s.backupAfter != Was::Nothing) {
                    expected.push_back("ADRESY.REKtemp08");
                    EXPECT_EQ(ReadBytes(backup), content(s.backupAfter));
                    EXPECT_FALSE(SameFile(file, backup));
                }
                EXPECT_EQ(FolderEntries(temp.path()), expected);
            } else {
                std::vector<std::string> sideFiles;
                for (const fs::path& path : {oldName, previous, temporary}) {
                    if (fs::exists(path)) {
                        sideFiles.push_back(path.filename().string());
                    }
                }
                std::sort(sideFiles.begin(), sideFiles.end());
                EXPECT_EQ(NamesLeft(file), sideFiles);
                EXPECT_EQ(ReadBytes(file), content(s.file));
                EXPECT_EQ(fs::exists(backup), s.backup != N);
                if (s.backup != N) {
                    EXPECT_EQ(ReadBytes(backup), s.backup == P ? current : content(s.backup));
                }
                for (const auto& [path, was] :
                     {std::pair{oldName, s.oldName}, std::pair{previous, s.previous},
                      std::pair{temporary, s.temporary}}) {
                    if (was != N) {
                        EXPECT_EQ(ReadBytes(path), was == P ? current : content(was)) << path;
                    }
                }
            }
        }
    }
}

// Files under the side files' names that a run did not write, or that its journal does not
// prove, are never moved over a backup or over the file, nor removed: they are left where they
// are and named, and nothing is done to the file until they are gone.
TEST(AtomicWriteTest, FilesThatNoJournalProvesAreLeftAndNamed) {
    TempDir temp;
    const fs::path file = temp / "ADRESY.REK";
    const fs::path backup = BackupPathOf(file);
    const fs::path temporary = SideFilePath(file, SideFile::Temporary);
    const fs::path previous = SideFilePath(file, SideFile::PreviousBackup);
    const Bytes original{1, 2, 3};
    const Bytes planted{9};

    // A genuine backup, and a set-aside older backup and a new file that no run wrote: the
    // backup would have gone, and the planted file taken its place.
    WriteBytes(file, {7});
    WriteBytes(backup, original);
    WriteBytes(previous, planted);
    WriteBytes(temporary, planted);
    const std::vector<std::string> both{".ADRESY.REK.konwpl-new", ".ADRESY.REK.konwpl-prev"};
    EXPECT_EQ(NamesLeft(file), both);
    EXPECT_EQ(ReadBytes(backup), original);
    EXPECT_EQ(ReadBytes(previous), planted);
    EXPECT_EQ(ReadBytes(temporary), planted);

    // A journal of another run proves nothing about files it did not note: another file's,
    // another folder's (a copied folder), or one whose files have other identities.
    Journal other;
    other.file = temp / "INNY.REK";
    LeaveJournal(file, other);
    EXPECT_EQ(NamesLeft(file), both);
    other.file = fs::path("elsewhere") / "ADRESY.REK";
    LeaveJournal(file, other);
    EXPECT_EQ(NamesLeft(file), both);
    Journal copied;
    copied.file = file;
    copied.temporary = {MadeFile::State::Made, {Entry(temporary).identity.device, 1}};
    copied.previous = FileProof::Of(Entry(backup));
    LeaveJournal(file, copied);
    EXPECT_EQ(NamesLeft(file), both);
    EXPECT_EQ(ReadBytes(backup), original);

    // A set-aside backup the journal notes, but a link where it stands: never moved.
    fs::remove(temporary);
    fs::remove(previous);
    Journal linked;
    linked.file = file;
    linked.previous = FileProof::Of(Entry(backup));
#ifndef _WIN32
    fs::create_symlink(backup.filename(), previous);
    LeaveJournal(file, linked);
    EXPECT_EQ(NamesLeft(file), std::vector<std::string>{".ADRESY.REK.konwpl-prev"});
    EXPECT_EQ(ReadBytes(backup), original);
    EXPECT_TRUE(fs::is_symlink(previous));
    fs::remove(previous);
#endif

    // With no backup yet, a planted older backup never becomes the backup.
    fs::remove(backup);
    WriteBytes(previous, planted);
    EXPECT_EQ(NamesLeft(file), std::vector<std::string>{".ADRESY.REK.konwpl-prev"});
    EXPECT_FALSE(fs::exists(backup));
    fs::remove(previous);

    // A torn journal proves nothing; an empty temporary file of this user's that a journal
    // notes as being created is the run's, which died before it noted the file's identity.
    WriteBytes(temporary, {});
    Journal creating;
    creating.file = file;
    creating.temporary.state = MadeFile::State::Creating;
    std::string text = JournalText(creating);
    text.pop_back();
    WriteBytes(SideFilePath(file, SideFile::Lock), Bytes(text.begin(), text.end()));
    fs::permissions(SideFilePath(file, SideFile::Lock),
                    fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(NamesLeft(file), std::vector<std::string>{".ADRESY.REK.konwpl-new"});
    LeaveJournal(file, creating);
    EXPECT_TRUE(NamesLeft(file).empty());
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"ADRESY.REK"});
    // ...but not one with something in it.
    WriteBytes(temporary, planted);
    LeaveJournal(file, creating);
    EXPECT_EQ(NamesLeft(file), std::vector<std::string>{".ADRESY.REK.konwpl-new"});
    fs::remove(temporary);

#ifndef _WIN32
    // A lock file that others may write holds no journal to trust, and is not taken.
    LeaveJournal(file, creating);
    fs::permissions(SideFilePath(file, SideFile::Lock), fs::perms::others_write,
                    fs::perm_options::add);
    EXPECT_EQ(NamesLeft(file), std::vector<std::string>{".ADRESY.REK.konwpl-lock"});
#endif
}

#ifndef _WIN32
// (On Windows no one can remove the lock file, or put another file in place of the file being
// converted, while they are held open.)

// A run whose lock file was removed meanwhile may share its destination with another run: it
// commits nothing, and says so. The other run leaves the first one's files alone, and neither
// removes the other's lock file.
TEST(AtomicWriteTest, ALockTakenAwayIsNoticedBeforeTheCommit) {
    TempDir temp;
    const fs::path source = temp / "ZRODLO";
    const fs::path file = temp / "ADRESY.REK";
    WriteBytes(source, {1, 2, 3});
    WriteBytes(file, {4});
    const FilePlan plan = testing::PlanInto(source, file);
    {
        DestinationLock lock(file);
        OutputFile output(lock, plan);
        output.Write(Bytes{1, 2, 3});
        fs::remove(SideFilePath(file, SideFile::Lock));
        // The other run takes a lock of its own, and finds a temporary file it cannot prove.
        EXPECT_EQ(NamesLeft(file), std::vector<std::string>{".ADRESY.REK.konwpl-new"});
        try {
            output.Commit();
            ADD_FAILURE() << "committed without the lock";
        } catch (const FileError& error) {
            EXPECT_EQ(error.cause(), FileCause::LockLost) << error.what();
            EXPECT_EQ(error.file(), file);
        }
    }
    EXPECT_EQ(ReadBytes(file), Bytes{4});
    EXPECT_EQ(FolderEntries(temp.path()), (std::vector<std::string>{"ADRESY.REK", "ZRODLO"}));

    // A holder whose lock file is gone leaves the next holder's alone.
    auto first = std::make_unique<DestinationLock>(file);
    fs::remove(SideFilePath(file, SideFile::Lock));
    const DestinationLock second(file);
    EXPECT_THROW(first->CheckHeld(), FileError);
    first.reset();
    EXPECT_TRUE(fs::exists(SideFilePath(file, SideFile::Lock)));
    second.CheckHeld();
}

// In place, the new file takes the file's name only from the file that was read: a program
// that saves the file meanwhile by putting a new one in its place keeps what it saved, and the
// older backup stays the backup.
TEST(AtomicWriteTest, TheNewFileTakesTheNameOnlyFromTheFileRead) {
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "hard links" : "no hard links");
        TempDir temp;
        const fs::path file = temp / "ADRESY.REK";
        const fs::path saved = temp / "ZAPISANY";
        WriteBytes(file, {1, 2, 3});
        WriteBytes(BackupPathOf(file), {4});
        WriteBytes(saved, {5, 5});
        FilePlan plan;
        plan.source = file;
        plan.destination = file;
        plan.backup = BackupPathOf(file);
        bool replaced = false;
        {
            DestinationLock lock(file);
            OpenSource(plan);
            OutputFile output(lock, plan);
            output.Write(Bytes{7, 7, 7});
            // Once the file read has become the backup, another file takes the file's name.
            OnProtocolStep([&](int) {
                if (!replaced && fs::exists(BackupPathOf(file)) &&
                    ReadBytes(BackupPathOf(file)) == Bytes{1, 2, 3}) {
                    fs::rename(saved, file);
                    replaced = true;
                }
            });
            if (!links) {
                InjectFileFault(FileStep::Link);
            }
            try {
                output.Commit();
                ADD_FAILURE() << "committed over the file saved meanwhile";
            } catch (const FileError& error) {
                EXPECT_EQ(error.cause(), FileCause::Changed) << error.what();
                EXPECT_NE(std::string(error.what()).find("zmienił się w trakcie konwersji"),
                          std::string::npos);
            }
            OnProtocolStep({});
            ClearFileFaults();
        }
        EXPECT_TRUE(replaced);
        EXPECT_EQ(ReadBytes(file), (Bytes{5, 5}));
        EXPECT_EQ(ReadBytes(BackupPathOf(file)), Bytes{4});
        EXPECT_EQ(FolderEntries(temp.path()),
                  (std::vector<std::string>{"ADRESY.REK", "ADRESY.REKtemp08"}));
    }
}
#endif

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
        DestinationLock lock(file);
        OpenSource(plan);
        Bytes bytes(plan.input->Size());
        plan.input->ReadExactly(bytes);
        OutputFile output(lock, plan);
        output.Write(bytes);
        output.Commit();
        plan.input.reset();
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
                plan.input.reset();
                fs::remove_all(temp.path());
                fs::create_directory(temp.path());
            }
        }
    }
    EXPECT_GE(failures, 10);

    // Putting right an earlier run's leftovers, too.
    WriteBytes(file, {1});
    WriteBytes(SideFilePath(file, SideFile::Temporary), {2});
    Journal journal;
    journal.file = file;
    journal.temporary = Made(SideFilePath(file, SideFile::Temporary));
    LeaveJournal(file, journal);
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
    // The journal stays for the next run, which puts right what this one could not.
    { const DestinationLock lock(file); }
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"ADRESY.REK"});
}

}  // namespace
}  // namespace konwpl
