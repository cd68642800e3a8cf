// Crash consistency, in the manner of SQLite's crash tests: each conversion of CrashScenarios.h
// is run in a child process that stops dead, as at a kill or a power cut, after each step of the
// writing protocol in turn. After every stop the original stands under its own name or its
// backup name, the destination is whole or as it was, and the next run puts things right and
// succeeds, leaving none of konwpl's own files behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "CrashScenarios.h"

namespace konwpl::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kStoppedDead = 99;

std::string TextOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the child; its output goes to `output`.
int RunChild(int step, std::size_t scenario, const fs::path& root, const fs::path& output) {
    return RunProgram(BuildMachinePath(KONWPL_CRASH_CHILD),
                      {std::to_string(step), std::to_string(scenario), PathText(root)}, {}, output,
                      output);
}

// Three blocks of address records, each with ą in Mazovia in its first field.
Bytes Original() {
    Bytes file(557 * 5000, 0x20);
    for (std::size_t r = 0; r < 5000; ++r) {
        file[r * 557 + 4] = 1;
        file[r * 557 + 5] = 0x86;
    }
    return file;
}

struct Files {
    Bytes file;    // in place: the file; elsewhere: the destination
    Bytes backup;  // in place: the backup
    bool hasBackup = false;
};

const Bytes kOlder{1, 2, 3};     // an older backup
const Bytes kPrevious{4, 5, 6};  // a destination about to be replaced

void SetUpFolders(const fs::path& root, const CrashScenario& scenario) {
    fs::remove_all(root);
    fs::create_directories(CrashSource(root));
    fs::create_directories(CrashDestination(root, scenario));
    WriteBytes(CrashSource(root) / "A.REK", Original());
    if (scenario.before) {
        WriteBytes(scenario.inPlace ? CrashSource(root) / "A.REKtemp08"
                                    : CrashDestination(root, scenario) / "A.REK",
                   scenario.inPlace ? kOlder : kPrevious);
    }
}

Files Read(const fs::path& root, const CrashScenario& scenario) {
    Files files;
    const fs::path file = CrashDestination(root, scenario) / "A.REK";
    if (fs::exists(file)) {
        files.file = ReadBytes(file);
    }
    const fs::path backup = CrashSource(root) / "A.REKtemp08";
    files.hasBackup = fs::exists(backup);
    if (files.hasBackup) {
        files.backup = ReadBytes(backup);
    }
    return files;
}

std::vector<std::string> SideFiles(const fs::path& root) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".konwpl-") != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

TEST(CrashTest, EveryStopPointLeavesTheDataWholeAndTheNextRunSucceeds) {
    TempDir temp;
    const fs::path root = temp / "run";
    const fs::path output = temp / "output.txt";
    int stopPoints = 0;

    for (std::size_t index = 0; index < kCrashScenarios.size(); ++index) {
        const CrashScenario& scenario = kCrashScenarios[index];
        SCOPED_TRACE(scenario.name);

        // The run that is not stopped: its result and the number of steps it takes.
        SetUpFolders(root, scenario);
        ASSERT_EQ(RunChild(0, index, root, output), 0) << TextOf(output);
        const int steps = std::stoi(TextOf(output));
        const Bytes done = Read(root, scenario).file;
        ASSERT_EQ(done == Original(), scenario.type == tdNone);

        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE("stopped after step " + std::to_string(step));
            SetUpFolders(root, scenario);
            ASSERT_EQ(RunChild(step, index, root, output), kStoppedDead) << TextOf(output);
            ++stopPoints;

            const Files after = Read(root, scenario);
            if (scenario.inPlace) {
                EXPECT_TRUE(after.file == Original() || after.file == done);
                EXPECT_TRUE(after.file == Original() ||
                            (after.hasBackup && after.backup == Original()))
                    << "the original is under neither name";
            } else {
                EXPECT_TRUE(after.file == kPrevious || after.file == done);
                EXPECT_EQ(ReadBytes(CrashSource(root) / "A.REK"), Original());
            }

            // The next run, with every question answered Yes, puts things right and succeeds.
            ASSERT_EQ(RunChild(0, index, root, output), 0) << TextOf(output);
            EXPECT_TRUE(SideFiles(root).empty());
            const Files next = Read(root, scenario);
            if (scenario.inPlace) {
                // Converted once more from what stood there: the first run had either not
                // replaced the file (then the original is the backup now) or had.
                EXPECT_TRUE(next.hasBackup);
                EXPECT_TRUE(next.backup == Original() || next.backup == done);
            } else {
                EXPECT_EQ(next.file, done);
            }
        }
    }
    std::cout << "stop points tried: " << stopPoints << '\n';
    RecordProperty("stop_points", stopPoints);
}

}  // namespace
}  // namespace konwpl::testing
