// The conversions that the crash test stops dead at every step, shared by the test and by the
// child program that it runs and stops (CrashChild.cpp).
#pragma once

#include <array>
#include <filesystem>

#include "TestFiles.h"
#include "records/REKORDY.h"

namespace konwpl::testing {

struct CrashScenario {
    const char* name;
    TTypDokumentu type;
    bool inPlace;
    bool before;  // in place: an older backup stands; elsewhere: a destination to replace
    bool links;   // false: as on a file system without hard links
};

inline constexpr std::array<CrashScenario, 7> kCrashScenarios{{
    {"records in place", tdAdresy, true, false, true},
    {"records in place over an older backup", tdAdresy, true, true, true},
    {"records in place, no hard links", tdAdresy, true, false, false},
    {"records in place over an older backup, no hard links", tdAdresy, true, true, false},
    {"records into another folder", tdAdresy, false, true, true},
    {"whole text in place over an older backup", tdCalyPlik, true, true, true},
    {"copy into another folder", tdNone, false, true, true},
}};

// The folders of one scenario: the file A.REK in src/, written in place or into out/.
inline std::filesystem::path CrashSource(const std::filesystem::path& root) {
    return root / "src";
}
inline std::filesystem::path CrashDestination(const std::filesystem::path& root,
                                              const CrashScenario& scenario) {
    return scenario.inPlace ? root / "src" : root / "out";
}

}  // namespace konwpl::testing
