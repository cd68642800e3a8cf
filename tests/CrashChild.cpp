// The child of the crash test: runs one conversion of a crash scenario with every question
// answered Yes, stopping dead (no clean-up at all) after the given step of the writing protocol.
//   CrashChild STEP SCENARIO FOLDER      STEP 0 runs to the end and prints the steps taken
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "CrashScenarios.h"
#include "convert/Batch.h"
#include "convert/files/FaultHooks.h"

int main(int argc, char** argv) {
    using namespace konwpl;
    if (argc != 4) {
        std::fputs("usage: CrashChild STEP SCENARIO FOLDER\n", stderr);
        return 2;
    }
    const int step = std::atoi(argv[1]);
    const testing::CrashScenario& scenario = testing::kCrashScenarios.at(std::atoi(argv[2]));
    const std::filesystem::path root(argv[3]);

    if (!scenario.links) {
        InjectFileFault(FileStep::Link);  // the one link an in-place commit tries first
    }
    StopDeadAfterStep(step);
    testing::ScriptedDialog yes;
    testing::FixedConvertText convert(PlCharset::Mazovia, PlCharset::CP852);
    const BatchRequest request{scenario.type,
                               {testing::CrashSource(root) / "A.REK"},
                               testing::CrashDestination(root, scenario),
                               Edition::Standard};
    try {
        RunBatch(request, yes, convert);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("%d\n", ProtocolStepsTaken());
    return 0;
}
