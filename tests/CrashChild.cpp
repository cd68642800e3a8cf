// The child of the crash test: runs one conversion of a crash scenario with every question
// answered Yes, stopping dead (no clean-up at all) after the given step of the writing protocol.
//   CrashChild STEP SCENARIO FOLDER      STEP 0 runs to the end and prints the steps taken
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>

#include "CrashScenarios.h"
#include "convert/Batch.h"
#include "convert/files/FaultHooks.h"

namespace {

int Run(int step, std::size_t scenarioIndex, const std::filesystem::path& root) {
    using namespace konwpl;
    const testing::CrashScenario& scenario = testing::kCrashScenarios.at(scenarioIndex);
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

}  // namespace

// On Windows the wide entry point: the folder's name holds Polish letters, which the ANSI
// arguments of main would lose.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    using Char = wchar_t;
    const auto number = [](const Char* text) {
        return static_cast<int>(std::wcstol(text, nullptr, 10));
    };
#else
int main(int argc, char** argv) {
    using Char = char;
    const auto number = [](const Char* text) {
        return static_cast<int>(std::strtol(text, nullptr, 10));
    };
#endif
    if (argc != 4) {
        std::fputs("usage: CrashChild STEP SCENARIO FOLDER\n", stderr);
        return 2;
    }
    return Run(number(argv[1]), static_cast<std::size_t>(number(argv[2])),
               std::filesystem::path(std::basic_string<Char>(argv[3])));
}
