/*
 * Keeps the global state that tests set and the file layer consults: a countdown per FileStep that
 * fails one use with io_error, a count of protocol steps that ends the process at a chosen step,
 * and a callback run after each step. The state is plain globals, with no locking.
 */
#include "convert/files/FaultHooks.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace konwpl {

namespace {

// Countdown per step until an injected fault: 0 means none planned.
std::array<int, 9> gFaults{};
// 0 never matches, because the count is at least 1 when compared.
int gStopDeadAfter = 0;
int gStepsTaken = 0;
std::function<void(int)> gOnStep;

}  // namespace

void InjectFileFault(FileStep step, int nth) {
    gFaults[static_cast<std::size_t>(step)] = nth;
}

void ClearFileFaults() {
    gFaults.fill(0);
}

void StopDeadAfterStep(int nth) {
    gStopDeadAfter = nth;
}

int ProtocolStepsTaken() {
    return gStepsTaken;
}

void OnProtocolStep(std::function<void(int)> action) {
    gOnStep = std::move(action);
}

bool FaultInjected(FileStep step, std::error_code& error) {
    int& countdown = gFaults[static_cast<std::size_t>(step)];
    // With nth 2, the first use goes from 2 to 1 and passes, the second reaches 0 and fails; after
    // that the countdown stays at 0 and uses pass.
    if (countdown > 0 && --countdown == 0) {
        error = std::make_error_code(std::errc::io_error);
        return true;
    }
    return false;
}

void ProtocolStepTaken() {
    ++gStepsTaken;
    if (gStepsTaken == gStopDeadAfter) {
        // Stdio buffers are flushed so that earlier output is kept; _Exit then ends with code 99,
        // running no destructors or exit handlers.
        std::fflush(nullptr);
        std::_Exit(99);
    }
    // Runs after the crash check, so not on the step that ends the process.
    if (gOnStep) {
        gOnStep(gStepsTaken);
    }
}

}  // namespace konwpl
