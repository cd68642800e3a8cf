// The file layer where POSIX has rules of its own: the access lists, the extended attributes,
// the group and the owner a result keeps; another user's files in a folder shared by all; a
// full disk; an append-only folder. Built on POSIX systems only. The cases that need root
// (another user, a mount, an append-only folder) are skipped without it.
#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "TestFiles.h"
#include "convert/Batch.h"
#include "convert/RecordEngine.h"
#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"
#include "convert/files/Journal.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FolderEntries;
using testing::LockedPlan;
using testing::ReadBytes;
using testing::ScriptedDialog;
using testing::TempDir;
using testing::WriteBytes;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

const RecordLayout& Adresy() {
    return *LayoutFor(tdAdresy, Edition::Standard);
}

// Address records whose first field holds ą in Mazovia.
Bytes AddressFile(std::size_t records) {
    Bytes file(records * Adresy().size, 0x20);
    for (std::size_t r = 0; r < records; ++r) {
        file[r * Adresy().size + 4] = 1;
        file[r * Adresy().size + 5] = 0x86;
    }
    return file;
}

void Convert(const fs::path& name, const fs::path& from, const fs::path& to) {
    testing::FixedConvertText convert(PlCharset::Mazovia, PlCharset::CP852);
    BatchProgress progress;
    LockedPlan files(name, from, to);
    ConvertRecordFile(files.plan, files.lock, Adresy(), convert, progress);
}

// The access list of the file at `path` as text, one entry a line.
std::string AccessList(const fs::path& path) {
    const acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr) {
        return "none";
    }
    char* text = acl_to_any_text(acl, nullptr, '\n', TEXT_NUMERIC_IDS);
    std::string result = text != nullptr ? text : "";
    acl_free(text);
    acl_free(acl);
    return result;
}

std::string Attribute(const fs::path& path, const char* name) {
    char value[256];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "none" : std::string(value, static_cast<std::size_t>(size));
}

// Runs `work` in a child process as the user nobody, with `groups` as its other groups, and
// returns its exit status (0 when `work` returned true).
int AsNobody(const std::vector<gid_t>& groups, const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        bool done = false;
        if (setgroups(groups.size(), groups.data()) == 0 && setgid(kNoGroup) == 0 &&
            setuid(kNobody) == 0) {
            try {
                done = work();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
            }
        }
        std::fflush(nullptr);
        _exit(done ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the file had, the result keeps, in place and into another folder: an access list that
// lets its group read nothing and one other user read it, its extended attributes.
TEST(PosixTest, TheResultKeepsTheAccessListAndTheExtendedAttributes) {
    TempDir temp;
    const fs::path from = temp / "zrodlo";
    const fs::path to = temp / "cel";
    fs::create_directory(from);
    fs::create_directory(to);
    const fs::path file = from / "ADRESY.REK";
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "into another folder");
        fs::remove(BackupPathOf(file));
        WriteBytes(file, AddressFile(3));
        WriteBytes(to / "ADRESY.REK", {1});  // its own permissions give way
        ::chmod(file.c_str(), 0640);
        const acl_t acl = acl_from_text("u::rw-,g::---,u:65534:r--,m::r--,o::---");
        ASSERT_NE(acl, nullptr);
        if (acl_set_file(file.c_str(), ACL_TYPE_ACCESS, acl) != 0) {
            acl_free(acl);
            GTEST_SKIP() << "no access lists on this file system";
        }
        acl_free(acl);
        const std::string value = "zażółć";
        if (setxattr(file.c_str(), "user.konwpl.uwaga", value.data(), value.size(), 0) != 0) {
            GTEST_SKIP() << "no extended attributes on this file system";
        }
        const std::string list = AccessList(file);

        Convert("ADRESY.REK", from, inPlace ? from : to);

        const fs::path result = (inPlace ? from : to) / "ADRESY.REK";
        EXPECT_NE(ReadBytes(result), AddressFile(3));
        EXPECT_EQ(AccessList(result), list);
        EXPECT_EQ(Attribute(result, "user.konwpl.uwaga"), value);
        struct stat info {};
        ASSERT_EQ(::stat(result.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);  // the group bits are the list's mask
        if (inPlace) {
            EXPECT_EQ(ReadBytes(BackupPathOf(file)), AddressFile(3));
            EXPECT_EQ(AccessList(BackupPathOf(file)), list);
        }
    }
}

// A user who is not root gives the result the source's group where they may: a group of
// theirs. Elsewhere the result is theirs and in their own group, and the conversion goes on.
TEST(PosixTest, TheGroupIsKeptWhereTheUserMayGiveIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    TempDir temp;
    const fs::path folder = temp / "wspolny";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNoGroup), 0);
    ::chmod(temp.path().c_str(), 0755);
    constexpr gid_t kTheirs = 4242;
    constexpr gid_t kNotTheirs = 4343;
    for (const gid_t group : {kTheirs, kNotTheirs}) {
        for (const bool inPlace : {true, false}) {
            SCOPED_TRACE("group " + std::to_string(group) + (inPlace ? ", in place" : ""));
            for (const char* name : {"ADRESY.REK", "ADRESY.REKtemp08", "out"}) {
                fs::remove_all(folder / name);
            }
            fs::create_directory(folder / "out");
            ASSERT_EQ(::chown((folder / "out").c_str(), kNobody, kNoGroup), 0);
            const fs::path file = folder / "ADRESY.REK";
            WriteBytes(file, AddressFile(2));
            ASSERT_EQ(::chown(file.c_str(), kNobody, group), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
            const fs::path to = inPlace ? folder : folder / "out";
            ASSERT_EQ(AsNobody({kTheirs},
                               [&] {
                                   Convert("ADRESY.REK", folder, to);
                                   return true;
                               }),
                      0);
            struct stat info {};
            ASSERT_EQ(::stat((to / "ADRESY.REK").c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, kNobody);
            EXPECT_EQ(info.st_gid, group == kTheirs ? kTheirs : kNoGroup);
            EXPECT_EQ(info.st_mode & 0777, 0640u);
        }
    }
}

// In a folder that every user may write (mode 1777), another user can put files under the
// side files' names, and a lock file with a journal that names them: none is trusted, moved or
// removed, the backup stays the backup, and the files are named.
TEST(PosixTest, AnotherUsersFilesInASharedFolderAreNeverTrusted) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    TempDir temp;
    ::chmod(temp.path().c_str(), 0755);
    const fs::path folder = temp / "wspolny";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const fs::path file = folder / "ADRESY.REK";
    const fs::path backup = BackupPathOf(file);
    WriteBytes(file, AddressFile(2));
    WriteBytes(backup, AddressFile(1));
    const fs::path previous = SideFilePath(file, SideFile::PreviousBackup);
    const fs::path temporary = SideFilePath(file, SideFile::Temporary);
    const fs::path lock = SideFilePath(file, SideFile::Lock);

    // The other user's files, and a journal of theirs that proves them.
    ASSERT_EQ(AsNobody({},
                       [&] {
                           WriteBytes(previous, {9});
                           WriteBytes(temporary, {9});
                           platform::FileFacts planted;
                           platform::StatEntry(previous, planted);
                           Journal journal;
                           journal.file = file;
                           journal.previous = FileProof::Of(planted);
                           platform::StatEntry(temporary, planted);
                           journal.temporary = {MadeFile::State::Made, planted.identity};
                           const std::string text = JournalText(journal);
                           WriteBytes(lock, Bytes(text.begin(), text.end()));
                           return ::chmod(lock.c_str(), 0600) == 0;
                       }),
              0);
    const auto convertAll = [&] {
        ScriptedDialog yes;
        testing::FixedConvertText convert(PlCharset::Mazovia, PlCharset::CP852);
        try {
            RunBatch({tdAdresy, {file}, folder, Edition::Standard}, yes, convert);
            ADD_FAILURE() << "converted";
        } catch (const FileError& error) {
            EXPECT_EQ(error.cause(), FileCause::StrangeFiles) << error.what();
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_NE(convertAll().find(".ADRESY.REK.konwpl-lock"), std::string::npos);
    // Without their lock file, their other files.
    fs::remove(lock);
    const std::string named = convertAll();
    EXPECT_NE(named.find(".ADRESY.REK.konwpl-new"), std::string::npos) << named;
    EXPECT_NE(named.find(".ADRESY.REK.konwpl-prev"), std::string::npos) << named;
    EXPECT_EQ(ReadBytes(file), AddressFile(2));
    EXPECT_EQ(ReadBytes(backup), AddressFile(1));
    EXPECT_EQ(ReadBytes(previous), Bytes{9});
    EXPECT_EQ(ReadBytes(temporary), Bytes{9});
}

// A full disk, where the new content finds no room, and where it does but, without hard links,
// the copy that becomes the backup does not: the message names the user's file (and its
// backup), never a file written beside it, and nothing is left of them.
TEST(PosixTest, AFullDiskIsToldOfTheUsersFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to mount a small disk";
    }
    TempDir temp;
    const fs::path disk = temp / "dysk";
    fs::create_directory(disk);
    if (std::system(("mount -t tmpfs -o size=512k tmpfs '" + disk.string() + "'").c_str()) != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs";
    }
    struct Unmount {
        fs::path disk;
        ~Unmount() { std::system(("umount '" + disk.string() + "'").c_str()); }
    } unmount{disk};
    const fs::path file = disk / "ADRESY.REK";
    const Bytes content = AddressFile(180);  // about 98 KiB
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "no room for the new content" : "no room for the copy");
        WriteBytes(file, content);
        // What is left free: 50 KiB, or 150 KiB.
        WriteBytes(disk / "wypelniacz", Bytes((links ? 364 : 264) * 1024));
        if (!links) {
            InjectFileFault(FileStep::Link);
        }
        try {
            Convert("ADRESY.REK", disk, disk);
            ADD_FAILURE() << "no failure";
        } catch (const FileError& error) {
            const std::string text = error.what();
            EXPECT_EQ(error.cause(), FileCause::DiskFull) << text;
            EXPECT_EQ(text.find(".konwpl-"), std::string::npos) << text;
            EXPECT_EQ(text,
                      links
                          ? "Nie można zapisać pliku " + file.string() + ": brak miejsca na dysku."
                          : "Nie można zachować kopii zapasowej pliku " + file.string() + " (" +
                                BackupPathOf(file).string() + "): brak miejsca na dysku.");
        }
        ClearFileFaults();
        EXPECT_EQ(ReadBytes(file), content);
        EXPECT_EQ(FolderEntries(disk), (std::vector<std::string>{"ADRESY.REK", "wypelniacz"}));
        fs::remove(disk / "wypelniacz");
    }
}

// In an append-only folder (chattr +a) files can be made but never removed or renamed: a lock
// file or a temporary file made there would stay for good. Such a folder is refused before
// anything is made in it.
TEST(PosixTest, AnAppendOnlyFolderIsRefusedBeforeAnythingIsMade) {
    TempDir temp;
    const fs::path folder = temp / "dopisywany";
    fs::create_directory(folder);
    WriteBytes(folder / "ADRESY.REK", AddressFile(2));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
    const int appendOnly = flags | FS_APPEND_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &appendOnly) != 0) {
        ::close(fd);
        GTEST_SKIP() << "cannot make a folder append-only here (root on ext4 can)";
    }
    for (const fs::path& to : {folder, temp.path()}) {
        try {
            Convert("ADRESY.REK", folder, to);
            EXPECT_NE(to, folder) << "converted in an append-only folder";
        } catch (const FileError& error) {
            EXPECT_EQ(to, folder);
            EXPECT_EQ(error.cause(), FileCause::FolderOnlyGrows) << error.what();
        }
    }
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"ADRESY.REK"});
    EXPECT_EQ(ReadBytes(folder / "ADRESY.REK"), AddressFile(2));
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
}

}  // namespace
}  // namespace konwpl
